#pragma once
// One of the two message interfaces that library-style code reports through (the other is
// KRV::IErrorMessages). The format is a program text; keys and outside texts are arguments.

#include "platform/CString.h"

#include <vector>

class IProgressDialog;

namespace KRV {

// Warnings, errors, progress and a choice from a list; a refusal or an error ends the running
// operation by throwing the declined-prompt signal (std::domain_error "domain_error").
class IUserMessages {
public:
    virtual ~IUserMessages() = default;
    // The format may be null (no detail).
    virtual void Warning(bool default_yes, const char* key, const char* format, ...)
        __attribute__((format(printf, 4, 5))) = 0;
    virtual void Error(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void Progress(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // The progress dialog, or null.
    virtual IProgressDialog* ProgressWindow() = 0;
    // The chosen text; empty when cancelled.
    virtual CString Choose(const CString& caption, const std::vector<CString>& choices);
};

} // namespace KRV
