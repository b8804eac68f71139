/*
 * Changes the centre, zoom and crosshair held in g_view_window and keeps the renderer's mapping in
 * step with them. The centre is written by store_centre or set_center, the zoom by apply_zoom;
 * sync_mapping passes the result to the globals that the pixel conversions read. Where an
 * operation also places the crosshair through set_cursor, that comes after the centre and zoom,
 * because visibility and the crosshair pixel depend on the new mapping. A picture is requested
 * only when g_view_dirty is set.
 */
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"
#include "view/zoom_to_box.h"

#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/layer_operations.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/small_numeric.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"

#include <algorithm>
#include <cmath>

VIEW_CALIBRATION g_view_calibration;
lPOINT g_last_pixel;
double g_reference_zoom = 0.0;
double g_previous_zoom = 0.0;
lPOINT g_crosshair_arm;
bool g_pan_at_view_margins = false;
uint8_t g_zoom_insert_options = 0;

namespace {

// Two steps nearly double the zoom, since 1.39 squared is about 1.93.
constexpr double k_zoom_factor = 1.39;
// Set by zoom_to_imported_data, used up by apply_pending_data_fit, and dropped by a zoom of the
// user's own.
bool g_data_fit_pending = false;

int32_t rnd(double v) {
    return round_to_int_saturating(v);
}

void redraw_view() {
    if (g_view_dirty && foundation_hooks().redraw_view)
        foundation_hooks().redraw_view();
}

void invalidate() {
    g_view_dirty = 1;
    redraw_view();
}

lRECT current_selection_extent() {
    if (g_view_window_seam.data_extent)
        return g_view_window_seam.data_extent();
    return visible_extent();
}

// The user's origin: the relative origin while the coordinates are shown relative to it.
lPOINT current_zero_point() {
    return g_coordinate_display.relative ? g_coordinate_display.relative_origin : lPOINT(0, 0);
}

bool valid_box(const lRECT& r) {
    return !r.is_inverted() && is_valid_point(r.xmin, r.ymin) && is_valid_point(r.xmax, r.ymax);
}

// Centre and scale reach the renderer first, then the visible box is recomputed and copied back
// into g_view_state, so both hold the same box.
void sync_mapping() {
    g_view_centre = g_view_window.centre;
    set_view_scale(g_view_state.scale_x, g_view_state.scale_y);
    update_view_box();
    g_view_state.view_box = g_view_box;
}

// Marks the view dirty only when the centre really moves, but syncs the mapping in either case. A
// caller that changes just the zoom cannot rely on this for the dirty mark.
void store_centre(int32_t x, int32_t y) {
    if (g_view_window.centre != lPOINT(x, y)) {
        g_view_window.centre = {x, y};
        g_view_dirty = 1;
    }
    sync_mapping();
}

// The crosshair in database units. Writing through this reference leaves g_last_pixel behind until
// set_cursor or db_to_screen brings it up to date.
lPOINT& cursor_ref() {
    return g_view_window.previous_centre;
}

bool grid_snapping() {
    return g_screen_grid.snapping;
}

} // namespace

void VIEW_CALIBRATION::init(double device_dpi_x, double device_dpi_y, int32_t screen_height,
                            double stored_x, double stored_y) {
    os_pixels_per_mm_x = device_dpi_x / 25.4;
    os_pixels_per_mm_y = device_dpi_y / 25.4;
    // One missing value discards both, so a stored density is never paired with a device density.
    if (stored_x == 0 || stored_y == 0) {
        pixels_per_mm_x = device_dpi_x / 25.4;
        pixels_per_mm_y = device_dpi_y / 25.4;
    } else {
        pixels_per_mm_x = stored_x;
        pixels_per_mm_y = stored_y;
    }
    // A screen 1080 pixels high gives 37.8, rounded to 38. The x arm is scaled by the ratio of the
    // densities so that both arms look equally long on the glass.
    g_crosshair_arm.y = rnd(screen_height * 0.035);
    g_crosshair_arm.x = rnd(g_crosshair_arm.y * pixels_per_mm_x / pixels_per_mm_y);
}

