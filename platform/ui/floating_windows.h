#pragma once
// The list of result windows that stay open beside the view (the navigation bar and the result
// windows of the checks): the most recently opened one takes the keyboard focus on Ctrl+PgUp and
// Ctrl+PgDn, and the keys give it back to the view from there. Windows are kept by guarded
// pointers, so a window destroyed without unregistering leaves a stale entry that the next
// walk drops. User-interface thread only.

#include <cstddef>

class QWidget;

// Appends the window at the tail (a window already listed moves there).
void register_floating_window(QWidget* window);
// Removes the window and every stale entry met on the way.
void unregister_floating_window(QWidget* window);
// Gives the keyboard focus to the most recently registered window; false when there is none,
// when it is hidden, or when it has the focus already.
bool focus_last_floating_window();
// Live registered windows.
size_t floating_window_count();

// The layer-state signal (the first user event plus 6): posted to every registered window when
// the visibility or active state of layers has changed; windows that show layer-dependent
// selections make them again.
constexpr int k_layer_state_event = 1000 + 6;
// Posts an event of that type to every live registered window.
void post_to_floating_windows(int event_type);
