#pragma once
// VIEW_MAPPING: maps a box of database coordinates (y up) into a window (pixels, y down) so that
// the whole box shows centred and undistorted, optionally mirrored left to right, and maps window
// pixels back. Also keeps a restored window rectangle on the visible desktop. Conversions to
// integers round half away from zero.

#include "foundation/geometry_types.h"

#include <cstdint>

struct VIEW_MAPPING {
    int32_t world_x0 = 0;
    int32_t world_top = 0;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    // The window size in pixels, set by the owner before fitting.
    int32_t window_w = 0;
    int32_t window_h = 0;
    int32_t centre_x = 0;
    int32_t centre_y = 0;
    double scale_x = 1.0;
    double scale_y = 1.0;
    uint8_t mirrored = 0;

    // The largest scale at which the box fits inside the window less the margins (1.0 for an
    // empty box or margins larger than the window); aspect > 1 shrinks y, < 1 shrinks x.
    void fit(const lRECT& box, int32_t margin_x, int32_t margin_y, double aspect, bool mirror);
    // Shows the box's centre at the window's centre.
    void centre(const lRECT& box);
    lPOINT to_window(int32_t x, int32_t y) const;
    dPOINT to_window_real(double x, double y) const;
    lPOINT to_world(int32_t px, int32_t py) const;
};

// A window rectangle in desktop pixels.
struct DESKTOP_RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Puts the rectangle in order and inside the desktop, keeping at least min_size pixels per axis
// where the desktop allows.
void clamp_rect_to_desktop(DESKTOP_RECT& r, const DESKTOP_RECT& desktop, int32_t min_size);
