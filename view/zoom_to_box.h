#pragma once
// Zooming the view onto a box with a chosen share of the client area (zoom_to_rect of
// view/view_window_ops.h is this with 90 %).

#include "foundation/geometry_types.h"

// Makes r fill `factor` of the client area (a single point counts as a box of 10000 x
// RESOLUTION); cursor_mode as zoom_to_rect's. A factor that is not above 0 and finite does not
// change the zoom.
void zoom_to_box(const lRECT& r, double factor, int cursor_mode, bool user_zoom);
