#pragma once
// File-name prompts of the shell's commands, on CCustomFileDialog with the program's filters
// (app/file_filters.h): the job file name of Save As and the base name of Save By Board Layer.
// Cancel changes nothing. User-interface thread only.

#include "platform/CString.h"

class QWidget;

// A job file (.bin) to save, preset with the job's title; false after Cancel.
bool prompt_job_save_path(QWidget* parent, CString& path);
// "<prefix>: Base Name", preset with the job's title; on OK the chosen path without its
// extension becomes g_base_name.
bool prompt_base_name(const char* title_prefix);
