// How an APERTURE follows the current rotation or mirror selector (APERTURE's orientation members
// other than set_rotation, database/aperture_orientation.cpp): a custom aperture turned by other
// than quarter turns is simplified by the aperture recognition (simplify_custom_aperture).

#include <cmath>
#include <cstdlib>

#include "database/APERTURE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "foundation/exceptions.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "view/aperture_recognition.h"

namespace {

bool has_flag(int shape, uint8_t flag) {
    return (shape_flags(shape) & flag) != 0;
}

// 0.05 user units in database units, the tolerance of simplifying after a rotation.
int32_t rotation_simplify_tolerance() {
    return round_to_int(0.05 * g_user_unit_factor);
}

} // namespace

// Returns false when the aperture is left as it was. The branches run from special shapes to the
// general case: thermals keep their angle in their parameter block and are rebuilt, custom shapes
// have their macro turned, and what falls through to the end only has its sizes transformed. The
// selector must be set beforehand.
bool APERTURE::apply_transform(bool any_angle) {
    const ROTATION& sel = current_rotation;
    if (has_flag(shape, k_sf_no_rotation))
        return false;
    if (shape == k_shape_thermal) {
        if (!owns_block())
            return false;
        double& angle = thermal_angle(block());
        angle = sel.is_mirror ? -angle : angle + sel.requested_angle;
        return build_thermal();
    }
    if (sel.is_mirror) {
        if (shape == k_shape_custom || shape == k_shape_bullet) {
            transform_and_simplify(any_angle);
            return true;
        }
        if (rotation != 0) {
            // Shapes with codes up to k_shape_obround can express the mirror as a new angle: 30
            // degrees becomes -30 with mirror_x, otherwise 150, before normalizing. Higher codes
            // go through a custom macro.
            if (shape > k_shape_obround) {
                transform_and_simplify(any_angle);
            } else {
                set_rotation(sel.mirror_x ? normalize_half_turn_angle(-rotation)
                                          : normalize_half_turn_angle(180.0 - rotation));
            }
            return true;
        }
    } else {
        if (shape == k_shape_target) {
            // Here y is a code, not a size: the XOR swaps 2 with 3 and 4 with 5. Half turns leave
            // it alone, and fmod makes 540 or -180 count as one.
            if (std::fabs(std::fmod(sel.requested_angle, 360.0)) != 180.0 && y >= 2 && y <= 5)
                y ^= 1;
            return true;
        }
        if (shape == k_shape_custom)
            return transform_macro();
        if (shape != k_shape_bullet && has_flag(shape, k_sf_quarter_turn_symmetric) &&
            sel.quarter <= 3)
            return false;
        if (shape == k_shape_bullet || any_angle) {
            set_rotation(rotation + sel.requested_angle);
            return true;
        }
    }
    // The size vector through the transform: a quarter turn exchanges X and Y.
    dPOINT v(x, y);
    // The transform may negate a component, so the sizes are taken as absolute values: 100 by 40
    // after a quarter turn is 40 by 100. An unrotated shape that is mirrored keeps its sizes.
    current_transform_fn(&v);
    x = std::abs(round_to_int(v.x));
    y = std::abs(round_to_int(v.y));
    return true;
}

bool APERTURE::rotate(double a, bool any_angle, bool simplify) {
    if (a == 0)
        return false;
    // Must come before the selector is changed, because current_rotation is shared state that
    // apply_transform reads.
    TRANSFORM_STATE saved;
    const int q = current_rotation.set_angle_and_apply(a);
    if (q == 0)
        return false;
    // q is 4 for an angle that is no quarter turn. Thermals need no conversion because their block
    // holds any angle.
    if (q == 4 && shape != k_shape_thermal && !convert_to_custom())
        throw_error("Cannot rotate shape: %s", describe().GetString());
    const bool result = apply_transform(any_angle);
    // The result of simplifying is ignored: the aperture has already been turned, whether or not a
    // standard shape fits.
    if (result && q == 4 && simplify)
        simplify_custom_aperture(*this, rotation_simplify_tolerance(), true, any_angle ? 1 : 0);
    return result;
}

void APERTURE::mirror_custom() {
    if (shape != k_shape_custom)
        return;
    TRANSFORM_STATE saved;
    current_rotation.set_mirror_and_apply(true);
    transform_macro();
}

// The order matters: turning by 30 degrees and then mirroring equals mirroring first and then
// turning by -30.
void APERTURE::rotate_and_mirror(double degrees, bool mirror, bool any_angle) {
    if (degrees != 0)
        rotate(degrees, any_angle, true);
    if (mirror)
        mirror_custom();
}

APERTURE APERTURE::simplified_copy(const APERTURE& source, int32_t tolerance) {
    APERTURE copy(source);
    simplify_custom_aperture(copy, tolerance, true, 0);
    return copy;
}

void APERTURE::transform_and_simplify(bool any_angle) {
    if (!convert_to_custom())
        return;
    transform_macro();
    // The tolerance is a fixed 10 database units, unlike the unit-dependent one in rotate.
    simplify_custom_aperture(*this, 10, true, any_angle ? 1 : 0);
}
