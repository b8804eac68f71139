#pragma once
// Where the core's user-visible output goes. The core never talks to a window system itself:
// a GUI run installs a sink that shows boxes and a status bar, a batch run or a test installs
// the headless sink. Everything here is called on the user-interface thread only.

#include "platform/CString.h"
#include "platform/IProgressDialog.h"

#include <memory>
#include <vector>

// Box styles and answers, with the framework's values so that stored texts and callers agree.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
    MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Pane 0 is the prompt pane, pane 1 the status line.
    virtual void set_status_pane(int pane, const CString& text) = 0;
    // A modal box; returns IDOK, IDYES, IDNO or IDCANCEL.
    virtual int message_box(const CString& caption, const CString& text, unsigned style) = 0;
    // type is an MB_ICON* value, or 0xFFFFFFFF for the plain beep.
    virtual void beep(unsigned type) = 0;
    // True once for each abort key (Esc, Pause, Ctrl+Break) pressed since the last poll.
    virtual bool poll_abort_key() = 0;
    // Forgets the abort keys pressed so far: a long operation that starts now is not aborted by
    // an Esc that ended a tool or closed a dialog before it.
    virtual void discard_abort_keys() {}
    // Lets the window system process pending events during a long loop.
    virtual void pump_messages() {}
    // Waits for the next key press and returns its virtual key code (13 Enter, 27 Escape).
    virtual int wait_for_key() = 0;
    // Shows or ends the wait cursor over the application.
    virtual void set_wait_cursor(bool /*on*/) {}
    // A new progress dialog with the caption, shown at once when `show`.
    virtual std::unique_ptr<IProgressDialog> create_progress_dialog(const CString& title,
                                                                    bool show) = 0;
    // Lets the user pick one of `choices` (the first preselected; `prompt` above the list);
    // returns the chosen text, or an empty text when cancelled.
    virtual CString choose(const CString& caption, const CString& prompt,
                           const std::vector<CString>& choices) = 0;
    // Asked before a dialog of the program opens (run_modal): true when no window may open now,
    // and the sink has then reported why (the dialog is not shown and counts as cancelled).
    // A sink with a user in front of it lets every dialog open.
    virtual bool refuse_window(const CString& /*title*/) { return false; }
    // False when nothing the program shows reaches anybody's screen: a window that only shows a
    // result (a text, a list of markers) then gives its text to the status line or stays closed.
    virtual bool shows_windows() const { return true; }
};

// The installed sink; the headless one until a GUI installs its own. Never null. A thread that
// set a sink of its own gets that one instead.
IMessageSink& message_sink();
// Installs `sink` (not owned; null restores the headless sink) and returns the previous one.
IMessageSink* set_message_sink(IMessageSink* sink);
// The calling thread's own sink (not owned), ahead of the installed one; null ends it. A worker
// that runs core code while the user-interface thread is busy with something else hears its
// messages there, and nothing it says reaches the other thread's sink.
void set_thread_message_sink(IMessageSink* sink);
