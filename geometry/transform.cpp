/*
 * Holds the program's current coordinate transform as a global function pointer and runs points
 * through it in double precision before rounding. A rotation chooses a matching forward and
 * inverse function: swaps and sign changes for quarter turns, one constant factor for odd
 * multiples of 45 degrees, and the shared sine and cosine for the rest. Choosing functions and
 * installing them are separate steps. As the state is global, code that changes it for a while
 * saves it first and restores it afterwards.
 */
#include "geometry/transform.h"

#include <cmath>

namespace {

// Sine and cosine of 45 degrees; the odd multiples differ only in signs and order of x and y.
constexpr double S45 = 0.7071067811865476;

} // namespace

TRANSFORM_FN current_transform_fn = identity_transform;
ROTATION current_rotation;
SIN_COS current_sin_cos;
// Read by add_offset_to_dpoint at each call. TRANSFORM_STATE does not save it, so whoever changes
// it looks after the old value.
lPOINT transform_offset;

void identity_transform(dPOINT*) {}
void rotate_dpoint_90(dPOINT* p) {
    p->rotate_90();
}
void negate_dpoint(dPOINT* p) {
    p->negate();
}
void rotate_dpoint_270(dPOINT* p) {
    p->rotate_270();
}
// (10, 0) becomes about (7.07, 7.07).
void rotate_dpoint_45(dPOINT* p) {
    *p = {(p->x - p->y) * S45, (p->x + p->y) * S45};
}
void rotate_dpoint_135(dPOINT* p) {
    *p = {(-p->x - p->y) * S45, (p->x - p->y) * S45};
}
void rotate_dpoint_225(dPOINT* p) {
    *p = {(p->y - p->x) * S45, (-p->x - p->y) * S45};
}
void rotate_dpoint_315(dPOINT* p) {
    *p = {(p->x + p->y) * S45, (p->y - p->x) * S45};
}
// Reads current_sin_cos when called, not when installed, so a later change of that global also
// changes a transform already in use.
void sin_cos_rotate_fn(dPOINT* p) {
    *p = current_sin_cos.rotate(*p);
}
void sin_cos_unrotate_fn(dPOINT* p) {
    *p = current_sin_cos.rotate_back(*p);
}
void mirror_dpoint_x(dPOINT* p) {
    p->x = -p->x;
}
void mirror_dpoint_y(dPOINT* p) {
    p->y = -p->y;
}
void add_offset_to_dpoint(dPOINT* p) {
    p->x += transform_offset.x;
    p->y += transform_offset.y;
}

// Yields (-y, x): (3, 1) becomes (-1, 3).
lPOINT rotate_lpoint_90(const lPOINT& p) {
    return lPOINT(0, p.x) - lPOINT(p.y, 0);
}
lPOINT rotate_lpoint_180(const lPOINT& p) {
    return -p;
}
lPOINT rotate_lpoint_270(const lPOINT& p) {
    return lPOINT(p.y, 0) - lPOINT(0, p.x);
}

void rotate_lpoint_quarters(lPOINT& p, int q) {
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3, a turn by 270 degrees.
    switch (((q % 4) + 4) % 4) {
    case 1:
        p = rotate_lpoint_90(p);
        break;
    case 2:
        p = rotate_lpoint_180(p);
        break;
    case 3:
        p = rotate_lpoint_270(p);
        break;
    default:
        break;
    }
}

// Null becomes the identity, so callers of the pointer need no null test.
void set_transform_function(TRANSFORM_FN fn) {
    current_transform_fn = fn ? fn : identity_transform;
}

// Compares the function alone: any other function counts as a transform, even if it happens to
// leave points in place.
bool is_identity_transform() {
    return current_transform_fn == identity_transform;
}

