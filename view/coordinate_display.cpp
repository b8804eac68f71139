/*
 * Turns the cursor or a path vertex into the labels and texts of two coordinate fields. A point is
 * first reduced to an offset, which the shared mode record may shift by the relative origin or
 * replace with the measuring delta, and is then written as x and y or as length and angle. Labels
 * and texts come from separate calls that read the same flags, so both must rank delta above
 * polar.
 */
#include "view/coordinate_display.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "view/EDIT_TRACKER.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>

COORDINATE_DISPLAY g_coordinate_display;

namespace {

// Option byte 128, bit 6: Autoset Rel. Origin.
constexpr uint8_t k_autoset_relative_origin = 0x40;

// "%.3f" without trailing zeros and point.
CString angle_text(double degrees) {
    CString text = format_cstring("%.3f", degrees);
    // Traced: 90.500 becomes 90.5, while 90.000 stops at "90." and loses the point in the next
    // step.
    while (text.Find('.') >= 0 && (text[text.GetLength() - 1] == '0'))
        text = text.Left(text.GetLength() - 1);
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '.')
        text = text.Left(text.GetLength() - 1);
    // A tiny negative angle such as -0.00003 prints as -0.000 and is trimmed to -0.
    if (text == "-0")
        text = "0";
    return text + "\xC2\xB0";
}

} // namespace

namespace {

// A point as the fields show it: less the relative origin in relative mode.
lPOINT shown_offset(const lPOINT& p) {
    const COORDINATE_DISPLAY& d = g_coordinate_display;
    if (!d.relative)
        return p;
    // The difference of two coordinates within the database's range fits an int only by
    // saturating at its ends.
    const auto minus = [](int32_t a, int32_t b) {
        // Subtracts in 64 bits: 2000000000 less -2000000000 gives 4000000000, which is clamped to
        // 2147483647 instead of wrapping.
        const int64_t v = int64_t(a) - b;
        return int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
    };
    return lPOINT(minus(p.x, d.relative_origin.x), minus(p.y, d.relative_origin.y));
}

const char* mode_label(bool delta, bool polar, bool relative, bool x_pane) {
    if (delta)
        return x_pane ? "dx:" : "dy:";
    if (polar)
        return relative ? (x_pane ? "dr:" : "da:") : (x_pane ? "R:" : "A:");
    return relative ? (x_pane ? "dx:" : "dy:") : (x_pane ? "X:" : "Y:");
}

CString offset_text(const lPOINT& offset, bool x_pane, bool polar) {
    if (polar) {
        if (x_pane) {
            const double length = std::hypot(double(offset.x), double(offset.y));
            return format_real_trimmed(length / g_user_unit_factor, g_user_unit_decimals);
        }
        // The result runs from -180 to 180 degrees, so (0, -5) shows -90; a zero offset gives 0.
        return angle_text(std::atan2(double(offset.y), double(offset.x)) * 180.0 / M_PI);
    }
    return db_to_text(x_pane ? offset.x : offset.y);
}

} // namespace

lPOINT cursor_offset() {
    const COORDINATE_DISPLAY& d = g_coordinate_display;
    if (d.delta && (g_edit_tracker.flags & tracker_flag::closest_distance)) {
        // The measuring tool's readout follows the cursor.
        const END_PTS line = g_edit_tracker.closest_distance_line(view_cursor());
        return lPOINT(line.p2.x - line.p1.x, line.p2.y - line.p1.y);
    }
    // The delta is already a difference, so the relative origin is not taken from it.
    return d.delta ? d.delta_vector : shown_offset(view_cursor());
}

CString coordinate_text(bool x_pane) {
    // Polar is dropped under delta, to match the dx and dy labels.
    return offset_text(cursor_offset(), x_pane,
                       g_coordinate_display.polar && !g_coordinate_display.delta);
}

CString vertex_position_text(const lPOINT& vertex) {
    const COORDINATE_DISPLAY& d = g_coordinate_display;
    // Unlike cursor_offset, this keeps to the vertex even while the delta is shown.
    const lPOINT offset = shown_offset(vertex);
    const auto label = [&](bool x_pane) { return mode_label(false, d.polar, d.relative, x_pane); };
    return CString("Vertex ") + label(true) + " " + offset_text(offset, true, d.polar) + "  " +
           label(false) + " " + offset_text(offset, false, d.polar);
}

const char* coordinate_label(bool x_pane) {
    const COORDINATE_DISPLAY& d = g_coordinate_display;
    return mode_label(d.delta, d.polar, d.relative, x_pane);
}

void set_cursor_relative(bool on) {
    COORDINATE_DISPLAY& d = g_coordinate_display;
    // After this reset, turning the mode on without autoset measures from (0, 0) unless an origin
    // was set in between.
    if (!on)
        d.relative_origin = lPOINT(0, 0);
    else if (g_app_settings.get(settings_field::pick_flags) & k_autoset_relative_origin)
        d.relative_origin = view_cursor();
    d.relative = on;
}

void set_relative_origin_at_cursor() {
    const lPOINT cursor = view_cursor();
    // The mode itself stays as it is; an origin set while relative is off waits until it is turned
    // on, where autoset would replace it.
    g_coordinate_display.relative_origin = cursor;
    show_status("Relative Origin set to %s",
                point_to_text(cursor.x, cursor.y, ", ", false).GetString());
}
