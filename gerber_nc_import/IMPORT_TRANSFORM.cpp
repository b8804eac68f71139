/*
 * Carries file points through scale, mirror, rotation and offset, in that order, and builds
 * transforms from text or from two nested placements. The integer paths round straight after
 * scaling and report a coordinate out of range as the invalid point instead of wrapping. Some
 * fields are derived: set_angle maintains sine and cosine, and the scale setters maintain the
 * effective scales, so a direct write to angle, digit_scale or a user scale leaves them stale
 * until they are refreshed.
 */
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include "foundation/round_to_int.h"

#include "foundation/c_number.h"
#include <cmath>

#include <vector>

IMPORT_TRANSFORM g_import_transform;

namespace {

constexpr double k_degree = 0.017453292519943295;

// NaN and infinities fail too. The lower bound keeps the most negative 32-bit integer out, so
// negate_by_mirror can negate a rounded value without overflow.
bool in_int_range(double v) {
    return std::isfinite(v) && v > -2147483647.0 && v < 2147483647.0;
}

lPOINT to_lpoint(const dPOINT& p) {
    if (!in_int_range(p.x) || !in_int_range(p.y))
        return lPOINT::invalid();
    return {round_to_int(p.x), round_to_int(p.y)};
}

// Exchanges the X and Y bits: 1 becomes 2 and 2 becomes 1, while 0 and 3 stay as they are.
uint32_t swapped_mirror(uint32_t m) {
    return ((m & 1) << 1) | ((m & 2) >> 1);
}

lPOINT negate_by_mirror(lPOINT p, uint32_t mirror) {
    if (mirror & 1)
        p.x = -p.x;
    if (mirror & 2)
        p.y = -p.y;
    return p;
}

// -90 becomes 270 at the first step; -450 becomes -90, passes fmod unchanged and reaches 270 at
// the last; 720 becomes 0.
double normalised_angle(double degrees) {
    if (degrees < 0)
        degrees += 360.0;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) // still negative after one turn: bring it in all the same
        degrees += 360.0;
    return degrees;
}

} // namespace

void IMPORT_TRANSFORM::set_mirror(int x, int y) {
    if (x >= 0)
        mirror = x ? (mirror | 1u) : (mirror & ~1u);
    if (y >= 0)
        mirror = y ? (mirror | 2u) : (mirror & ~2u);
}

void IMPORT_TRANSFORM::set_angle(double degrees) {
    // A NaN angle would equal no right angle and spoil every rotated point, so non-finite input
    // counts as no rotation.
    if (!std::isfinite(degrees))
        degrees = 0.0;
    angle = normalised_angle(degrees);
    // At right angles sine and cosine keep their old values, which is harmless because rotate does
    // not read them there.
    if (right_angle_quarters() < 0) {
        sine = std::sin(angle * k_degree);
        cosine = std::cos(angle * k_degree);
    }
}

void IMPORT_TRANSFORM::set_scales(double sx, double sy) {
    scale_x = sx;
    scale_y = sy;
    update_effective_scales();
}

void IMPORT_TRANSFORM::set_scale(int axis, double s) {
    (axis == 0 ? scale_x : scale_y) = s;
    update_effective_scales();
}

// Needed after a change of digit_scale as well, since apply_linear reads only these products.
void IMPORT_TRANSFORM::update_effective_scales() {
    effective_scale_x = scale_x * digit_scale;
    effective_scale_y = scale_y * digit_scale;
}

void IMPORT_TRANSFORM::reset_coordinates() {
    mirror = 0;
    set_angle(0.0);
    offset_x = offset_y = 0;
    // digit_scale is kept, so both effective scales end up equal to it rather than to 1.
    set_scales(1.0, 1.0);
}

lPOINT IMPORT_TRANSFORM::rotate(const lPOINT& p) const {
    // Right angles only swap and negate, so the real result is exact there; a coordinate that
    // leaves the 32-bit range gives the invalid point.
    return to_lpoint(rotate(dPOINT{double(p.x), double(p.y)}));
}

lPOINT IMPORT_TRANSFORM::apply_linear(double x, double y) const {
    // Rounded before rotating, so axis-parallel data stays exact whatever the angle.
    const double sx = x * effective_scale_x;
    const double sy = y * effective_scale_y;
    if (!in_int_range(sx) || !in_int_range(sy))
        return lPOINT::invalid();
    // The mirror must come before the turn: (10, 20) with mirror 1 and angle 90 becomes (-10, 20),
    // then (-20, -10). The reverse order would give (20, 10).
    lPOINT p = negate_by_mirror({round_to_int(sx), round_to_int(sy)}, mirror);
    return rotate(p);
}

