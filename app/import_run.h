#pragma once
// The import run of files, folders and archives named on the command line, opened with
// File > Open or File > Import, or dropped on the main window: every one goes to the one import
// dispatcher (gerber_nc_import/import_entry_points.h), which routes folders,
// ".zip", ".gbrjob" and ".env" files and data files. Until the file-type guesser exists, a data
// file is imported when it is extended Gerber (it names its format in "%FS") or looks like an NC
// drill or rout program (gerber_nc_import/file_kind.h); anything else is refused with a
// message. Each file goes to its own layer. Every run, also one that failed half-way, ends with
// the view fitted to the data as To Show All fits it (view/view_window_ops.h,
// zoom_to_imported_data) and the document notified, which makes the view draw the new layers.
// User-interface thread only.

#include "platform/CString.h"

#include <vector>

// One import run of a file, folder or archive through the import dispatcher, ended by
// end_import_run whether it succeeded, failed or threw. False when nothing could be read.
bool import_run(const char* path);

// The files of a folder that the import takes, sorted by name (not recursive).
std::vector<CString> importable_files_in_folder(const char* folder);

// The end of every import run, whatever it read: the view fits the data (what a failed file left
// included) and the document hears of the new layers, which makes the view draw them.
void end_import_run();
