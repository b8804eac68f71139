/*
 * Builds, combines and applies plane affine maps held as a 2x2 matrix with a translation, and
 * carries a scale value along with them. The factories start from the default identity and fill in
 * what differs, compose multiplies two maps into one, and the integer apply functions work in
 * reals and round just the final coordinates. The stack nests placements by composing an inner map
 * in front of the current one and keeping the outer value for the matching pop.
 */
#include "geometry/TWO_D_TRANSFORMATION.h"

#include "foundation/exceptions.h"

#include <cmath>
#include <stdexcept>

namespace {

// Multiples of 90 come from tables because std::cos of a quarter turn is about 6e-17, not 0. The
// magnitude picks the entry and the sign affects the sine alone: -450 gives 450 / 90 = 5, then 5
// mod 4 = 1, so c = 0 and s = -1.
void quarter_exact_cos_sin(double degrees, double& c, double& s) {
    if (std::isfinite(degrees) && std::fmod(degrees, 90.0) == 0) {
        const int k = int(std::fmod(std::trunc(std::fabs(degrees)) / 90.0, 4.0));
        static constexpr double cos_k[4] = {1, 0, -1, 0};
        static constexpr double sin_k[4] = {0, 1, 0, -1};
        c = cos_k[k];
        s = degrees < 0 ? -sin_k[k] : sin_k[k];
        return;
    }
    const double a = degrees * 3.141592653589793 / 180.0;
    c = std::cos(a);
    s = std::sin(a);
}

// The scale of a product R of two transformations with scales a and b.
double composed_scale(const TWO_D_TRANSFORMATION& r, double a, double b) {
    if (a != 0 && b != 0)
        return a * b;
    // With a factor's scale unknown, the product may still scale evenly: scaling(2, 3) followed by
    // scaling(3, 2) has 6 on both diagonal places and gets scale 6.
    if (std::fabs(r.m00) == std::fabs(r.m11) && std::fabs(r.m01) == std::fabs(r.m10))
        return std::sqrt(r.m00 * r.m00 + r.m01 * r.m01);
    return 0;
}

} // namespace

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::translation(double x, double y) {
    TWO_D_TRANSFORMATION t;
    t.tx = x;
    t.ty = y;
    return t;
}

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::mirror(bool negate_x) {
    TWO_D_TRANSFORMATION t;
    (negate_x ? t.m00 : t.m11) = -1;
    return t;
}

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::rotation(double degrees) {
    return rotation_about(degrees, 0, 0);
}

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::rotation_about(double degrees, double cx, double cy) {
    double c, s;
    quarter_exact_cos_sin(degrees, c, s);
    TWO_D_TRANSFORMATION t;
    t.m00 = c;
    t.m01 = -s;
    t.m10 = s;
    t.m11 = c;
    // This translation keeps (cx, cy) fixed. A quarter turn about (10, 0) gives tx = 10 and ty =
    // -10, which maps (10, 0) to itself.
    t.tx = (1 - c) * cx + s * cy;
    t.ty = (1 - c) * cy - s * cx;
    return t;
}

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::scaling(double sx, double sy) {
    TWO_D_TRANSFORMATION t;
    t.m00 = sx;
    t.m11 = sy;
    t.scale = sx == sy ? sx : 0;
    return t;
}

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::compose(const TWO_D_TRANSFORMATION& u) const {
    const TWO_D_TRANSFORMATION& t = *this;
    TWO_D_TRANSFORMATION r;
    // The matrix product is u times t, since t acts on the point first; its translation therefore
    // passes through u's matrix before u's own is added.
    r.m00 = u.m00 * t.m00 + u.m01 * t.m10;
    r.m01 = u.m00 * t.m01 + u.m01 * t.m11;
    r.tx = u.m00 * t.tx + u.m01 * t.ty + u.tx;
    r.m10 = u.m10 * t.m00 + u.m11 * t.m10;
    r.m11 = u.m10 * t.m01 + u.m11 * t.m11;
    r.ty = u.m10 * t.tx + u.m11 * t.ty + u.ty;
    r.scale = composed_scale(r, t.scale, u.scale);
    return r;
}

lPOINT TWO_D_TRANSFORMATION::apply(const lPOINT& p) const {
    return {round_to_int(m00 * p.x + m01 * p.y + tx), round_to_int(m10 * p.x + m11 * p.y + ty)};
}

