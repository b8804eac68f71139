// The plain coordinate types' arithmetic that needs nothing above this layer (the rest, which
// uses the geometry's predicates, is geometry/geometry_types.cpp).
#include "foundation/geometry_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

using geometry_types_detail::wrap;

double vector_length_xy(double dx, double dy) {
    if (dx == 0)
        return std::fabs(dy);
    if (dy == 0)
        return std::fabs(dx);
    return std::sqrt(dx * dx + dy * dy);
}

bool lPOINT::is_near(const lPOINT& o, int32_t tol) const {
    return std::max(std::llabs(int64_t(x) - o.x), std::llabs(int64_t(y) - o.y)) <= tol;
}

double lPOINT::angle_to(const lPOINT& o) const {
    return std::atan2(double(o.y) - y, double(o.x) - x);
}

void lPOINT::scale(const dPOINT& f) {
    x = round_to_int(x * f.x);
    y = round_to_int(y * f.y);
}

void lPOINT::unscale(const dPOINT& f) {
    x = round_to_int(x / f.x);
    y = round_to_int(y / f.y);
}

void lPOINT::set_length(double len) {
    const double l = vector_length_f(*this);
    if (l == 0)
        return;
    const double f = len / l;
    x = round_to_int(x * f);
    y = round_to_int(y * f);
}

void lPOINT::snap_to_grid(int32_t gx, int32_t gy) {
    if (gx != 0)
        x = wrap(int64_t(round_to_int(double(x) / gx)) * gx);
    if (gy != 0)
        y = wrap(int64_t(round_to_int(double(y) / gy)) * gy);
}

void lPOINT::rotate(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = round_to_int(nx);
    y = round_to_int(ny);
}

lPOINT dPOINT::to_lpoint() const {
    // Also refuses values beyond the 32-bit range, which would otherwise wrap into garbage.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 2147483647.0 ||
        std::fabs(y) >= 2147483647.0)
        return lPOINT::invalid();
    return round();
}

void dPOINT::set_length(double len) {
    const double l = length();
    if (l == 0)
        return;
    x *= len / l;
    y *= len / l;
}

void dPOINT::rotate(double a) {
    if (a == 0)
        return;
    const double c = std::cos(a), s = std::sin(a);
    *this = {x * c - y * s, x * s + y * c};
}

int compare_points(const lPOINT& a, const lPOINT& b) {
    if (a.x != b.x)
        return a.x < b.x ? -1 : 1;
    if (a.y != b.y)
        return a.y < b.y ? -1 : 1;
    return 0;
}

lPOINT mid_point(const lPOINT& a, const lPOINT& b) {
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

lPOINT half_extent(uint32_t w, uint32_t h) {
    return {int32_t((uint64_t(w) + 1) / 2), int32_t((uint64_t(h) + 1) / 2)};
}

void swap_points(lPOINT& a, lPOINT& b) {
    if (&a != &b)
        std::swap(a, b);
}

bool points_within_distance(const lPOINT& a, const lPOINT& b, double tol) {
    return tol >= vector_length_xy(double(b.x) - a.x, double(b.y) - a.y);
}

bool dpoints_within(const dPOINT& a, const dPOINT& b, double tol) {
    return tol >= std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

double vector_length_f(const lPOINT& v) {
    return vector_length_xy(v.x, v.y);
}
