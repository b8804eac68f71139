#include "foundation/CamErrorMessages.h"

#include "foundation/messages.h"

#include <cstdarg>

bool CamErrorMessages::Warning(const char* key, bool default_yes, const char* format, ...) {
    if (!asked_keys_.insert(key ? key : "").second)
        return true;
    FORMAT_VARARGS(detail, format);
    return ask_question_box("Warning:\n" + detail + ".\nContinue?", default_yes, false) == 1;
}

void CamErrorMessages::Error(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    show_error("Error:\n%s", text.GetString());
}

std::unique_ptr<KRV::IErrorMessages> create_error_messages() {
    return std::make_unique<CamErrorMessages>();
}
