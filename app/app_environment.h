#pragma once
// Where the program lives on this machine and what it may do with a path. Folder texts end with
// one '/'; an empty text means the folder cannot be had. Nothing here reports to the user.
// The home folder (KORVATH_HOME, else the user's home) is `home_folder` of
// platform/settings_folder.h.

#include "platform/CString.h"

// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), created when missing;
// the home folder itself when even that cannot be made.
CString documents_folder();
// XDG_DATA_HOME (else ~/.local/share) + "Korvath/" + the application's name: the log file and
// the custom toolbar pictures.
CString application_data_folder();
// XDG_STATE_HOME (else ~/.local/state) + "Korvath/" + name.
CString local_application_data_folder(const char* name);

// For a path that does not exist: 4 when a file can be created there (it is created and removed
// again), else 0. For an existing path: 1 when it cannot be read, 3 when it can be read but not
// updated, 7 when it can be read and updated.
int access_rights(const char* path);

// A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; "x" when none can be made.
CString new_guid_text();