// In a metric database RESOLUTION * 1000 units make one millimetre; otherwise the same number of
// units spans 2.54 mm, a tenth of an inch.
double db_units_per_mm() {
    const double u = RESOLUTION * 1000.0;
    return METRIC_UNITS ? u : u / 2.54;
}

bool is_valid_zoom(double z) {
    return z >= 0.001 && z <= g_view_state.zoom_ceiling;
}

void install_view_window_hooks() {
    g_db_services.sync_view_mapping = sync_mapping;
    g_db_services.refresh_view_display = [] { g_screen_grid.recompute(); };
    g_db_services.place_view_cursor = [](const lPOINT& p) { set_cursor(p.x, p.y); };
    g_db_services.point_in_view = [](const lPOINT& p) { return point_in_view(p); };
}

void apply_zoom(double z, bool user_zoom) {
    install_view_window_hooks();
    // The user's own zoom wins over a fit an import left for the next drawing.
    if (user_zoom)
        g_data_fit_pending = false;
    g_view_window.set_zoom(z, user_zoom);
}

// sx and sy are pixels per database unit at zoom 1. The ceiling is the zoom at which one unit
// covers two pixels on the denser axis: with 0.004 as the larger scale it is 500. A zoom of 0
// counts as not yet set and becomes 1.
void recalc_scale() {
    install_view_window_hooks();
    const double u = db_units_per_mm();
    g_view_state.sx = g_view_calibration.pixels_per_mm_x / u;
    g_view_state.sy = g_view_calibration.pixels_per_mm_y / u;
    g_view_state.zoom_ceiling = 2.0 / std::max(g_view_state.sx, g_view_state.sy);
    apply_zoom(g_view_window.zoom == 0 ? 1.0 : g_view_window.zoom, false);
}

// Measures from the window centre, with y reversed. At 0.01 pixels per unit, a pixel 50 to the
// right of the window centre lies 5000 units to the right of the view centre. The offset is
// rounded before it is added to the centre.
lPOINT pixel_to_db(int32_t px, int32_t py) {
    return {rnd(g_view_centre.x + double(rnd((px - g_window_centre.cx) / g_view_scale.sx))),
            rnd(g_view_centre.y + double(rnd((g_window_centre.cy - py) / g_view_scale.sy)))};
}

void zoom_step(bool in, const lPOINT* pixel, int anchor) {
    if (g_ui_lock != 0) {
        sound_warning_beep();
        return;
    }
    const lPOINT px = pixel ? *pixel : g_last_pixel;
    // Must be read before apply_zoom, while the scale still belongs to the picture the user
    // pointed at.
    const lPOINT p = pixel_to_db(px.x, px.y);
    apply_zoom(in ? g_view_window.zoom * k_zoom_factor : g_view_window.zoom / k_zoom_factor, true);
    lPOINT centre = g_view_centre;
    if (anchor == 1) {
        // Solves for the centre that puts p back under the pixel at the new scale. A pixel 100
        // right of the middle at 0.01 pixels per unit is 10000 units away; after one step in it is
        // 7194, so the centre moves 2806 towards the point.
        centre = {rnd(p.x - double(rnd((px.x - g_window_centre.cx) / g_view_scale.sx))),
                  rnd(p.y - double(rnd((g_window_centre.cy - px.y) / g_view_scale.sy)))};
        cursor_ref().x = p.x;
        cursor_ref().y = p.y;
    } else if (anchor == 0) {
        // Without a pixel the crosshair's exact database position is used, as converting its pixel
        // back would round it.
        centre = pixel ? p : view_cursor();
        cursor_ref().x = centre.x;
        cursor_ref().y = centre.y;
    }
    store_centre(centre.x, centre.y);
    // Set even if the centre stayed, because store_centre marks only a move and the new scale
    // needs a new picture.
    g_view_dirty = 1;
    set_cursor(cursor_ref().x, cursor_ref().y);
    redraw_view();
}

void zoom_to_rect(const lRECT& r, int cursor_mode, bool user_zoom) {
    zoom_to_box(r, 0.9, cursor_mode, user_zoom);
}

