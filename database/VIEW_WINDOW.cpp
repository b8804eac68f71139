/*
 * Changes the centre and zoom of the view within their limits and passes the result on to the view
 * through g_db_services. The box functions work out a zoom and end in set_center_and_zoom(), which
 * goes through set_zoom(); panning moves the centre directly. Scale and mapping must be current
 * before a point is tested against the view or the cursor is placed.
 */
#include "database/VIEW_WINDOW.h"

#include "database/database_units.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>

VIEW_WINDOW g_view_window;
ViewState g_view_state;

namespace {

void recompute_mapping() {
    g_db_services.sync_view_mapping();
}

bool point_in_view(const lPOINT& p) {
    return g_db_services.point_in_view(p);
}

void place_cursor(const lPOINT& at) {
    g_db_services.place_view_cursor(at);
}

bool has_client_area() {
    return g_view_state.client_width > 0 && g_view_state.client_height > 0;
}

// Width and height of a box; a single point stands for 10000 x RESOLUTION in both directions.
void box_sides(const lRECT& box, double& w, double& h) {
    // Converting before subtracting keeps a box wider than the 32-bit range from overflowing.
    w = double(box.xmax) - box.xmin;
    h = double(box.ymax) - box.ymin;
    if (w == 0 && h == 0)
        w = h = 10000.0 * RESOLUTION;
}

lPOINT box_middle(const lRECT& box) {
    return mid_point(lPOINT(box.xmin, box.ymin), lPOINT(box.xmax, box.ymax));
}

double clamped_zoom(double z) {
    const double floor = zoom_floor();
    return z < floor ? floor : std::min(g_view_state.zoom_ceiling, z);
}

} // namespace

double zoom_floor() {
    const ViewState& v = g_view_state;
    // At this zoom the larger half of the client area still spans less than 2147483647 database
    // units, so the visible corners stay representable. The added 0.0005 keeps the result above
    // zero even without a client area.
    return std::max(v.client_centre.x, v.client_centre.y) / (std::min(v.sx, v.sy) * 2147483647.0) +
           0.0005;
}

bool VIEW_WINDOW::is_valid() const {
    return is_valid_db_point(centre) && is_valid_db_point(previous_centre) && zoom >= 0.001 &&
           zoom <= g_view_state.zoom_ceiling;
}

void VIEW_WINDOW::apply_scale() const {
    g_view_state.scale_x = zoom * g_view_state.sx;
    g_view_state.scale_y = zoom * g_view_state.sy;
}

void VIEW_WINDOW::set_zoom(double new_zoom, bool mark) {
    const double z = clamped_zoom(new_zoom);
    if (z != zoom) {
        if (mark)
            g_view_state.flags |= k_view_changed_bit;
        zoom = z;
        g_view_dirty = 1;
    }
    // This runs even when the zoom is unchanged, because sx, sy or the centre may have changed
    // since the last call.
    apply_scale();
    recompute_mapping();
    g_db_services.refresh_view_display();
}

bool VIEW_WINDOW::set_center_and_zoom(double new_zoom, const lPOINT& point, bool mark) {
    if (!is_valid_db_point(point))
        return false;
    if (point != centre) {
        g_view_dirty = 1;
        centre = point;
        recompute_mapping();
    }
    set_zoom(new_zoom, mark);
    return true;
}

void VIEW_WINDOW::restore(const VIEW_WINDOW& saved) {
    if (!is_valid_db_point(saved.centre))
        return;
    if (saved.centre != centre) {
        g_view_dirty = 1;
        centre = saved.centre;
    }
    set_zoom(saved.zoom, false);
    previous_centre = saved.previous_centre;
    // The visibility test needs the mapping of the restored window, so it comes after set_zoom().
    place_cursor(is_valid_db_point(saved.previous_centre) && point_in_view(saved.previous_centre)
                     ? saved.previous_centre
                     : centre);
}

bool VIEW_WINDOW::zoom_to_rect_scaled(const lRECT& box, double factor, bool mark) {
    if (!has_client_area())
        return false;
    if (box.is_inverted())
        return true;
    double w, h;
    box_sides(box, w, h);
    const ViewState& v = g_view_state;
    // scale_x and scale_y already contain the current zoom, so fit is a factor on it. With 1000 x
    // 500 pixels, scale 0.01 and a box of 50000 x 10000, the axes give 2 and 5; the smaller wins
    // and the zoom doubles. A side of zero length is left out.
    double fit = INFINITY;
    if (w > 0)
        fit = std::min(fit, v.client_width / (v.scale_x * w));
    if (h > 0)
        fit = std::min(fit, v.client_height / (v.scale_y * h));
    return set_center_and_zoom(zoom * factor * fit, box_middle(box), mark);
}

void VIEW_WINDOW::zoom_to_rect_relative(const lRECT& box, double factor, double tolerance_percent) {
    if (!has_client_area() || box.is_inverted() || !(factor > 0) || !std::isfinite(factor))
        return;
    double w, h;
    box_sides(box, w, h);
    const lRECT& visible = g_view_state.view_box;
    const double vw = double(visible.xmax) - visible.xmin;
    const double vh = double(visible.ymax) - visible.ymin;
    // ratio is the share of the visible area the box takes now: at 0.5 with factor 1 the zoom
    // doubles. An empty visible area yields infinity or NaN, which the next test rejects.
    const double ratio = std::max(w / vw, h / vh);
    if (!(ratio > 0) || !std::isfinite(ratio))
        return;
    if (std::fabs(ratio - factor) * 100 <= tolerance_percent * std::min(ratio, factor))
        return;
    set_center_and_zoom(zoom * factor / ratio, box_middle(box), false);
}

bool VIEW_WINDOW::pan_by_pixels(int dx, int dy) {
    // The sums are made in 64 bits and checked before they are narrowed to 32.
    const int64_t x = int64_t(centre.x) + round_to_int(dx / g_view_state.scale_x);
    const int64_t y = int64_t(centre.y) + round_to_int(dy / g_view_state.scale_y);
    if (std::llabs(x) > 1000000000 || std::llabs(y) > 1000000000)
        return false;
    const lPOINT moved(static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (!is_valid_db_point(moved) || moved == centre)
        return false;
    centre = moved;
    recompute_mapping();
    // The previous centre, where the cursor goes, is kept while it remains visible; once panned
    // out of view it is replaced by the new centre.
    if (!point_in_view(previous_centre))
        previous_centre = centre;
    place_cursor(previous_centre);
    return true;
}
