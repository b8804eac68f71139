/*
 * Places a lattice of points over the database plane, rounds positions to it and lists the client
 * pixels of its visible part. The spacing asked for and the option byte are kept in the settings;
 * recompute derives from them and the zoom the effective spacing, the density flag and whether the
 * grid snaps or follows the crosshair. Snapping and drawing work from these derived values and the
 * origin, so a new zoom or interval option counts only after recompute.
 */
#include "view/SCREEN_GRID.h"

#include "database/ELEMENT_VALUE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/number_text.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <cmath>

SCREEN_GRID g_screen_grid;

namespace {

// Grid points drawn at most; a denser grid would only grey the view.
constexpr size_t k_max_grid_points = 250000;

// Rounds to the nearest multiple of s, halves away from zero: with s = 100, 150 gives 200 and -150
// gives -200. A spacing of 0 returns v instead of dividing by it.
int64_t snap_axis(int64_t v, int64_t s) {
    if (s == 0)
        return v;
    const double n = std::round(double(v) / double(s));
    return int64_t(n) * s;
}

int32_t adapt_spacing(int32_t s, bool& too_dense) {
    const double m = g_db_units_per_mil;
    const double z = g_view_window.zoom > 0 ? g_view_window.zoom : 1.0;
    if (!(view_options() & k_view_opt_grid_variable)) {
        // The fixed interval stays as asked; only the flag reports a dense view. It is set here
        // but not cleared, so one dense axis is enough.
        const int64_t t = std::llround(m * 100 / z);
        if (t > s)
            too_dense = true;
        return s;
    }
    // Factors of ten widen the interval until it reaches t, then it is halved once if the half
    // still reaches t: s = 100 with t = 3000 gives 10000, then 5000; with t = 7000 it stays 10000.
    // The loop's upper bound keeps v clear of 64-bit overflow.
    const int64_t t = std::llround(m * 275 / z);
    int64_t v = s;
    while (t > v && v < (int64_t(1) << 40))
        v *= 10;
    if (t <= int64_t(uint64_t(v) / 2))
        v = v < 2 ? 1 : v / 2;
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

} // namespace

uint8_t view_options() {
    return g_app_settings.get(settings_field::view_flags);
}

void set_view_options(uint8_t options) {
    g_app_settings.set(settings_field::view_flags, options);
    g_pan_at_view_margins = options & k_view_opt_pan_at_margins;
}

void SCREEN_GRID::set_spacing(int32_t x, int32_t y) {
    spacing_setting = {x == 0 ? 1 : x, y == 0 ? 1 : y};
    g_app_settings.set(k_grid_spacing_x, spacing_setting.x);
    g_app_settings.set(k_grid_spacing_y, spacing_setting.y);
    recompute();
}

void SCREEN_GRID::snap_point_real(dPOINT& p) const {
    const auto rounded = [](double v) {
        return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    };
    // The two roundings follow each other: with origin 0 and spacing 100, 49.5 becomes 50 and then
    // 100.
    const lPOINT q = snap(lPOINT(int32_t(rounded(p.x)), int32_t(rounded(p.y))));
    p = dPOINT(q.x, q.y);
}

void SCREEN_GRID::recompute() {
    // Starting from the setting, not the last effective value, keeps the adaptation from building
    // up over successive zooms.
    spacing = spacing_setting;
    too_dense = false;
    spacing.x = adapt_spacing(spacing.x, too_dense);
    spacing.y = adapt_spacing(spacing.y, too_dense);
    const uint8_t opts = view_options();
    if (!(opts & k_view_opt_grid_shown)) {
        follows_crosshair = snapping = false;
    } else {
        follows_crosshair = opts & k_view_opt_grid_dragged;
        snapping = !follows_crosshair;
    }
}

void SCREEN_GRID::set_option(int mode) {
    static constexpr uint8_t bits[3] = {k_view_opt_grid_shown, k_view_opt_grid_variable,
                                        k_view_opt_grid_dragged};
    if (mode < 0 || mode > 2)
        return;
    const uint8_t opts = view_options() ^ bits[mode];
    // Stored first, because recompute reads the options back from the settings.
    set_view_options(opts);
    // A grid that becomes anchored stays where it was; one that becomes dragged moves onto the
    // crosshair.
    if (mode == 2 && (opts & k_view_opt_grid_dragged))
        origin = view_cursor();
    recompute();
}

// The offset is taken in 64 bits, as two 32-bit coordinates can differ by more than 32 bits hold.
// With origin 30 and spacing 100, 190 is offset 160, rounds to 200 and gives 230.
lPOINT SCREEN_GRID::snap(lPOINT p) const {
    return {int32_t(snap_axis(int64_t(p.x) - origin.x, spacing.x) + origin.x),
            int32_t(snap_axis(int64_t(p.y) - origin.y, spacing.y) + origin.y)};
}

lPOINT SCREEN_GRID::snap_cursor() {
    if (auto_snap_active() && snap_to_closest_element(auto_snap_tolerance()))
        return view_cursor();
    const lPOINT cursor = view_cursor();
    if (!snapping)
        return cursor;
    const lPOINT p = snap(cursor);
    if (point_in_view(p)) {
        set_cursor(p.x, p.y);
        return p;
    }
    // Takes the first visible neighbour in loop order, not the nearest; with none visible the
    // cursor stays unmoved.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            const lPOINT q(p.x + i * spacing.x, p.y + j * spacing.y);
            if (point_in_view(q)) {
                set_cursor(q.x, q.y);
                return q;
            }
        }
    return cursor;
}

