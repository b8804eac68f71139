#include "export/output_files.h"

#include "foundation/TEXT_STREAM.h"
#include "foundation/messages.h"
#include "platform/input_files.h"

#include <unistd.h>

namespace {
bool g_overwrite_approved = false;
CString g_output_path;
} // namespace

void set_overwrite_approved(bool approved) {
    g_overwrite_approved = approved;
}

bool overwrite_approved() {
    return g_overwrite_approved;
}

bool confirm_overwrite(const char* path) {
    // A file the job was read from is never offered for overwriting: its open is refused.
    if (g_overwrite_approved || access(path, F_OK) != 0 || !input_file_written_by(path).IsEmpty())
        return true;
    g_overwrite_approved = ask_yes_no("Do you want to overwrite file '%s'", path);
    return g_overwrite_approved;
}

bool open_output_file(const char* path, int translation_code) {
    report_error(0);
    g_output_path = path;
    if (!confirm_overwrite(path)) {
        g_output_path = "";
        return false;
    }
    // The stream itself writes a temporary file beside the target and renames it at the close.
    if (open_text_stream(path, "wb", translation_code, false))
        return true;
    report_file_write_error(path);
    g_output_path = "";
    return false;
}

bool close_output_file(const char* target_path) {
    (void)target_path;
    if (!text_stream_is_open()) {
        g_output_path = "";
        return g_last_error_code == 0;
    }
    if (g_last_error_code != 0) {
        discard_text_stream();
    } else if (!close_text_stream()) {
        // A failed flush or rename: the old target is untouched and the temporary file gone.
        report_file_write_error(g_output_path);
    }
    g_output_path = "";
    return g_last_error_code == 0;
}

const CString& output_file_path() {
    return g_output_path;
}
