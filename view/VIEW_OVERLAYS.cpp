/*
 * Keeps the state of the crosshair, the mark, the job frame and the XOR lines, and works out the
 * crosshair's box and colour. The job frame itself lives in the application settings: each change
 * reads it, alters it and stores it again through clamp_frame. While a corner is grabbed,
 * track_frame_corner rewrites the stored frame from the cursor, so setting a frame directly first
 * ends the grab.
 */
#include "view/VIEW_OVERLAYS.h"

#include "foundation/APP_SETTINGS.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/view_window_ops.h"

#include <algorithm>

VIEW_OVERLAYS g_view_overlays;

lRECT VIEW_OVERLAYS::crosshair_box() const {
    const lPOINT p = g_last_pixel;
    lRECT box;
    if ((view_options() & k_view_opt_full_screen_cursor) && frame_grab == 0)
        box = lRECT(0, 0, g_clip_size.w, g_clip_size.h);
    else
        box = lRECT(p.x - g_crosshair_arm.x, p.y - g_crosshair_arm.y, p.x + g_crosshair_arm.x,
                    p.y + g_crosshair_arm.y);
    // A grabbed corner shows short arms pointing into the frame.
    if (frame_grab == 255) {
        // Pixel y grows downwards, so the lower-left corner keeps the right and upper arms: a
        // pixel at (100, 100) with arms of 10 gives x 100 to 110 and y 90 to 100.
        box.xmin = p.x;
        box.ymax = p.y;
    } else if (frame_grab == 1) {
        box.xmax = p.x;
        box.ymin = p.y;
    }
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
    // Hiding keeps the position, so a later call at the same point shows the mark again.
    if (mark_shown && mark == lPOINT(x, y)) {
        if (toggle)
            mark_shown = false;
        return;
    }
    mark = {x, y};
    mark_shown = true;
}

namespace {

// The upper corner is limited first and the lower one then held at or below it, so the result is
// never inverted. With a limit of 1,000,000,000, a range of 1,200,000,000 to 1,500,000,000
// collapses to zero width at the limit.
lRECT clamp_frame(lRECT r) {
    r.xmax = std::min(r.xmax, MAX_VALID_COORD);
    r.ymax = std::min(r.ymax, MAX_VALID_COORD);
    r.xmin = std::min(std::max(r.xmin, -MAX_VALID_COORD), r.xmax);
    r.ymin = std::min(std::max(r.ymin, -MAX_VALID_COORD), r.ymax);
    return r;
}

void store_frame(const lRECT& r) {
    g_app_settings.set(settings_field::job_frame, StoredRect{r.xmin, r.ymin, r.xmax, r.ymax});
}

} // namespace

lRECT job_frame() {
    const StoredRect f = g_app_settings.get(settings_field::job_frame);
    return lRECT(f.x1, f.y1, f.x2, f.y2);
}

bool set_frame_rect(const lRECT& r) {
    if (r.is_inverted())
        return false;
    // A refused rectangle leaves the grab and the stored frame alone. For an accepted one the grab
    // must end, or the next cursor move would overwrite the new frame.
    g_view_overlays.hide_crosshair_for_frame_release();
    store_frame(clamp_frame(r));
    return true;
}

void set_frame_size(int32_t width, int32_t height) {
    lRECT f = job_frame();
    // Added in 64 bits: 900,000,000 plus 2,000,000,000 would overflow 32 bits before the limit
    // could apply.
    f.xmax = int32_t(std::min<int64_t>(int64_t(f.xmin) + width, MAX_VALID_COORD));
    f.ymax = int32_t(std::min<int64_t>(int64_t(f.ymin) + height, MAX_VALID_COORD));
    store_frame(clamp_frame(f));
}

void VIEW_OVERLAYS::track_frame_corner() {
    if (frame_grab == 0)
        return;
    const lPOINT c = view_cursor();
    lRECT f = job_frame();
    if (frame_grab == 1) {
        // Dragging past the lower-left corner pulls that corner along through clamp_frame: with
        // xmin 50 and the cursor at 30 the stored range is 30 to 30, and moving back to 60 gives
        // 30 to 60.
        f.xmax = c.x;
        f.ymax = c.y;
    } else if (frame_grab == 2) {
        f = lRECT(std::min(frame_anchor.x, c.x), std::min(frame_anchor.y, c.y),
                  std::max(frame_anchor.x, c.x), std::max(frame_anchor.y, c.y));
    } else if (frame_grab == 255) {
        // The size is taken before the corner moves. Near the coordinate limit clamp_frame cuts
        // it, and the next move starts from the shortened frame.
        const int64_t w = int64_t(f.xmax) - f.xmin;
        const int64_t h = int64_t(f.ymax) - f.ymin;
        f.xmin = c.x;
        f.ymin = c.y;
        f.xmax = int32_t(std::min<int64_t>(c.x + w, INT32_MAX));
        f.ymax = int32_t(std::min<int64_t>(c.y + h, INT32_MAX));
    }
    store_frame(clamp_frame(f));
}

void VIEW_OVERLAYS::toggle_xor_line(const END_PTS& line) {
    // Direction does not matter: a line from A to B cancels one from B to A. The loop must end at
    // the erase, which invalidates the iterator.
    for (auto it = xor_lines.begin(); it != xor_lines.end(); ++it)
        if ((it->p1 == line.p1 && it->p2 == line.p2) || (it->p1 == line.p2 && it->p2 == line.p1)) {
            xor_lines.erase(it);
            return;
        }
    xor_lines.push_back(line);
}