// The range tests are negated comparisons so that NaN, which fails every comparison, also ends as
// the invalid point.
void lPOINT::transform() {
    dPOINT d(*this);
    current_transform_fn(&d);
    // Saturate rather than wrap: a coordinate that left the 32-bit range (or is not finite)
    // becomes the invalid point, so an invalid point stays invalid under large transforms.
    if (!(std::fabs(d.x) < 2147483647.0) || !(std::fabs(d.y) < 2147483647.0)) {
        *this = invalid();
        return;
    }
    *this = d.round();
}

// Maps the vector (len, 0) and measures the result. This gives a length only under transforms that
// keep the origin fixed; an offset would be counted in.
uint32_t transformed_length(uint32_t len) {
    dPOINT d(double(len), 0.0);
    current_transform_fn(&d);
    return round_length(d.length());
}

void lPOINT::apply_rotation() {
    dPOINT d(*this);
    d.apply_rotation();
    *this = d.round();
}

void lPOINT::apply_inverse_rotation() {
    dPOINT d(*this);
    d.apply_inverse_rotation();
    *this = d.round();
}

// Follows current_rotation, which may differ from the installed transform. A rotation without a
// function leaves the point alone.
void dPOINT::apply_rotation() {
    if (current_rotation.forward)
        current_rotation.forward(this);
}

void dPOINT::apply_inverse_rotation() {
    if (current_rotation.inverse)
        current_rotation.inverse(this);
}

// Fills in this record and current_sin_cos but installs nothing. Returns 0 to 3 for quarter turns
// and 4 for every other angle.
int ROTATION::set_angle(double a) {
    is_mirror = 0;
    mirror_x = 0;
    requested_angle = a;
    // Truncation of huge or non-finite angles would be undefined; they mean no rotation.
    const double t = std::isfinite(a) ? std::fmod(std::trunc(a), 360.0) : 0.0;
    // Whole degrees brought into 0 to 359: -90.5 is truncated to -90 and stored as 270.
    angle = int32_t(t);
    if (angle < 0)
        angle += 360;
    current_sin_cos.degrees = a;
    // Tests the angle as given, not the truncated one, so 90.5 is not taken for a quarter turn.
    if (std::isfinite(a) && std::fmod(a, 90.0) == 0) {
        quarter = angle / 90;
        switch (quarter) {
        case 1:
            forward = rotate_dpoint_90;
            inverse = rotate_dpoint_270;
            break;
        case 2:
            forward = inverse = negate_dpoint;
            break;
        case 3:
            forward = rotate_dpoint_270;
            inverse = rotate_dpoint_90;
            break;
        default:
            forward = inverse = identity_transform;
            break;
        }
        return quarter;
    }
    // 4 marks an angle that is no quarter turn; rotate_by_current_quarters then does nothing.
    quarter = 4;
    if (std::isfinite(a) && std::fmod(a, 45.0) == 0) {
        // Multiples of 90 have already returned, so the quotient is 1, 3, 5 or 7 and the default
        // case is 45 degrees. The inverse is the turn that completes 360: 135 pairs with 225.
        switch (angle / 45) {
        case 3:
            forward = rotate_dpoint_135;
            inverse = rotate_dpoint_225;
            break;
        case 5:
            forward = rotate_dpoint_225;
            inverse = rotate_dpoint_135;
            break;
        case 7:
            forward = rotate_dpoint_315;
            inverse = rotate_dpoint_45;
            break;
        default:
            forward = rotate_dpoint_45;
            inverse = rotate_dpoint_315;
            break;
        }
        return quarter;
    }
    forward = sin_cos_rotate_fn;
    inverse = sin_cos_unrotate_fn;
    current_sin_cos.set_degrees(a);
    return quarter;
}

int ROTATION::set_angle_and_apply(double degrees) {
    const int q = set_angle(degrees);
    set_transform_function(forward);
    return q;
}

void ROTATION::set_mirror(bool negate_x) {
    angle = negate_x ? -180 : 0;
    quarter = 2;
    is_mirror = 1;
    mirror_x = negate_x ? 1 : 0;
    // A mirror undoes itself, so one function serves both ways.
    forward = inverse = negate_x ? mirror_dpoint_x : mirror_dpoint_y;
}