void zoom_to_box(const lRECT& r, double factor, int cursor_mode, bool user_zoom) {
    if (g_clip_size.w < 1 || g_clip_size.h < 1)
        return;
    // Summed in 64 bits, since two large int32 coordinates can overflow when added.
    const lPOINT mid((int32_t)((int64_t(r.xmin) + r.xmax) / 2),
                     (int32_t)((int64_t(r.ymin) + r.ymax) / 2));
    if (!r.is_inverted()) {
        double dx = double(r.xmax) - r.xmin;
        double dy = double(r.ymax) - r.ymin;
        // A single point has no size to fit, so it is shown as if it were a square of RESOLUTION *
        // 10000 units.
        if (dx == 0 && dy == 0)
            dx = dy = RESOLUTION * 10000.0;
        double f = 0;
        // Visible size divided by box size, per axis. If 100000 units are visible and the box is
        // 50000 wide, the ratio is 2, and with factor 0.9 the zoom grows 1.8 times. An axis
        // without extent is left out, and of two ratios the smaller wins so that the whole box
        // fits.
        const double fx = dx != 0 ? (g_clip_size.w / g_view_scale.sx) / dx : 0;
        const double fy = dy != 0 ? (g_clip_size.h / g_view_scale.sy) / dy : 0;
        if (dx != 0 && dy != 0)
            f = std::min(fx, fy);
        else
            f = dx != 0 ? fx : fy;
        const double z = f * factor * g_view_window.zoom;
        if (factor > 0 && std::isfinite(factor) && is_valid_point(mid.x, mid.y)) {
            store_centre(mid.x, mid.y);
            apply_zoom(z, user_zoom);
        }
    }
    // Runs for an inverted box too: the window then stays as it was and only the crosshair is
    // placed.
    if (cursor_mode > 0) {
        set_cursor(mid.x, mid.y);
    } else if (cursor_mode < 0) {
        const lPOINT zero = current_zero_point();
        if (point_in_view(zero))
            set_cursor(zero.x, zero.y);
        else
            set_cursor(mid.x, mid.y);
    }
    if (cursor_mode >= 0)
        redraw_view();
}

void zoom_to_selection() {
    zoom_to_rect(element_table(1).extent(true, true, true), 1, false);
}

void zoom_extents(bool include_origin, bool with_frame, bool user_zoom) {
    lRECT r = current_selection_extent();
    // An unusable extent collapses to the point 0,0, which the test below can recognise as having
    // no size. The job frame then joins in, if it is valid; failing that, zoom_to_box falls back
    // on its square for a single point.
    if (!valid_box(r))
        r = lRECT(0, 0, 0, 0);
    if (include_origin)
        r.include_point(current_zero_point());
    if ((r.xmin == r.xmax && r.ymin == r.ymax) || with_frame) {
        const lRECT frame = job_frame();
        if (valid_box(frame))
            r.include(frame);
    }
    zoom_to_rect(r, -1, user_zoom);
}

void zoom_show_all(bool user_zoom) {
    zoom_extents(!(g_zoom_insert_options & k_show_all_without_origin), false, user_zoom);
}

void zoom_to_imported_data() {
    zoom_show_all(false);
    const FoundationHooks& hooks = foundation_hooks();
    // The first fit used the client size of this moment. The flag is set only while a view exists,
    // as the view's next drawing is what uses it up.
    g_data_fit_pending = hooks.view_exists && hooks.view_exists();
    g_view_dirty = 1;
}

bool apply_pending_data_fit() {
    if (!g_data_fit_pending)
        return false;
    g_data_fit_pending = false;
    zoom_show_all(false);
    return true;
}

void cancel_pending_data_fit() {
    g_data_fit_pending = false;
}

// The point is checked before anything is stored, so a false result leaves centre, zoom and
// crosshair unchanged. The zoom is not a reason to fail, because apply_zoom clamps it.
bool set_view(double z, int32_t x, int32_t y, bool redraw, bool user_zoom) {
    if (!is_valid_point(x, y)) {
        if (redraw)
            sound_warning_beep();
        return false;
    }
    store_centre(x, y);
    apply_zoom(z, user_zoom);
    set_cursor(x, y);
    if (redraw)
        redraw_view();
    return true;
}

// Neither checks the point, nor marks the view dirty, nor updates the crosshair pixel. pan_screen
// and set_center_at do the last two themselves after calling it.
void set_center(int32_t x, int32_t y) {
    g_view_window.centre = {x, y};
    sync_mapping();
}

