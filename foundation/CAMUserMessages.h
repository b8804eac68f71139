#pragma once
// The application's KRV::IUserMessages for one import or export. Its construction starts a long
// operation (a progress scope of busy mode 2, with the progress dialog when asked for, shown only
// when the first progress text comes); its destruction ends it. Each warning key is asked at most
// once per object. A refused warning, an error or Cancel in the dialog ends the running operation
// with the declined-prompt signal, which the command's reporter shows as "Aborted".

#include "foundation/IUserMessages.h"

#include <memory>
#include <set>
#include <string>

class PROGRESS_SCOPE;

class CAMUserMessages : public KRV::IUserMessages {
public:
    CAMUserMessages(const CString& title, bool with_dialog);
    ~CAMUserMessages() override;

    // Asks "Warning: <key>[.\n<detail>].\nContinue?"; any answer but Yes throws.
    void Warning(bool default_yes, const char* key, const char* format, ...) override
        __attribute__((format(printf, 4, 5)));
    // Shows "Error:\n<text>" as an error, then throws.
    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Progress(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    IProgressDialog* ProgressWindow() override;
    CString Choose(const CString& caption, const std::vector<CString>& choices) override;

private:
    CString title_;
    std::unique_ptr<PROGRESS_SCOPE> scope_;
    std::set<std::string> asked_keys_;
    bool progress_shown_;
    bool with_dialog_;
};
