#pragma once
// The folders the program's file and folder dialogs start in, one per kind of file: what is
// imported (Gerber, drill and other data files), what is exported or written out, and job files.
// Each is the folder last chosen in a dialog of its kind, this run or (through the settings,
// app/remembered_folders.h) an earlier one; empty until one was chosen. Process-wide state;
// user-interface thread only.

#include "platform/CString.h"

enum class DIALOG_FOLDER { Import, Export, Job };
inline constexpr int k_dialog_folder_kinds = 3;

// The kind's folder; empty when none was chosen yet.
const CString& dialog_folder(DIALOG_FOLDER kind);
// The kind's folder when it is an existing folder, else `otherwise`.
CString dialog_start_folder(DIALOG_FOLDER kind, const CString& otherwise);
// Records the folder (a file's path gives its folder; the final separator is dropped).
void set_dialog_folder(DIALOG_FOLDER kind, const char* folder_or_file);
// Forgets every kind's folder (before the settings are read; tests).
void clear_dialog_folders();
// The settings' value name of a kind ("LastImportFolder", "LastExportFolder", "LastJobFolder").
const char* dialog_folder_key(DIALOG_FOLDER kind);
