#pragma once
// The view's scroll bars (View > Scroll Bars) without the window system: the scrollable area is
// the data extent grown on each side by half the visible box; a bar's range runs over it, its
// page is the visible size and its position where the visible box lies in it (database y grows
// upwards, so the vertical position counts down from the top). Scroll codes move the position
// by a tenth of a page (a line) or nine tenths (a page); applying a position centres the view
// there at the present zoom. Positions are database units, bounded to the int range of the
// window system's bars by a common divisor. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>

struct SCROLL_BAR_STATE {
    int32_t maximum = 0;
    int32_t page = 0;
    int32_t position = 0;
    // Database units per bar unit (1 unless the area is larger than the bar's range).
    int32_t unit = 1;
};

enum SCROLL_CODE : int {
    k_scroll_line_up = 0,
    k_scroll_line_down = 1,
    k_scroll_page_up = 2,
    k_scroll_page_down = 3,
    k_scroll_thumb_position = 4,
    k_scroll_thumb_track = 5,
    k_scroll_top = 6,
    k_scroll_bottom = 7,
    k_scroll_end = 8,
};

// Whether the view shows its scroll bars (command 33178).
extern bool g_scroll_bars_shown;

// The scrollable area: data grown by half the visible box on each side.
lRECT scroll_area(const lRECT& data, const lRECT& visible);
// The states of both bars for the data extent and the visible box (horizontal 0, vertical 1).
SCROLL_BAR_STATE scroll_bar_state(int bar, const lRECT& data, const lRECT& visible);
// The bar's new position after a scroll code (track: the thumb's position), clamped.
int32_t scroll_position(const SCROLL_BAR_STATE& state, int code, int32_t track);
// The wheel's scroll code for a delta when the bars take the wheel: >= 360 page up, >= 0 line
// up, > -360 line down, else page down.
int wheel_scroll_code(int delta);
// The view centre for a bar at a position: the other coordinate stays.
lPOINT scroll_centre(int bar, const SCROLL_BAR_STATE& state, const lRECT& data,
                     const lRECT& visible, lPOINT centre);
