#pragma once
// The session log, "LogFile.txt" in the application's data folder, opened for appending on first
// use with the line "\n--- Start of logging at %s ---\n". Every call writes and flushes. When the
// folder or the file is not available the user is told once and logging stays off. User-interface
// thread only.

#include "platform/CString.h"

// Formats and appends to the log.
void write_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool is_log_open();
// Closes the log; a later write_log does not reopen it.
void close_log();
// Closes the log and forgets its path and folder: the next write_log opens the log as the first
// one of a session does. For test programs, which run many sessions in one process.
void forget_log();
// Closes the log and opens it in the program registered for text files ("TXTFILE"). Help's log
// command is enabled only while `is_log_open`.
void show_log_file();
// The log's path once write_log has chosen one (empty before).
CString log_file_path();
// The folder the log goes to; empty uses the application's data folder ($XDG_DATA_HOME or
// ~/.local/share, then "Quillon"). For tests and the /cfg-style overrides.
void set_log_folder(const CString& folder);

// The system's message for the calling thread's last error code, or "Unknown error".
CString last_system_error_text();