std::vector<lPOINT> SCREEN_GRID::visible_points(bool at_crosshair) {
    std::vector<lPOINT> points;
    if (!(view_options() & k_view_opt_grid_shown) || too_dense || spacing.x <= 0 || spacing.y <= 0)
        return points;
    if (at_crosshair)
        origin = view_cursor();
    const lRECT box = g_view_box;
    // Rounding can put this point outside the window, so the loops below step it right and down
    // into view.
    const lPOINT start = snap(lPOINT(box.xmin, box.ymax));
    int64_t x0 = start.x;
    int64_t y0 = start.y;
    while (db_to_screen(int32_t(x0), int32_t(y0)).x < 0 && x0 <= box.xmax)
        x0 += spacing.x;
    while (db_to_screen(int32_t(x0), int32_t(y0)).y < 0 && y0 >= box.ymin)
        y0 -= spacing.y;
    for (int64_t x = x0; x <= box.xmax; x += spacing.x) {
        for (int64_t y = y0; y >= box.ymin; y -= spacing.y) {
            const lPOINT px = db_to_screen(int32_t(x), int32_t(y));
            // Columns run left to right, so a point past the right edge ends the whole list, one
            // past the bottom only its column.
            if (px.x > g_clip_size.w)
                return points;
            if (px.y > g_clip_size.h)
                break;
            points.push_back(px);
            if (points.size() >= k_max_grid_points)
                return points;
        }
    }
    return points;
}

CString grid_spacing_text(bool single) {
    const lPOINT s = g_screen_grid.spacing;
    if (s.x != s.y && !single) {
        CString text;
        point_text(text, s, " ");
        return text;
    }
    return format_real_trimmed(s.x / g_user_unit_factor, g_user_unit_decimals);
}

bool auto_snap_active() {
    return (g_app_settings.get(settings_field::pick_flags) & 0x80) != 0;
}

int32_t auto_snap_tolerance() {
    return g_app_settings.get(settings_field::snap_tolerance);
}

void set_auto_snap(bool active, int32_t tolerance) {
    const uint8_t flags = g_app_settings.get(settings_field::pick_flags);
    g_app_settings.set(settings_field::pick_flags, uint8_t(active ? flags | 0x80 : flags & ~0x80));
    g_app_settings.set(settings_field::snap_tolerance, tolerance);
}

bool snap_to_closest_element(int32_t tolerance) {
    const uint32_t limit = tolerance < 0 ? NO_DISTANCE : uint32_t(tolerance);
    return find_closest_to_cursor(g_picked_element, 4, pick_ends_only(), true, limit) != nullptr;
}

void load_screen_grid_settings() {
    const int32_t x = g_app_settings.get(k_grid_spacing_x),
                  y = g_app_settings.get(k_grid_spacing_y);
    // Both must be positive or neither is taken. Only the setting is filled; the spacing in use
    // follows at the next recompute.
    if (x > 0 && y > 0)
        g_screen_grid.spacing_setting = {x, y};
    g_pan_at_view_margins = view_options() & k_view_opt_pan_at_margins;
}
