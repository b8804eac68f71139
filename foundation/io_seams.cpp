#include "foundation/io_seams.h"

#include "foundation/exceptions.h"
#include "foundation/messages.h"

void io_report_file_error(const char* verb, const char* path) {
    show_error("Error 25:\nCan't %s file '%s'", verb, path);
}

void io_ask_asterisk_warning() {
    // Until the warning table is in place the question is asked plainly with its default No.
    if (messages_quiet() ||
        ask_question_box("---WARNING---\nAsterisk ('*') found in file and end of block "
                         "character is set to new line.\nSetting in import 'Options/File "
                         "Interpretation' may be wrong.\nContinue?",
                         false, false) != 1)
        throw_user_cancel();
}

void io_poll_user_abort() {}

void io_warn_settings_not_saved(const char* path) {
    show_info_or_status(true, "Can't save configuration file '%s'", path);
}
