/*
 * Draws the view into a frame in two ways: a full drawing sized to the client area, or just the
 * pending elements over a picture already there. Both lend the frame to g_draw_callbacks.dc and
 * set that pointer back to null when the drawing ends. A locked interface or a frame of the wrong
 * size sets g_view_dirty, which asks for a full drawing later.
 */
#include "view/view_rendering.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/view_window_seam.h"

namespace {

// Lowers the lock and releases the frame however the drawing ends.
struct RenderScope {
    RenderScope() { count_redraw_lock(true); }
    ~RenderScope() {
        g_draw_callbacks.dc = nullptr;
        count_redraw_lock(false);
    }
};

} // namespace

bool render_view(RgbFrame& frame) {
    if (g_ui_lock != 0) {
        g_view_dirty = 1;
        return false;
    }
    RenderScope scope;
    // Cleared before the drawing starts, so a paint refused by the lock meanwhile can set it again
    // and is not forgotten.
    g_view_dirty = 0;
    const int32_t w = g_clip_size.w + 1;
    const int32_t h = g_clip_size.h + 1;
    if (frame.width() != w || frame.height() != h)
        frame = RgbFrame(w, h);
    g_draw_callbacks.dc = &frame;
    g_draw_callbacks.on_screen = 1;
    use_background_colour();
    frame.set_text_colour(g_draw_callbacks.colour);
    fill_client_background(frame);
    size_element_raster_to_window();
    return g_view_window_seam.draw_view ? g_view_window_seam.draw_view(frame) : true;
}

bool draw_pending_onto(RgbFrame& frame, bool select) {
    if (frame.width() != g_clip_size.w + 1 || frame.height() != g_clip_size.h + 1) {
        // The frame no longer matches the window: only a full drawing can put it right.
        g_view_dirty = 1;
        return true;
    }
    g_draw_callbacks.dc = &frame;
    g_draw_callbacks.on_screen = 1;
    use_background_colour();
    frame.set_text_colour(g_draw_callbacks.colour);
    bool ok = false;
    try {
        ok = redraw_pending(select);
    } catch (...) {
        // No RenderScope guards this path, so the pointer to the caller's frame is cleared by hand
        // before the exception travels on.
        g_draw_callbacks.dc = nullptr;
        g_view_dirty = 1;
        throw;
    }
    g_draw_callbacks.dc = nullptr;
    if (!ok)
        g_view_dirty = 1;
    return ok;
}
