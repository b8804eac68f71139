#pragma once
// Progress reporting and user abort of long operations.
//
// A stack of PROGRESS_CONTEXTs follows the call stack: each has a callback that shows a text (on
// the status line, in the progress dialog, or nowhere), a prefix naming the current step, a suffix
// and counters for the operation's own use. Details are composed as prefix, " (detail)", suffix
// and reach the display at most once per throttle interval (2 s, reset by the outermost context).
// Loops poll for a user abort (Esc, Ctrl+Break, Pause, or a requested abort) and leave by throwing
// USER_CANCEL_EXCEPTION. A PROGRESS_SCOPE bundles a context, a BUSY_GUARD and either the progress
// dialog or the wait cursor. Everything runs on the user-interface thread, except that
// request_user_abort and request_call_abort may be called from any thread.

#include "foundation/BUSY_GUARD.h"
#include "platform/CString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class IProgressDialog;

// Shows `text`; false means "stop" (the progress dialog was cancelled).
using PROGRESS_CALLBACK = bool (*)(const char* text);

bool no_progress_callback(const char* text);
// Polls for an abort first (throws USER_CANCEL_EXCEPTION), then shows "<text>..." on the status
// line.
bool status_progress_callback(const char* text);
// Without a dialog true; else shows the text in the dialog and returns false once Cancel was
// pressed. A dialog cancelled with throw-on-cancel throws the declined-prompt signal here.
bool progress_dialog_callback(const char* text);

class PROGRESS_CONTEXT {
public:
    // Pushes the context; a null callback is no_progress_callback.
    explicit PROGRESS_CONTEXT(PROGRESS_CALLBACK callback = nullptr);
    virtual ~PROGRESS_CONTEXT();
    PROGRESS_CONTEXT(const PROGRESS_CONTEXT&) = delete;
    PROGRESS_CONTEXT& operator=(const PROGRESS_CONTEXT&) = delete;

    // prefix + " (detail)" (or prefix + detail when the prefix ends with a blank) + suffix.
    CString compose(const char* detail) const;

    PROGRESS_CALLBACK callback;
    int64_t start;
    int32_t counters[5] = {};
    CString prefix;
    CString suffix;
    PROGRESS_CONTEXT* previous;
};

extern PROGRESS_CONTEXT* g_progress_top;
extern int g_progress_interval_ms;
extern int64_t g_progress_last_update;
// An abort requested without a key press; the busy guard clears it, the next poll consumes it.
extern std::atomic<bool> user_abort_pending;
// The dialog of the running progress scope, or null.
extern IProgressDialog* g_progress_dialog;

// Every function below does nothing without a context (the bool ones return false), except
// progress_call_top, which needs one.
void progress_set_prefix(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool progress_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool progress_detail(const char* text);
void progress_detail_throttled(const char* text);
void progress_count_throttled(int n);
CString progress_elapsed_text();
void progress_restart_clock();
void progress_call_top(const char* text);
CString progress_swap_prefix(const char* new_prefix);
CString progress_swap_prefix_count(const char* new_prefix, int n);
void progress_restore_prefix(const CString& old_prefix);
// A non-zero value sets the interval (seconds x 1000); always restarts it. Returns now.
int64_t set_progress_interval(int seconds);
// False while no more than the interval has passed since the last update; else restarts it.
bool progress_interval_elapsed();

// Polls: true (or a throw) when an abort was requested since the last poll.
bool poll_user_abort();
// Whether a poll has answered true since the last clear_user_abort: an operation that several
// steps make up can tell that one of them ended on an abort.
bool user_abort_seen();
void throw_if_user_abort();
// 1 after showing "Aborted" (if a progress text was showing) when an abort was requested, else 0.
int poll_abort_and_report();
bool throw_if_aborted();
void clear_user_abort();
void request_user_abort();
// The cancel of one automation call: the next poll consumes it as it does a requested abort,
// but no busy guard clears it (a guard the call opens must not swallow its client's cancel).
// The server clears it before and after each call; take_call_abort answers whether it was still
// pending (then nothing polled it) and clears it. request_call_abort may be called from any
// thread.
void request_call_abort();
bool take_call_abort();

class PROGRESS_SCOPE : public PROGRESS_CONTEXT {
public:
    PROGRESS_SCOPE(const char* title, bool with_dialog, int busy_mode, bool throw_on_cancel,
                   bool show_now);
    // Busy mode 3 with a dialog and 2 without, shown at once.
    PROGRESS_SCOPE(const char* title, bool with_dialog, bool throw_on_cancel);
    ~PROGRESS_SCOPE() override;

    // The scope's dialog, or null.
    IProgressDialog* dialog() const { return dialog_.get(); }

private:
    void open(const char* title, bool show_now);

    BUSY_GUARD guard_;
    bool with_dialog_;
    bool throw_on_cancel_;
    std::unique_ptr<IProgressDialog> dialog_;
};

// True when the running scope's dialog throws on cancel.
bool progress_dialog_throws_on_cancel();
