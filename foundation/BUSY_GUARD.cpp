#include "foundation/BUSY_GUARD.h"

#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/MessageSink.h"

#include <exception>
#include <memory>

int g_busy_count = 0;
int g_busy_mode = 0;
unsigned char g_busy_flag = 0;
int g_ui_lock = 1;
std::mutex g_busy_mutex;
int g_main_window_state = 3;
bool g_pending_discard_deferred = false;

namespace {

std::unique_ptr<BUSY_GUARD> g_automation_busy_guard;

void enable_windows(bool enable) {
    if (foundation_hooks().enable_registered_windows)
        foundation_hooks().enable_registered_windows(enable);
}

} // namespace

BUSY_GUARD::BUSY_GUARD(int mode) {
    ++g_busy_count;
    if (mode <= g_busy_mode)
        return;
    g_busy_flag = 1;
    user_abort_pending = false;
    int previous_mode = g_busy_mode;
    g_busy_mode = mode;
    if (g_busy_count == 1) {
        // Keys pressed before the operation began (an Esc that ended a tool) are not its abort.
        message_sink().discard_abort_keys();
        if (foundation_hooks().wait_for_drawing)
            foundation_hooks().wait_for_drawing();
        suspend_redraw(true);
    }
    // Only what the previous mode had not done yet.
    if (mode >= 2 && previous_mode < 2)
        enable_windows(false);
    if (mode >= 3)
        minimise_main_window(true, false);
}

BUSY_GUARD::~BUSY_GUARD() {
    if (--g_busy_count > 0)
        return;
    g_busy_count = 0;
    g_busy_flag = 0;
    user_abort_pending = false;
    if (g_busy_mode == 3)
        minimise_main_window(false, false);
    if (g_busy_mode >= 2)
        enable_windows(true);
    suspend_redraw(false);
    g_busy_mode = 0;
}

WORKING_GUARD::WORKING_GUARD() : guard_(1), uncaught_at_start_(std::uncaught_exceptions()) {
    show_working();
}

WORKING_GUARD::~WORKING_GUARD() {
    clear_progress_text();
    // Ending by an exception, the pending results must survive until the entry's reporter: a user
    // abort commits what the operation had already produced.
    if (std::uncaught_exceptions() > uncaught_at_start_) {
        g_pending_discard_deferred = true;
        return;
    }
    if (foundation_hooks().clear_pending)
        foundation_hooks().clear_pending();
}

void suspend_redraw(bool suspend) {
    bool now_free = false;
    {
        std::lock_guard<std::mutex> lock(g_busy_mutex);
        if (suspend) {
            ++g_ui_lock;
        } else if (g_ui_lock != 0) {
            now_free = --g_ui_lock == 0;
        }
    }
    // Redrawing dispatches paint work that may take this lock again.
    FoundationHooks& hooks = foundation_hooks();
    if (now_free && hooks.view_exists && hooks.view_exists()) {
        if (hooks.set_view_focus_frame)
            hooks.set_view_focus_frame(!(hooks.view_has_focus && hooks.view_has_focus()));
        if (hooks.redraw_view)
            hooks.redraw_view();
    }
}

void count_redraw_lock(bool raise) {
    bool now_free = false;
    {
        std::lock_guard<std::mutex> lock(g_busy_mutex);
        if (raise)
            ++g_ui_lock;
        else if (g_ui_lock != 0)
            now_free = --g_ui_lock == 0;
    }
    // A paint that came while redrawing was suspended left the view dirty: it is asked for
    // again now (the view refuses while it is drawing itself).
    if (now_free && g_view_dirty)
        g_view_dirty = 1;
}

void minimise_main_window(bool minimise, bool on_request) {
    FoundationHooks& hooks = foundation_hooks();
    if (minimise) {
        if (g_main_window_state != 3)
            return;
        if (hooks.set_main_window_minimised &&
            !(hooks.main_window_minimised && hooks.main_window_minimised()))
            hooks.set_main_window_minimised(true);
        g_main_window_state = on_request ? 1 : 2;
        return;
    }
    if (g_main_window_state >= 3)
        return;
    if (g_main_window_state == 0) {
        if (hooks.post_frame_app_message)
            hooks.post_frame_app_message(2, 0);
    } else if (hooks.set_main_window_minimised &&
               (!hooks.main_window_minimised || hooks.main_window_minimised())) {
        hooks.set_main_window_minimised(false);
    }
    g_main_window_state = 3;
}

void note_main_window_restored_by_user() {
    g_main_window_state = 3;
}

void disable_application(bool disable) {
    if (disable && !g_automation_busy_guard) {
        message_sink().set_wait_cursor(true);
        g_automation_busy_guard = std::make_unique<BUSY_GUARD>(2);
        show_working();
    } else if (!disable && g_automation_busy_guard) {
        g_automation_busy_guard.reset();
        clear_progress_text();
        message_sink().set_wait_cursor(false);
    }
}

bool application_busy() {
    return g_busy_flag || (foundation_hooks().is_drawing && foundation_hooks().is_drawing());
}
