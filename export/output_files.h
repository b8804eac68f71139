#pragma once
// The output-file protocol of the export writers: one text file at a time through the
// process-wide text stream. An existing target is replaced only after the user agreed (once per
// export run) and only when the whole file was written without a reported error: the stream
// writes a temporary file beside the target and renames it over the target atomically at a
// clean close. A failed write leaves the old target byte for byte and removes the temporary or
// partial file. User-interface thread only.

#include "platform/CString.h"

// Cleared by every export run before its first file; set by the first Yes (or by a writer that
// writes without asking).
void set_overwrite_approved(bool approved);
bool overwrite_approved();
// True when the file does not exist, the flag is set, or the user agrees to replace it.
bool confirm_overwrite(const char* path);
// Resets the last error code and opens the path through the text stream (translation code 0
// none, 1 EBCDIC, 2 EIA). False on a refused overwrite (nothing reported, nothing created) or
// when the file cannot be created (error 25 reported).
bool open_output_file(const char* path, int translation_code);
// Closes the stream. With no error recorded since the open, the new file replaces the target;
// otherwise the target keeps its old contents and no temporary file remains. True when no error
// was recorded.
bool close_output_file(const char* target_path);
// The path of the file that is open (empty when none).
const CString& output_file_path();