void ROTATION::set_mirror_and_apply(bool negate_x) {
    set_mirror(negate_x);
    set_transform_function(forward);
}

// Turns the x axis onto the direction (dx, dy) and returns the rounded length of that vector. Axis
// and diagonal directions get the exact functions.
uint32_t ROTATION::set_direction_and_apply(int32_t dx, int32_t dy) {
    is_mirror = 0;
    mirror_x = 0;
    // Held as doubles so that the absolute value of the lowest 32-bit integer does not overflow.
    const double fx = dx, fy = dy;
    const double len = vector_length_xy(fx, fy);
    // Also catches the zero vector, which becomes the identity; the divisions by len further down
    // are therefore never by zero.
    if (dy == 0) {
        forward = inverse = dx < 0 ? negate_dpoint : identity_transform;
        current_sin_cos.set_degrees(dx < 0 ? 180 : 0);
    } else if (dx == 0) {
        forward = dy < 0 ? rotate_dpoint_270 : rotate_dpoint_90;
        inverse = dy < 0 ? rotate_dpoint_90 : rotate_dpoint_270;
        current_sin_cos.set_degrees(dy < 0 ? 270 : 90);
    } else if (std::fabs(fx) != std::fabs(fy)) {
        forward = sin_cos_rotate_fn;
        inverse = sin_cos_unrotate_fn;
        current_sin_cos.radians = std::atan2(fy, fx);
        current_sin_cos.degrees = current_sin_cos.radians / DEG_TO_RAD;
        // Taken straight from the sides, without a detour through the angle: (3, 4) has length 5,
        // sine 0.8 and cosine 0.6.
        current_sin_cos.sin = fy / len;
        current_sin_cos.cos = fx / len;
    } else if (dx > 0) {
        forward = dy > 0 ? rotate_dpoint_45 : rotate_dpoint_315;
        inverse = dy > 0 ? rotate_dpoint_315 : rotate_dpoint_45;
        current_sin_cos.set_degrees(dy > 0 ? 45 : 315);
    } else {
        forward = dy > 0 ? rotate_dpoint_135 : rotate_dpoint_225;
        inverse = dy > 0 ? rotate_dpoint_225 : rotate_dpoint_135;
        current_sin_cos.set_degrees(dy > 0 ? 135 : 225);
    }
    set_transform_function(forward);
    return round_length(len);
}

// For angles off the 45-degree steps the inverse reads current_sin_cos, which must still hold this
// rotation's values.
void ROTATION::apply_inverse() const {
    set_transform_function(inverse);
}

void rotate_by_current_quarters(dPOINT& p, bool inverse) {
    int q = current_rotation.quarter;
    // Turns by 90 and 270 degrees are each other's inverse; a half turn and no turn are their own.
    if (inverse && (q == 1 || q == 3))
        q = 4 - q;
    switch (q) {
    case 1:
        p.rotate_90();
        break;
    case 2:
        p.negate();
        break;
    case 3:
        p.rotate_270();
        break;
    default:
        break;
    }
}

// Restores only while armed, so an explicit restore() is not repeated at the end of the scope,
// where it would undo a transform set in between.
TRANSFORM_STATE::~TRANSFORM_STATE() {
    if (armed_)
        restore();
}

void TRANSFORM_STATE::save() {
    fn_ = current_transform_fn;
    sin_cos_ = current_sin_cos;
    rotation_ = current_rotation;
    armed_ = true;
}

void TRANSFORM_STATE::save_and_set(TRANSFORM_FN fn) {
    // The old state has to be taken before the new function replaces it.
    save();
    set_transform_function(fn);
}

// The three globals go back together: a restored sine and cosine function would turn by the wrong
// angle if current_sin_cos kept its newer values.
void TRANSFORM_STATE::restore() {
    set_transform_function(fn_);
    current_sin_cos = sin_cos_;
    current_rotation = rotation_;
    armed_ = false;
}
