#pragma once
// Where the program keeps its settings file and its registry store: the folder given with /cfg
// on the command line, else the folder named by KORVATH_HOME, else the user's configuration
// folder (XDG_CONFIG_HOME, or ~/.config) followed by "quillon". Folder texts end with '/'.

#include "platform/CString.h"

// The folder given with /cfg; empty when none.
extern CString g_cfg_folder;

CString home_folder();
CString settings_folder();
