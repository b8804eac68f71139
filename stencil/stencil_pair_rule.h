#pragma once
// The pair test of the stencil pair commands: two selected pads of one rectangular (or square)
// aperture on one layer whose centres lie along the aperture's axes. The pair commands are
// enabled, and the view's right-click menu offers them, exactly when it holds.
// User-interface thread only.

struct DBP;

// `count` and `items` as get_two_selected_items gives them (count -1 for more than two):
// exactly two items; the second a pad; both of the same D-code slot and layer; the first a pad
// on a painting sublayer whose aperture is a square or a rectangle; the line through the two
// centres runs along the aperture's axes within one degree.
bool is_stencil_pair(int count, const DBP items[2]);

// is_stencil_pair of the current selection.
bool selection_is_stencil_pair();
