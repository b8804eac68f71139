#pragma once
// What the view shows: the element display switches (kinds and selection states), the display
// mode of selected elements, and stepping the visible layers one layer or one board layer at a
// time. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>

// The bit of ELEMENT_DISPLAY_MASK a view command toggles (0 for other commands): 32802 pads,
// 32803 traces and arcs, 32804 selected, 32805 unselected, 33221 polygons.
uint8_t display_mask_bit(unsigned command_id);
// XORs the command's bit into the mask and repaints the view.
void toggle_display_bit(unsigned command_id);

// 0 selected in white, 1 in a contrasting colour, 2 unselected dimmed, 3 unselected in grey.
extern uint8_t g_selected_display_mode;

// View option bit 5: the layers of board layer 0 stay visible while stepping.
bool board0_always_visible();

// The layers that stay visible while Next/Previous Layer steps through the layers (the layer
// bar's V marker); empty at start.
extern LAYER_CHOOSER_BASE g_stay_visible_layers;

// Next (or previous) layer with data, skipping pinned layers; it alone (with the pinned ones)
// becomes visible and current.
void next_layer(bool forward);
// The next (or previous) board layer with data becomes the only visible board layer, wrapping
// at the ends. Reports a scratch first layer of that board layer.
void next_board_layer(bool forward);
// From layer `from`, steps by `step` (0: stays) to the next layer with data, wrapping with a
// beep; that layer alone becomes visible and current.
void show_next_layer_only(int from, int step);
// Current layer + n, wrapping outside 1..255 with a beep; the result of the setter.
bool step_current_layer(int n);
// The layer keys and Setup > Layer: mode 0 makes the layer current (described on the status
// line), 1 shows or hides it, 2 makes it current and the only visible layer. A layer outside
// 1..255 beeps and changes nothing.
void layer_key(int layer, int mode);
