#include "foundation/progress.h"

#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/time_texts.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <ctime>

PROGRESS_CONTEXT* g_progress_top = nullptr;
int g_progress_interval_ms = 0;
int64_t g_progress_last_update = 0;
std::atomic<bool> user_abort_pending{false};

namespace {
// The cancel of the running automation call (request_call_abort).
std::atomic<bool> call_abort_pending{false};
} // namespace
IProgressDialog* g_progress_dialog = nullptr;

namespace {

// The throttle is asked at every report of a counting loop (every 32 items): it reads the
// coarse monotonic clock, the same clock as process_clock_ms at a few milliseconds' resolution
// and a fraction of the fine clock's cost, which is plenty against an interval of seconds.
int64_t coarse_clock_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t throttle_clock_ms() {
    static const int64_t offset = coarse_clock_ms() - process_clock_ms();
    return coarse_clock_ms() - offset;
}

bool g_dialog_throws_on_cancel = false;
// "Aborted" replaces the progress text once per cancel.
bool g_dialog_cancel_reported = false;

// A Cancel pressed in the dialog is acted on here, in the operation's own poll, never inside
// the dialog's event handling.
void act_on_dialog_cancel() {
    if (!g_progress_dialog || !g_progress_dialog->cancelled())
        return;
    if (!g_dialog_cancel_reported) {
        g_dialog_cancel_reported = true;
        show_aborted_if_progress();
    }
    if (g_dialog_throws_on_cancel)
        throw_prompt_declined();
}

} // namespace

bool no_progress_callback(const char*) {
    return true;
}

bool status_progress_callback(const char* text) {
    throw_if_user_abort();
    g_progress_active = 1;
    set_status_text(CString(text) + "...");
    return true;
}

bool progress_dialog_callback(const char* text) {
    if (!g_progress_dialog)
        return true;
    message_sink().pump_messages();
    CString shown(text);
    shown.Replace("\n", "\r\n");
    g_progress_dialog->set_text(shown + "...");
    message_sink().pump_messages();
    act_on_dialog_cancel();
    return !g_progress_dialog->cancelled();
}

PROGRESS_CONTEXT::PROGRESS_CONTEXT(PROGRESS_CALLBACK cb)
    : callback(cb ? cb : no_progress_callback), start(0), previous(g_progress_top) {
    start = previous ? process_clock_ms() : set_progress_interval(2);
    g_progress_top = this;
}

PROGRESS_CONTEXT::~PROGRESS_CONTEXT() {
    g_progress_top = previous;
}

CString PROGRESS_CONTEXT::compose(const char* detail) const {
    CString text;
    bool has_detail = detail && *detail;
    if (!prefix.IsEmpty()) {
        text = prefix;
        if (has_detail) {
            if (prefix[prefix.GetLength() - 1] == ' ')
                text += detail;
            else
                text += CString(" (") + detail + ")";
        }
    } else if (has_detail) {
        text = detail;
    }
    return text + suffix;
}

void progress_set_prefix(const char* format, ...) {
    if (!g_progress_top)
        return;
    FORMAT_VARARGS(text, format);
    g_progress_top->prefix = text;
    g_progress_top->callback(g_progress_top->prefix);
}

bool progress_printf(const char* format, ...) {
    if (!g_progress_top)
        return false;
    FORMAT_VARARGS(text, format);
    return g_progress_top->callback(text);
}

bool progress_detail(const char* text) {
    if (!g_progress_top || g_progress_top->callback == no_progress_callback)
        return false;
    g_progress_top->callback(g_progress_top->compose(text));
    return true;
}

namespace {

// The part of a throttled report after the throttle let it through.
void show_due_detail(const char* text) {
    progress_detail(text);
    if (g_progress_top->callback == status_progress_callback)
        throw_if_user_abort();
}

} // namespace

void progress_detail_throttled(const char* text) {
    if (g_progress_top && progress_interval_elapsed())
        show_due_detail(text);
}

namespace {

// Counting loops call progress_count_throttled every 32 items, far more often than the coarse
// clock moves, and reading it costs more than a fast loop's 32 items: the clock is read every
// `stride` calls. The stride doubles (up to 16) while a stride of calls takes less than 1/16 of
// the interval and halves when it takes longer, so a report (and the abort poll with it) comes
// at most about 1/8 of the interval late. Whoever moves the throttle (g_progress_last_update:
// another report, a new context) ends the skipping at once.
struct COUNT_THROTTLE {
    int skip = 0;
    int stride = 1;
    int64_t last_check = 0;
    int64_t seen_update = -1;
};
COUNT_THROTTLE g_count_throttle;

} // namespace

