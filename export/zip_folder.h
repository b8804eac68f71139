#pragma once
// Packs the files of one folder into a zip archive: every regular file at the folder's top level,
// under its own name, deflated, in name order. The archive is built in memory and reaches the
// disk through write_file_atomically, so an existing archive is replaced only by a complete one.
// Any thread; no process-wide state.

#include "platform/CString.h"

// True when the archive was written; false (the target untouched) when the folder cannot be read,
// a file cannot be read or packed, or the archive cannot be written. `error` names the cause.
bool zip_folder(const char* folder, const char* zip_path, CString* error = nullptr);
