/*
 * Draws a component in two stages: first the linked polygon groups of its footprint, at any size,
 * then its line segments, if it has an outline list and is large enough on screen. Segment ends go
 * from database units plus the offset to fractional pixels, then out as plain lines or filled
 * four-cornered bands. The pin 1 setting, the zero-width option and the view scale are read from
 * global state on each call.
 */
#include "view/ComponentDrawing.h"

#include "database/COMP_ITEM_BASE.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "view/ElementDrawing.h"
#include "view/RenderState.h"

#include <cmath>

namespace {

dPOINT to_pixels(const lPOINT& p, const lPOINT& offset) {
    dPOINT d{double(p.x) + offset.x, double(p.y) + offset.y};
    db_to_screen_f(d);
    return d;
}

void draw_thin_segments(const KRV::SEGMENT_LIST& segments, const lPOINT& offset) {
    for (const END_PTS& s : segments)
        draw_pixel_line(to_pixels(s.p1, offset), to_pixels(s.p2, offset));
}

// A band 2 pixels wide along each segment, without end caps.
void draw_band_segments(const KRV::SEGMENT_LIST& segments, const lPOINT& offset) {
    for (const END_PTS& s : segments) {
        const dPOINT a = to_pixels(s.p1, offset), b = to_pixels(s.p2, offset);
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (len == 0) {
            draw_pixel_line(a, b);
            continue;
        }
        // (nx, ny) is the unit normal, so one step to either side makes the 2 pixels: from (0, 0)
        // to (10, 0) it is (0, 1), and the corners lie at y = 1 and y = -1.
        const double nx = -dy / len, ny = dx / len;
        fill_pixel_rings({{{a.x + nx, a.y + ny},
                           {b.x + nx, b.y + ny},
                           {b.x - nx, b.y - ny},
                           {a.x - nx, a.y - ny}}});
    }
}

} // namespace

void draw_component(const COMP_ITEM_BASE& item, const lPOINT& offset) {
    const int pin1 = g_app_settings.get(settings_field::pin1_rendering);
    const bool zero_width = (g_draw_callbacks.options & k_draw_zero_width) != 0;
    // The drawing keeps its own reference: an edit meanwhile cannot free what is drawn.
    const auto footprint = item.package();
    // The outline groups lead the list, so their count is also the index of the first pin's group.
    const int first_pin = item.record().footprint_outline_groups();
    int index = 0;
    for (const lPOLYGROUP* g = footprint->head; g; g = g->next, ++index) {
        if (index == first_pin && pin1 == k_pin1_filled && !zero_width)
            draw_polygon_group(*g);
        else
            outline_polygon_group(*g);
    }
    // Without an outline the pin 1 text segments below are left out too.
    const auto outline = item.outline_segments();
    if (!outline || outline->empty())
        return;
    const lRECT box = item.extent();
    const double h = std::round((double(box.ymax) - box.ymin) * g_view_scale.sy);
    const double w = std::round((double(box.xmax) - box.xmin) * g_view_scale.sx);
    // The smaller side decides: a part of 300 by 20 pixels gets no segments.
    const double m = std::min(h, w);
    if (m <= 25)
        return;
    if (pin1 == k_pin1_as_text) {
        if (const auto detail = item.detail_segments())
            draw_thin_segments(*detail, offset);
        if (const auto last = item.last_detail_segments())
            draw_thin_segments(*last, offset);
    }
    if (m < 125)
        draw_thin_segments(*outline, offset);
    else
        draw_band_segments(*outline, offset);
}