void TWO_D_TRANSFORMATION::apply_xy(int32_t& x, int32_t& y) const {
    const lPOINT p = apply({x, y});
    x = p.x;
    y = p.y;
}

void TWO_D_TRANSFORMATION::apply_dxy(double& x, double& y) const {
    // The new x waits in nx because the y formula still needs the old one.
    const double nx = m00 * x + m01 * y + tx;
    y = m10 * x + m11 * y + ty;
    x = nx;
}

void TWO_D_TRANSFORMATION::apply_end_pts(END_PTS& s) const {
    s.p1 = apply(s.p1);
    s.p2 = apply(s.p2);
}

lPOINT TWO_D_TRANSFORMATION::apply_linear(const lPOINT& v) const {
    return {round_to_int(m00 * v.x + m01 * v.y), round_to_int(m10 * v.x + m11 * v.y)};
}

void TWO_D_TRANSFORMATION::apply_inverse_xy(int32_t& x, int32_t& y) const {
    const double det = determinant();
    if (det == 0 || !std::isfinite(det))
        throw_error("The transformation cannot be inverted: it collapses the plane onto a line "
                    "or a point");
    // Both inputs are copied because x is overwritten before y is computed.
    const double fx = x, fy = y;
    x = round_to_int((m11 * fx - m01 * fy + m01 * ty - m11 * tx) / det);
    y = round_to_int((m00 * fy - m10 * fx + m10 * tx - m00 * ty) / det);
}

TWO_D_TRANSFORMATION TWO_D_TRANSFORMATION::inverse() const {
    const double det = determinant();
    if (det == 0 || !std::isfinite(det))
        throw_error("The transformation cannot be inverted: it collapses the plane onto a line "
                    "or a point");
    TWO_D_TRANSFORMATION r;
    r.m00 = m11 / det;
    r.m01 = -m01 / det;
    r.m10 = -m10 / det;
    r.m11 = m00 / det;
    // The inverse translation is the old one sent through the inverse matrix and negated.
    r.tx = (m01 * ty - m11 * tx) / det;
    r.ty = (m10 * tx - m00 * ty) / det;
    r.scale = scale != 0 ? 1 / scale : 0;
    return r;
}

lPOINT TWO_D_TRANSFORMATION::offset() const {
    return {round_to_int(tx), round_to_int(ty)};
}

double TWO_D_TRANSFORMATION::scale_factor() const {
    if (scale != 0)
        return scale;
    // Without a known scale, the mean length of the two matrix columns stands in: scaling(2, 4)
    // gives 3.
    return (std::sqrt(m00 * m00 + m10 * m10) + std::sqrt(m01 * m01 + m11 * m11)) / 2;
}

bool TWO_D_TRANSFORMATION::decompose(double& angle, bool& mirrored, double& scale_out) const {
    angle = std::atan2(m10, m00) * 180.0 / 3.141592653589793;
    mirrored = m01 * m10 > m11 * m00;
    // A mirrored matrix is read as negating x first and rotating afterwards, so the half turn that
    // the negation puts into atan2 is taken out: mirror(true) gives 180 + 180, reduced to 0.
    if (mirrored)
        angle = std::fmod(angle + 180, 360);
    scale_out = scale_factor();
    return scale_out != 0;
}

bool TWO_D_TRANSFORMATION::swaps_axes() const {
    double angle, s;
    bool mirrored;
    decompose(angle, mirrored, s);
    if (std::fmod(angle, 90.0) != 0)
        return false;
    // A turn of 270 degrees arrives as -90 and leaves remainder -1, hence the comparison with 0
    // and not with 1.
    return (int(std::trunc(angle)) / 90) % 2 != 0;
}

void TRANSFORMATION_STACK::push(const TWO_D_TRANSFORMATION& inner) {
    saved_.push_front(current_);
    // The inner transformation maps first, then everything outside it.
    current_ = inner.compose(current_);
}

void TRANSFORMATION_STACK::pop() {
    if (saved_.empty())
        throw std::invalid_argument("Transformation stack is empty");
    // Copying the saved value back needs no inverse, so even a singular inner map can be popped. A
    // set_current made since the matching push is lost.
    current_ = saved_.front();
    saved_.pop_front();
}