void center_on(int32_t x, int32_t y, bool redraw) {
    // A point already visible moves just the crosshair, so the picture does not jump.
    if (point_in_view(lPOINT(x, y))) {
        set_cursor(x, y);
    } else if (is_valid_point(x, y)) {
        store_centre(x, y);
        apply_zoom(g_view_window.zoom, false);
        set_cursor(x, y);
    } else {
        if (redraw)
            sound_warning_beep();
        return;
    }
    if (redraw)
        redraw_view();
}

void set_client_size(int32_t cx, int32_t cy) {
    // The stored size is the last pixel index: a client area of 800 x 600 is kept as 799 x 599,
    // and render_view adds the 1 back.
    const int32_t w = cx - 1;
    const int32_t h = cy - 1;
    install_view_window_hooks();
    // A collapsed client area gets a placeholder size of 1 x 1, and the mapping is neither
    // recomputed nor marked for drawing.
    if (w < 1 || h < 1) {
        set_window_size(1, 1);
        g_window_centre = {0, 0};
    } else {
        set_window_size(w, h);
        sync_mapping();
        g_view_dirty = 1;
    }
    // The window's own copy of the client area (the zoom floor and the box zooms use it).
    g_view_state.client_width = g_clip_size.w;
    g_view_state.client_height = g_clip_size.h;
    g_view_state.client_centre = {g_window_centre.cx, g_window_centre.cy};
}

void set_cursor(int32_t x, int32_t y) {
    lPOINT p(x, y);
    // Tested against the current visible box, so centre and zoom must already be final; otherwise
    // a point about to become visible would be replaced by the centre.
    if (!point_in_view(p))
        p = g_view_centre;
    cursor_ref().x = p.x;
    cursor_ref().y = p.y;
    g_last_pixel = db_to_screen(p.x, p.y);
    if (g_view_window_seam.repaint_overlays)
        g_view_window_seam.repaint_overlays();
}

lPOINT pixel_step(int n) {
    lPOINT s(rnd(n / g_view_scale.sx), rnd(n / g_view_scale.sy));
    if (s.x == 0)
        s.x = 1;
    if (s.y == 0)
        s.y = 1;
    return s;
}

// At 0.01 pixels per unit the 8 pixels are 800 units. Only the x step is used, for both
// directions.
uint32_t pick_distance() {
    return uint32_t(pixel_step(8).x);
}

// The step comes from one of three sources: a fraction of the visible box, a number of pixels, or
// the grid. Pans start from the view centre and steps from the crosshair.
void pan_or_step(bool fine, double fraction, int direction) {
    VIEW_WINDOW& vw = g_view_window;
    lPOINT step;
    bool signed_step = false;
    if (fraction != 0) {
        step = {rnd((double(g_view_box.xmax) - g_view_box.xmin) * fraction),
                rnd((double(g_view_box.ymax) - g_view_box.ymin) * fraction)};
    } else if (!grid_snapping() || fine) {
        step = pixel_step(fine ? 1 : 14);
    } else {
        const lPOINT spacing = g_screen_grid.spacing;
        const lPOINT snapped = g_screen_grid.snap(view_cursor());
        if (snapped == view_cursor()) {
            step = spacing;
        } else {
            // Travel to the next grid line in the direction of the step.
            int64_t dx = int64_t(snapped.x) - cursor_ref().x;
            int64_t dy = int64_t(snapped.y) - cursor_ref().y;
            // The snap may land behind the direction of travel, and one spacing then corrects it.
            // With spacing 100 and the crosshair at 130 snapped to 100, a step right turns -30
            // into 70 and ends at 200, while a step left keeps -30 and ends at 100.
            if (direction == k_dir_right && dx < 0)
                dx += spacing.x;
            if (direction == k_dir_left && dx > 0)
                dx -= spacing.x;
            if (direction == k_dir_down && dy > 0)
                dy -= spacing.y;
            if (direction == k_dir_up && dy < 0)
                dy += spacing.y;
            signed_step = true;
            step = {direction == k_dir_right || direction == k_dir_left ? int32_t(dx) : 0,
                    direction == k_dir_up || direction == k_dir_down ? int32_t(dy) : 0};
        }
    }
    // Steps from a fraction, from pixels or from the whole spacing are still positive on both
    // axes; this keeps one axis and gives it its sign. Grid travel already has both.
    if (!signed_step) {
        switch (direction) {
        case k_dir_right:
            step = {step.x, 0};
            break;
        case k_dir_left:
            step = {-step.x, 0};
            break;
        case k_dir_down:
            step = {0, -step.y};
            break;
        case k_dir_up:
            step = {0, step.y};
            break;
        default:
            return;
        }
    }
    const lPOINT base = fraction != 0 ? g_view_centre : view_cursor();
    // Added in 64 bits so that a target beyond the int32 range reaches the limit check instead of
    // wrapping round.
    const int64_t tx = int64_t(base.x) + step.x;
    const int64_t ty = int64_t(base.y) + step.y;
    if (!is_valid_point(tx, ty)) {
        sound_warning_beep();
        return;
    }
    const lPOINT target{static_cast<int32_t>(tx), static_cast<int32_t>(ty)};
    // A visible target needs no new picture. One outside the box is ignored unless panning at the
    // margins is on, and then set_view centres on it.
    if (fraction == 0) {
        if (point_in_view(target)) {
            set_cursor(target.x, target.y);
            return;
        }
        if (!g_pan_at_view_margins)
            return;
    }
    set_view(vw.zoom, target.x, target.y, true, true);
}

