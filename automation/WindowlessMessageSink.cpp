/*
 * Stands in for a user at each prompt, so that a call in a program without windows cannot stall on
 * one. A message box gets its default button and a list choice gets the answer prepared for its
 * caption or else the first entry, while a dialog is refused with an error. What was decided goes
 * out as status text or as a reported error, and message_box also leaves the text of an error box
 * in the shared g_last_error_text, from which run_prepared_call fills the "message" of its answer.
 */
#include "automation/WindowlessMessageSink.h"

#include "foundation/error_count.h"
#include "foundation/messages.h"
#include "foundation/prompt_answers.h"
#include "platform/HeadlessProgressDialog.h"

void WindowlessMessageSink::set_status_pane(int pane, const CString& text) {
    inner_.set_status_pane(pane, text);
}

// The type decides which buttons exist, so the same MB_DEFBUTTON2 means Cancel for MB_OKCANCEL but
// No for MB_YESNO.
int WindowlessMessageSink::default_answer(unsigned style) {
    const unsigned def = style & MB_DEFMASK;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return def == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    case MB_YESNO:
        return def == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_YESNOCANCEL:
        return def == MB_DEFBUTTON3 ? IDCANCEL : def == MB_DEFBUTTON2 ? IDNO : IDYES;
    default:
        return IDOK;
    }
}

int WindowlessMessageSink::message_box(const CString&, const CString& text, unsigned style) {
    const int answer = default_answer(style);
    CString line = text;
    // An error box was counted by the message function that showed it.
    if ((style & MB_ICONMASK) == MB_ICONSTOP) {
        g_last_error_text = text;
    } else if ((style & MB_TYPEMASK) != MB_OK) {
        // Only a box that offered a choice gets the suffix; a plain OK box shows its text alone.
        line += answer == IDYES      ? " (answered Yes)"
                : answer == IDNO     ? " (answered No)"
                : answer == IDCANCEL ? " (answered Cancel)"
                                     : " (answered OK)";
    }
    // The status pane takes one line: "a\r\nb" becomes "a b".
    line.Remove('\r');
    line.Replace('\n', ' ');
    inner_.set_status_pane(1, line);
    return answer;
}

std::unique_ptr<IProgressDialog> WindowlessMessageSink::create_progress_dialog(const CString& title,
                                                                               bool show) {
    return std::make_unique<HeadlessProgressDialog>(title, show);
}

CString WindowlessMessageSink::choose(const CString& caption, const CString&,
                                      const std::vector<CString>& choices) {
    if (const std::optional<CString> answer = prompt_answer(caption)) {
        // Case is ignored, but the list's own spelling is returned, so callers can compare the
        // result with their choices exactly.
        for (const CString& choice : choices)
            if (choice.CompareNoCase(*answer) == 0)
                return choice;
        CString list;
        for (const CString& choice : choices)
            list += (list.IsEmpty() ? "" : ", ") + choice;
        report_error(k_unnumbered_error,
                     format_string("\"%s\" is not one of the choices of \"%s\": %s",
                                   answer->GetString(), caption.GetString(), list.GetString())
                         .GetString());
        // An empty text means cancelled; a wrong answer never falls back to the first choice.
        return CString();
    }
    if (choices.empty())
        return CString();
    show_status("WARNING: \"%s\": \"%s\" was taken, the first of %d choices", caption.GetString(),
                choices.front().GetString(), int(choices.size()));
    return choices.front();
}

bool WindowlessMessageSink::refuse_window(const CString& title) {
    report_error(k_unnumbered_error,
                 format_string("\"%s\" needs a window, and this program runs without one: the "
                               "call cannot ask it",
                               title.GetString())
                     .GetString());
    return true;
}
