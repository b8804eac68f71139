#pragma once
// The guard of a long operation. Modes: 1 sets the busy flag, clears a pending user abort (the
// outermost guard also forgets abort keys pressed before it) and suspends redrawing; 2 also
// disables the main window and the registered modeless windows; 3 also minimises the main window.
// Guards nest: an inner guard with a higher mode raises the effects at once, and only the end of
// the outermost guard undoes them (also when an exception passes).
// Created and destroyed on the user-interface thread.

#include <mutex>

extern int g_busy_count;
extern int g_busy_mode;
extern unsigned char g_busy_flag;
// Redraw suspension counter: while it is not 0 the view only marks itself dirty. 1 at start; the
// view lowers it in its first update. Changed only under g_busy_mutex.
extern int g_ui_lock;
extern std::mutex g_busy_mutex;
// 0, 1 minimised on an automation request, 2 minimised by a busy guard, 3 normal.
extern int g_main_window_state;
// Set when a WORKING_GUARD ended by an exception: its pending results wait for the entry's
// reporter, which commits them after a user abort and discards them otherwise.
extern bool g_pending_discard_deferred;

class BUSY_GUARD {
public:
    explicit BUSY_GUARD(int mode);
    ~BUSY_GUARD();
    BUSY_GUARD(const BUSY_GUARD&) = delete;
    BUSY_GUARD& operator=(const BUSY_GUARD&) = delete;
};

// A mode-1 guard showing "Working". Its normal end clears the progress text and empties the
// pending element tables.
class WORKING_GUARD {
public:
    WORKING_GUARD();
    ~WORKING_GUARD();
    WORKING_GUARD(const WORKING_GUARD&) = delete;
    WORKING_GUARD& operator=(const WORKING_GUARD&) = delete;

private:
    BUSY_GUARD guard_;
    int uncaught_at_start_;
};

// Raises (true) or lowers (false, never below 0) the redraw suspension; when it drops to 0 the
// view's focus frame is brought up to date and the view redrawn, after the lock is released.
void suspend_redraw(bool suspend);
// The same counter without the redraw.
void count_redraw_lock(bool raise);
// Minimises or restores the main window when that differs from its state; on_request marks a
// minimise asked by an automation client.
void minimise_main_window(bool minimise, bool on_request);
// The user restored the main window himself; a guard that ends later leaves it as he placed it.
void note_main_window_restored_by_user();
// Automation's DisableApplication: true holds one mode-2 guard and shows "Working"; false ends it.
void disable_application(bool disable);
bool application_busy();
