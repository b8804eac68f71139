#pragma once
// Two view tools that work on one picked element: the Shave Pad Tool (33765: the first click
// picks a pad, the second cuts it back from its edge to the click with a scratch polygon) and
// the Move Layer Tool (33636: the first click picks an element of the layer to move, the second
// an element of the layer it must meet; the first layer moves by the offset between the two
// nearest ends). Both leave their change in one undo step. User-interface thread only.

#include "foundation/geometry_types.h"

class lPOLYGROUP_CHAIN;

// Shaves a pad along a line: the first group of the pad outline holding the line's end is grown
// by a margin (a fifth of its smaller side, one mil at most) and cut by a rectangle along the
// line's direction (rounded to 7.5 degrees) from beyond the outline to the line's end; the piece
// is stored as a scratch polygon of the layer in pending table 2. True when something was stored.
bool shave_pad_along_line(const lPOLYGROUP_CHAIN& pad_outline, int layer, const END_PTS& line);

// The click of the Shave Pad Tool and of the Move Layer Tool at the crosshair, by step.
void shave_pad_tool_click(uint32_t& step);
void move_layer_tool_click(uint32_t& step);
// The shave width the Shave Pad Tool would cut at the crosshair: the distance from the picked
// pad's outline point nearest the crosshair to the crosshair, rounded; 0 while no pad is picked.
int32_t shave_pad_tool_width();
// A typed shave width ('X' or Go > Coordinates while the tool waits for its second click): the
// picked pad is cut from its outline point nearest the crosshair `width` into the pad, toward
// the crosshair (toward the pad's middle when the crosshair lies on the outline), as the second
// click would cut it. A beep and a message, nothing changed, when no pad is picked ("Pick the pad
// to shave first"), the width is not above 0 or the cut would end outside the pad.
void shave_pad_tool_typed_width(uint32_t& step, int32_t width);
// Drops what the two tools hold (their picked pad or element and their rubber line).
void end_pad_layer_tools();

// Registers the two tools' starts, clicks and ends with the view.
void install_pad_layer_tools();
