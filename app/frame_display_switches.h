#pragma once
// The display and selection switches of the Visibility and Selection bars that the main frame
// handles: zero width (32878), pads outlined at zero width (32879), pads contrast (1335), All
// Visible (33259), Select Inside (1110) and Crossing (1331, in the option table). Each acts on the
// view's display state that the Visibility dialog edits too, and redraws the view. User-interface
// thread only.

#include "app/CommandRouter.h"

// Pads contrast: switching it on is refused with warning 38 while a layer holds scratch elements
// (unless the option store's bypass byte is set); switching it off always works. True when the
// setting is now as asked.
bool set_pads_contrast(bool on);
// One round of the idle scan that keeps pads contrast honest: while it is on (and the bypass byte
// is clear) the scan cursor moves on by one sublayer of the element tables; a shown scratch part
// with elements of the unselected table switches it off with "Switched off pads contrasts,
// because of layer <n>". True when the round did work (the option is on), so that no later idle
// step runs in it.
bool pad_contrast_idle_step();
// Whether every element kind is shown, neither step-and-repeat boxes nor zero width are on, and
// every layer is visible.
bool everything_visible();
// All Visible: makes that hold.
void make_everything_visible();

void register_frame_display_switches(CommandRouter& router);