lPOINT IMPORT_TRANSFORM::apply(double x, double y) const {
    const lPOINT p = apply_linear(x, y);
    // Adding the offset could make an invalid point look like an ordinary one.
    if (p.is_invalid())
        return p;
    // Summed as doubles, so a result beyond the 32-bit range becomes the invalid point and does
    // not overflow.
    return to_lpoint({double(p.x) + offset_x, double(p.y) + offset_y});
}

lPOINT IMPORT_TRANSFORM::apply_file_units(double x, double y) const {
    // The value already has its decimal point, so unit_scale takes the place of digit_scale and
    // the effective scales are not used.
    const double sx = x * scale_x * unit_scale;
    const double sy = y * scale_y * unit_scale;
    if (!in_int_range(sx) || !in_int_range(sy))
        return lPOINT::invalid();
    return rotate(negate_by_mirror({round_to_int(sx), round_to_int(sy)}, mirror));
}

IMPORT_TRANSFORM IMPORT_TRANSFORM::parse(const CString& text) {
    CString trimmed = text;
    trimmed.Trim();
    std::vector<CString> items;
    int start = 0;
    for (;;) {
        const int comma = trimmed.Find(',', start);
        CString item = comma < 0 ? trimmed.Mid(start) : trimmed.Mid(start, comma - start);
        item.Trim();
        // Empty items are kept so that later ones hold their place: in "1,,90" the 90 is still the
        // angle.
        items.push_back(item);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    auto item_int = [&](size_t i) { return i < items.size() ? c_atoi(items[i].GetString()) : 0; };
    IMPORT_TRANSFORM t;
    // A negative mirror item leaves the bit clear, as t starts without mirroring.
    t.set_mirror(item_int(0), item_int(1));
    t.set_angle(items.size() > 2 ? c_atof(items[2].GetString()) : 0.0);
    t.offset_x = item_int(3);
    t.offset_y = item_int(4);
    return t;
}

IMPORT_TRANSFORM IMPORT_TRANSFORM::compose_nested(const IMPORT_TRANSFORM& parent,
                                                  const IMPORT_TRANSFORM& child) {
    // Scales, unit fields and metric bytes come from the child; the parent contributes only its
    // mirror, angle and offset.
    IMPORT_TRANSFORM r = child;
    IMPORT_TRANSFORM back;
    back.set_angle(-child.angle);
    // Takes the child's offset back through its own rotation and mirror, so that the parent's
    // offset can be added before both go forward again. With child angle 90 and offset (10, 0) and
    // parent offset (0, 5), unmirrored: (0, -10), then (0, -5), then (5, 0).
    lPOINT off =
        negate_by_mirror(back.rotate(lPOINT{child.offset_x, child.offset_y}), child.mirror);
    if (r.one_axis_mirror() && r.angle != 0.0) {
        if (r.angle == 90.0)
            r.set_angle(270.0);
        else if (r.angle == 270.0)
            r.set_angle(90.0);
        else {
            // At 180 degrees a one-axis mirror equals the other mirror without a turn: (x, y) goes
            // to (-x, y), then (x, -y).
            r.set_angle(0.0);
            r.mirror = swapped_mirror(r.mirror);
        }
    }
    off += lPOINT{parent.offset_x, parent.offset_y};
    off = negate_by_mirror(r.rotate(off), r.mirror);
    r.offset_x = off.x;
    r.offset_y = off.y;
    if (r.one_axis_mirror() && (r.angle == 90.0 || r.angle == 270.0))
        r.mirror = swapped_mirror(r.mirror);
    // Undoes the exchange of 90 and 270 made above. A child with mirror 1 and angle 90 has become
    // mirror 2 and angle 270 here and contributes 90; under an identity parent it ends as mirror 1
    // and angle 90 again.
    double contribution = r.angle;
    if (r.one_axis_mirror() && r.angle != 0.0) {
        if (r.angle == 90.0 || r.angle == 270.0)
            contribution = 360.0 - r.angle;
        else {
            contribution = 0.0;
            r.mirror = swapped_mirror(r.mirror);
        }
    }
    double sum = parent.angle + contribution;
    if (sum < 0)
        sum += 360.0;
    const double new_angle = std::fmod(sum, 360.0);
    uint32_t flags = r.mirror;
    if (r.one_axis_mirror() && (new_angle == 90.0 || new_angle == 270.0))
        flags = swapped_mirror(flags);
    // Mirrors on the same axis cancel: 1 with 1 gives 0, while 1 with 2 gives 3.
    r.mirror = flags ^ parent.mirror;
    r.set_angle(new_angle);
    return r;
}
