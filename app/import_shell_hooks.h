#pragma once
// The importers' part of the shell's hooks, for files and folders named on the command line or
// dropped on the main window. Until the file-type guesser exists, a file is imported when it is
// extended Gerber (it names its format in "%FS") or looks like an NC drill or rout program
// (gerber_nc_import/file_kind.h); anything else is refused with a message. Each file goes to the
// next layer above the highest one in use. Every run, also one that failed half-way, ends with
// the view fitted to the data as To Show All fits it (view/view_window_ops.h,
// zoom_to_imported_data) and the document notified, which makes the view draw the new layers.
// An entry already filled is kept.
// User-interface thread only.

#include "platform/CString.h"

#include <vector>

struct ShellHooks;

void fill_import_shell_hooks(ShellHooks& hooks);

// The files of a folder that the import takes, sorted by name (not recursive).
std::vector<CString> importable_files_in_folder(const char* folder);
