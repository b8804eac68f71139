#include "foundation/CAMUserMessages.h"

#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/MessageSink.h"

#include <cstdarg>

CAMUserMessages::CAMUserMessages(const CString& title, bool with_dialog)
    : title_(title), scope_(std::make_unique<PROGRESS_SCOPE>(title, with_dialog, 2, true, false)),
      progress_shown_(!with_dialog), with_dialog_(with_dialog) {}

CAMUserMessages::~CAMUserMessages() = default;

void CAMUserMessages::Warning(bool default_yes, const char* key, const char* format, ...) {
    if (!asked_keys_.insert(key ? key : "").second)
        return;
    CString text = CString("Warning: ") + key;
    FORMAT_VARARGS(detail, format);
    if (!detail.IsEmpty())
        text += ".\n" + detail;
    text += ".\nContinue?";
    if (ask_question_box(text, default_yes, false) != 1)
        throw_prompt_declined();
}

void CAMUserMessages::Error(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    show_error("Error:\n%s", text.GetString());
    throw_prompt_declined();
}

void CAMUserMessages::Progress(const char* format, ...) {
    if (!progress_shown_) {
        if (scope_->dialog())
            scope_->dialog()->show();
        progress_shown_ = true;
    }
    FORMAT_VARARGS(text, format);
    if (g_progress_top)
        g_progress_top->callback(text);
    g_progress_active = 1;
}

IProgressDialog* CAMUserMessages::ProgressWindow() {
    return with_dialog_ ? scope_->dialog() : nullptr;
}

CString CAMUserMessages::Choose(const CString& caption, const std::vector<CString>& choices) {
    CString prompt;
    for (const CString& choice : choices) {
        if (!prompt.IsEmpty())
            prompt += ", ";
        prompt += choice;
    }
    return message_sink().choose(caption, prompt, choices);
}