void progress_count_throttled(int n) {
    if (!g_progress_top)
        return;
    COUNT_THROTTLE& t = g_count_throttle;
    if (t.skip > 0 && t.seen_update == g_progress_last_update) {
        --t.skip;
        return;
    }
    const int64_t now = throttle_clock_ms();
    const int64_t step = std::max<int64_t>(1, g_progress_interval_ms / 16);
    t.stride = now - t.last_check < step ? std::min(t.stride * 2, 16) : std::max(t.stride / 2, 1);
    t.last_check = now;
    t.skip = t.stride - 1;
    if (now - g_progress_last_update <= g_progress_interval_ms) {
        t.seen_update = g_progress_last_update;
        return;
    }
    g_progress_last_update = now;
    t.seen_update = now;
    show_due_detail(format_string("%d", n));
}

CString progress_elapsed_text() {
    if (!g_progress_top)
        return CString();
    return elapsed_text(static_cast<int>(process_clock_ms() - g_progress_top->start));
}

void progress_restart_clock() {
    if (g_progress_top)
        g_progress_top->start = process_clock_ms();
}

void progress_call_top(const char* text) {
    g_progress_top->callback(text);
}

CString progress_swap_prefix(const char* new_prefix) {
    if (!g_progress_top)
        return CString();
    CString old = g_progress_top->prefix;
    g_progress_top->prefix = new_prefix;
    return old;
}

CString progress_swap_prefix_count(const char* new_prefix, int n) {
    CString old = progress_swap_prefix(new_prefix);
    if (g_progress_top && g_progress_top->callback != no_progress_callback)
        g_progress_top->callback(g_progress_top->compose(format_string("%d", n)));
    return old;
}

void progress_restore_prefix(const CString& old_prefix) {
    if (g_progress_top)
        g_progress_top->prefix = old_prefix;
}

int64_t set_progress_interval(int seconds) {
    if (seconds != 0)
        g_progress_interval_ms = static_cast<int>(std::lround(seconds * 1000.0));
    g_progress_last_update = process_clock_ms();
    return g_progress_last_update;
}

bool progress_interval_elapsed() {
    int64_t now = throttle_clock_ms();
    if (now - g_progress_last_update <= g_progress_interval_ms)
        return false;
    g_progress_last_update = now;
    return true;
}

namespace {
bool g_abort_seen = false;
}

bool poll_user_abort() {
    if (user_abort_pending.exchange(false) || call_abort_pending.exchange(false))
        return g_abort_seen = true;
    act_on_dialog_cancel();
    if (message_sink().poll_abort_key())
        return g_abort_seen = true;
    return false;
}

bool user_abort_seen() {
    return g_abort_seen;
}

void throw_if_user_abort() {
    if (poll_user_abort())
        throw_user_cancel();
}

int poll_abort_and_report() {
    if (!poll_user_abort())
        return 0;
    show_aborted_if_progress();
    return 1;
}

bool throw_if_aborted() {
    if (poll_abort_and_report())
        throw_user_cancel();
    return false;
}

void clear_user_abort() {
    user_abort_pending = false;
    g_abort_seen = false;
}
void request_user_abort() {
    user_abort_pending = true;
}

void request_call_abort() {
    call_abort_pending = true;
}

bool take_call_abort() {
    return call_abort_pending.exchange(false);
}

PROGRESS_SCOPE::PROGRESS_SCOPE(const char* title, bool with_dialog, int busy_mode,
                               bool throw_on_cancel, bool show_now)
    : PROGRESS_CONTEXT(with_dialog ? progress_dialog_callback : status_progress_callback),
      guard_(busy_mode), with_dialog_(with_dialog), throw_on_cancel_(throw_on_cancel) {
    open(title, show_now);
}

PROGRESS_SCOPE::PROGRESS_SCOPE(const char* title, bool with_dialog, bool throw_on_cancel)
    : PROGRESS_SCOPE(title, with_dialog, with_dialog ? 3 : 2, throw_on_cancel, true) {}

void PROGRESS_SCOPE::open(const char* title, bool show_now) {
    if (with_dialog_) {
        dialog_ = message_sink().create_progress_dialog(title ? title : "", show_now);
        g_progress_dialog = dialog_.get();
        g_dialog_throws_on_cancel = throw_on_cancel_;
        g_dialog_cancel_reported = false;
    } else {
        message_sink().set_wait_cursor(true);
    }
    try {
        progress_printf("Working");
    } catch (...) {
        // A constructor that throws gets no destructor: undo what open did before leaving.
        if (g_progress_dialog == dialog_.get())
            g_progress_dialog = nullptr;
        if (!with_dialog_)
            message_sink().set_wait_cursor(false);
        throw;
    }
}

PROGRESS_SCOPE::~PROGRESS_SCOPE() {
    if (with_dialog_) {
        if (dialog_)
            dialog_->close();
        if (g_progress_dialog == dialog_.get())
            g_progress_dialog = nullptr;
        g_dialog_throws_on_cancel = false;
    } else {
        clear_progress_text();
        message_sink().set_wait_cursor(false);
    }
}

bool progress_dialog_throws_on_cancel() {
    return g_progress_dialog && g_dialog_throws_on_cancel;
}
