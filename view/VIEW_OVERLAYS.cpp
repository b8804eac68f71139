#include "view/VIEW_OVERLAYS.h"

#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/view_window_ops.h"

#include <algorithm>

VIEW_OVERLAYS g_view_overlays;

lRECT VIEW_OVERLAYS::crosshair_box() const {
    const lPOINT p = g_last_pixel;
    lRECT box;
    if (view_options() & k_view_opt_full_screen_cursor)
        box = lRECT(0, 0, g_clip_size.w, g_clip_size.h);
    else
        box = lRECT(p.x - g_crosshair_arm.x, p.y - g_crosshair_arm.y, p.x + g_crosshair_arm.x,
                    p.y + g_crosshair_arm.y);
    if (box.xmax < 0 || box.ymax < 0 || box.xmin > g_clip_size.w || box.ymin > g_clip_size.h)
        return lRECT();
    box.xmin = std::max(box.xmin, 0);
    box.ymin = std::max(box.ymin, 0);
    box.xmax = std::min(box.xmax, g_clip_size.w);
    box.ymax = std::min(box.ymax, g_clip_size.h);
    return box;
}

uint32_t VIEW_OVERLAYS::crosshair_colour() const {
    // Colour words 0x00BBGGRR.
    return crosshair_pen == 1 ? 0x0000C0u : 0xC0C0C0u;
}

void VIEW_OVERLAYS::set_mark(int32_t x, int32_t y, bool toggle) {
    if (mark_shown && mark == lPOINT(x, y)) {
        if (toggle)
            mark_shown = false;
        return;
    }
    mark = {x, y};
    mark_shown = true;
}
