#include "view/screen_paging.h"

#include "database/VIEW_WINDOW.h"
#include "foundation/int_rounding.h"
#include "foundation/messages.h"
#include "view/LayerPipeline.h"
#include "view/MonoBitmap.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/view_window_ops.h"

#include <cmath>

namespace {

int32_t pixels_to_units(double pixels, double scale) {
    const double v = pixels / scale;
    return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Moves the view centre, keeping the zoom; false when the point is outside the plane.
bool centre_at(int64_t x, int64_t y) {
    if (x < -1000000000 || x > 1000000000 || y < -1000000000 || y > 1000000000)
        return false;
    return set_view(g_view_window.zoom, static_cast<int32_t>(x), static_cast<int32_t>(y), false,
                    false);
}

} // namespace

bool screenful_shows_data(bool& drawn) {
    RgbFrame probe(g_clip_size.w + 1, g_clip_size.h + 1);
    RgbFrame* const previous = g_draw_callbacks.dc;
    g_draw_callbacks.dc = &probe;
    g_draw_callbacks.on_screen = 1;
    use_background_colour();
    size_element_raster_to_window();
    g_screenful_probe = SCREENFUL_PROBE{true, false};
    bool ok = false;
    try {
        ok = draw_view();
    } catch (...) {
        g_screenful_probe = SCREENFUL_PROBE{};
        g_draw_callbacks.dc = previous;
        throw;
    }
    const bool shown = g_screenful_probe.reached_screen;
    g_screenful_probe = SCREENFUL_PROBE{};
    g_draw_callbacks.dc = previous;
    // The probe abandons the drawing at the first transfer; that drawing did run.
    drawn = ok || shown;
    return shown;
}

void page_view(int direction, const lRECT& box) {
    const int32_t w = g_clip_size.w, h = g_clip_size.h;
    const int32_t mx = w / 10, my = h / 10;
    const double sx = g_view_scale.sx, sy = g_view_scale.sy;
    const int32_t cx = g_window_centre.cx, cy = g_window_centre.cy;
    // Each pass over the box starts at the first screenful; the second start ends the paging.
    int first_screenfuls = 0;
    const auto first_screenful = [&] {
        ++first_screenfuls;
        return centre_at(int64_t(box.xmin) + pixels_to_units(cx - mx, sx),
                         int64_t(box.ymin) + pixels_to_units(cy - my, sy));
    };
    int d = direction;
    for (;;) {
        bool placed = true;
        if (d == 1 || d == 2) {
            const bool rows = d == 1;
            const lPOINT c = g_view_window.centre;
            if (rows)
                placed = centre_at(int64_t(c.x) + pixels_to_units(w - mx, sx), c.y);
            else
                placed = centre_at(c.x, int64_t(c.y) + pixels_to_units(h - my, sy));
            if (placed && (rows ? box.xmax <= g_view_box.xmin : box.ymax <= g_view_box.ymin)) {
                // The next row (column) starts at the box's left (bottom) edge.
                const lPOINT n = g_view_window.centre;
                if (rows)
                    placed = centre_at(int64_t(box.xmin) + pixels_to_units(cx - mx, sx),
                                       int64_t(n.y) + pixels_to_units(h - my, sy));
                else
                    placed = centre_at(int64_t(n.x) + pixels_to_units(w - mx, sx),
                                       int64_t(box.ymin) + pixels_to_units(cy - my, sy));
                if (placed && (rows ? box.ymax <= g_view_box.ymin : box.xmax <= g_view_box.xmin)) {
                    sound_warning_beep();
                    placed = first_screenful();
                }
            }
            if (!placed) {
                // A step that would leave the plane: the pass ends as past the last row.
                sound_warning_beep();
                placed = first_screenful();
            }
        } else {
            placed = first_screenful();
            // A first screenful that shows nothing is followed by the ones to its right.
            d = 1;
        }
        if (!placed)
            return;
        bool drawn = false;
        if (screenful_shows_data(drawn) || !drawn)
            return;
        if (first_screenfuls >= 2) {
            // A whole pass found nothing to show (everything hidden by the display settings).
            sound_warning_beep();
            return;
        }
    }
}
