#pragma once
// The application's KRV::IErrorMessages: warnings go through ask_question_box as
// "Warning:\n<text>.\nContinue?" (the key is not shown), errors through show_error as
// "Error:\n<text>". The registered MESSAGE_SCOPE owns one and hands it to library code.

#include "foundation/IErrorMessages.h"

#include <memory>
#include <set>
#include <string>

class CamErrorMessages : public KRV::IErrorMessages {
public:
    bool Warning(const char* key, bool default_yes, const char* format, ...) override
        __attribute__((format(printf, 4, 5)));
    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    std::set<std::string> asked_keys_;
};

// A new error-message object, owned by the caller.
std::unique_ptr<KRV::IErrorMessages> create_error_messages();
