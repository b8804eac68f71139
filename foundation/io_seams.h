#pragma once
// The few numbered messages and polls that the file and stream code raises, in one place so
// that the file code does not depend on how the message tables are organised.

// Error 25 with the verb and the path ("Can't %s file '%s'").
void io_report_file_error(const char* verb, const char* path);
// Warning 46 (an asterisk met while line ends end blocks), asked with default No; a No throws
// USER_CANCEL_EXCEPTION.
void io_ask_asterisk_warning();
// The user-abort poll of long loops; throws USER_CANCEL_EXCEPTION on an abort.
void io_poll_user_abort();
// Warning 5 as a notice ("Can't save configuration file '%s'").
void io_warn_settings_not_saved(const char* path);
