#include "foundation/CamErrorMessages.h"

#include "foundation/messages.h"

#include <cstdarg>

bool CamErrorMessages::Warning(const char* key, bool default_yes, const char* format, ...) {
    if (!asked_keys_.insert(key ? key : "").second)
        return true;
    CString text = "Warning:\n";
    if (format) {
        va_list args;
        va_start(args, format);
        text += format_string_v(format, args);
        va_end(args);
    }
    text += ".\nContinue?";
    return ask_question_box(text, default_yes, false) == 1;
}

void CamErrorMessages::Error(const char* format, ...) {
    CString text;
    if (format) {
        va_list args;
        va_start(args, format);
        text = format_string_v(format, args);
        va_end(args);
    }
    show_error("Error:\n%s", text.GetString());
}

std::unique_ptr<KRV::IErrorMessages> create_error_messages() {
    return std::make_unique<CamErrorMessages>();
}
