#pragma once
// The message sink of the windowless automation server, wrapped around the sink it replaces:
// nobody sees a window there, so no prompt may open one.
// - A message box is answered at once with its default button (OK; Yes, or No when No is the
//   default; the third button only when it is the default) and its text goes to the status line,
//   which the client of the running call receives; an error box's text becomes the last error
//   text.
// - A choice from a list takes the answer the call gave for that caption (prompt_answers.h);
//   an answer that is not among the choices is error 42 and counts as cancelled. Without an
//   answer the first choice is taken and the status line says so with "WARNING: ".
// - A dialog (run_modal) is refused: error 42 "<title>" needs a window, and the dialog counts
//   as cancelled.
// - Waiting for a key answers Esc at once; progress dialogs are the headless kind; no beep and
//   no wait cursor.
// Status panes, abort polls and event pumping pass to the wrapped sink. User-interface thread
// only.

#include "platform/MessageSink.h"

class WindowlessMessageSink : public IMessageSink {
public:
    explicit WindowlessMessageSink(IMessageSink& inner) : inner_(inner) {}

    void set_status_pane(int pane, const CString& text) override;
    int message_box(const CString& caption, const CString& text, unsigned style) override;
    void beep(unsigned) override {}
    bool poll_abort_key() override { return inner_.poll_abort_key(); }
    void discard_abort_keys() override { inner_.discard_abort_keys(); }
    void pump_messages() override { inner_.pump_messages(); }
    int wait_for_key() override { return 27; }
    void set_wait_cursor(bool) override {}
    std::unique_ptr<IProgressDialog> create_progress_dialog(const CString& title,
                                                            bool show) override;
    CString choose(const CString& caption, const CString& prompt,
                   const std::vector<CString>& choices) override;
    bool refuse_window(const CString& title) override;
    bool shows_windows() const override { return false; }

    // The answer a box of this style gets without a user: its default button.
    static int default_answer(unsigned style);

private:
    IMessageSink& inner_;
};