void pan_screen(int direction) {
    VIEW_WINDOW& vw = g_view_window;
    int64_t dx = 0, dy = 0;
    const double bw = double(g_view_box.xmax) - g_view_box.xmin;
    const double bh = double(g_view_box.ymax) - g_view_box.ymin;
    switch (direction) {
    case k_dir_right:
        dx = rnd(0.9 * bw);
        break;
    case k_dir_left:
        dx = -rnd(0.9 * bw);
        break;
    case k_dir_up:
        dy = rnd(0.9 * bh);
        break;
    case k_dir_down:
        dy = -rnd(0.9 * bh);
        break;
    default:
        return;
    }
    // Box corners, crosshair and centre are all tested before any of them is written, so a refused
    // pan leaves nothing half moved. A box 10000 wide moves by 9000, keeping a tenth of the old
    // picture in sight.
    const bool ok = is_valid_point(g_view_box.xmin + dx, g_view_box.ymin + dy) &&
                    is_valid_point(g_view_box.xmax + dx, g_view_box.ymax + dy) &&
                    is_valid_point(cursor_ref().x + dx, cursor_ref().y + dy) &&
                    is_valid_point(g_view_centre.x + dx, g_view_centre.y + dy);
    if (!ok) {
        sound_warning_beep();
        return;
    }
    cursor_ref().x += int32_t(dx);
    cursor_ref().y += int32_t(dy);
    set_center(g_view_centre.x + int32_t(dx), g_view_centre.y + int32_t(dy));
    g_last_pixel = db_to_screen(cursor_ref().x, cursor_ref().y);
    invalidate();
}

// The crosshair keeps its database position, so its pixel shifts with the mapping and may end up
// outside the client area.
void set_center_at(int32_t x, int32_t y) {
    set_center(x, y);
    g_last_pixel = db_to_screen(cursor_ref().x, cursor_ref().y);
    invalidate();
}

// At zoom 5 with reference 2, the first call remembers 5 and goes to 2, and the next returns to 5.
// Both centre the view on the crosshair.
void toggle_reference_zoom() {
    VIEW_WINDOW& vw = g_view_window;
    if (vw.zoom != g_reference_zoom) {
        g_previous_zoom = vw.zoom;
        set_view(g_reference_zoom, cursor_ref().x, cursor_ref().y, true, true);
    } else {
        set_view(g_previous_zoom, cursor_ref().x, cursor_ref().y, true, true);
    }
}

void set_reference_zoom() {
    // Kept at full precision, since toggle_reference_zoom compares it exactly; only the status
    // text is shortened.
    g_reference_zoom = g_view_window.zoom;
    // The number text stays locale-proof.
    show_status("Reference zoom level set to %s", c_real_g(g_reference_zoom, 6).GetString());
}
