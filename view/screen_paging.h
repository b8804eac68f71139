#pragma once
// Screenful paging (View > Screenfuls): the view moves screenful by screenful over a data box,
// each step the window size less a 10 % margin, rows from left to right and then upwards (or
// columns from bottom to top and then to the right), skipping screenfuls on which nothing would
// be drawn. Whether a screenful shows something is found by drawing the visible layers there
// without putting anything on the screen: the first board layer that would reach the screen
// ends the probe. User-interface thread only; the view window and its mapping change.

#include "foundation/geometry_types.h"

// Directions: 0 the first screenful (the box's lower-left corner 10 % inside the window's),
// 1 the next screenful to the right, 2 the next screenful upwards. Past the last row (column)
// the paging beeps and goes on from the first screenful. A first screenful that shows nothing
// is followed by the screenfuls to the right. When no screenful shows anything the paging ends
// after one pass over the box (with a beep) at the first screenful; when no active layer holds
// data it ends after the first step.
void page_view(int direction, const lRECT& data_box);

// Draws the visible layers at the current mapping without transferring anything: true when some
// board layer would reach the screen. `drawn` is false when the drawing did not run (no active
// layer met, or it was abandoned).
bool screenful_shows_data(bool& drawn);
