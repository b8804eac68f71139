/*
 * Implements the arithmetic of the integer arc record: classifying points by quadrant, deriving
 * the quadrant byte and radius from the ends, and measuring, splitting, resizing and moving arcs.
 * Most methods expect start and end relative to the centre; those that move whole points switch to
 * absolute form and back. Radius and quadrant byte are stored copies of what the ends imply, so
 * code that changes the ends has to refresh them through fit_radius and update_quadrants before
 * the box, sweep or splitting methods are used.
 */
#include "geometry/lARC.h"

#include "geometry/orientation.h"
#include "geometry/transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// atan2 direction in [0, 2 pi).
double direction_0_2pi(const lPOINT& v) {
    double a = std::atan2(double(v.y), double(v.x));
    if (a < 0)
        a += TWO_PI;
    return a;
}

int32_t rounded_length(const lPOINT& v) {
    return int32_t(vector_length(v));
}

} // namespace

// A point on an axis belongs to the quadrant a clockwise arc enters from there: (1,0) gives 1 and
// (0,1) gives 0. quadrant_end gives the quadrant just left instead, 0 and 3 for the same points,
// so an arc ending on an axis does not count as having crossed it.
int lPOINT::quadrant() const {
    if (x > 0)
        return y > 0 ? 0 : 1;
    if (x == 0)
        return y > 0 ? 0 : 2;
    return y < 0 ? 2 : 3;
}

int lPOINT::quadrant_end() const {
    if (x > 0)
        return y >= 0 ? 0 : 1;
    if (x == 0)
        return y > 0 ? 3 : 1;
    return y <= 0 ? 2 : 3;
}

int nibble_bit_count(uint32_t v) {
    return std::popcount(v & 15u);
}

bool signs_compatible(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto opposite = [](int32_t a, int32_t b) { return (a > 0 && b < 0) || (a < 0 && b > 0); };
    return !opposite(x1, x2) && !opposite(y1, y2);
}

uint32_t pseudo_angle(int32_t dx, int32_t dy) {
    if (dy == 0)
        return dx < 0 ? 0x80000000u : 0u;
    if (dx == 0)
        return dy < 0 ? 0xC0000000u : 0x40000000u;
    // Widened before taking the absolute value, because INT32_MIN has no positive int32_t
    // counterpart.
    const uint64_t ax = uint64_t(std::llabs(int64_t(dx))), ay = uint64_t(std::llabs(int64_t(dy)));
    const uint64_t s = ax + ay;
    // ay * 2^32 < 2^63 since ay <= 2^31; the quotient is below 2^32.
    uint32_t a = uint32_t(((ay << 32) + s / 2) / s) >> 2;
    // The first-quadrant value is mirrored into the others: (1,1) gives 0x20000000, (-1,1) gives
    // 0x60000000, and (1,-1) wraps round to 0xE0000000.
    if (dx < 0)
        a = 0x80000000u - a;
    if (dy < 0)
        a = 0u - a;
    return a;
}

int pseudo_angle_cos_sign(uint32_t a) {
    if (a < 0x40000000u || a > 0xC0000000u)
        return 1;
    if (a == 0x40000000u || a == 0xC0000000u)
        return 0;
    return -1;
}

// The sign is that of the stored angle. A direction too flat for its resolution, such as
// (INT32_MAX, 1), has angle 0 and so sign 0.
int pseudo_angle_sin_sign(uint32_t a) {
    if (a == 0 || a == 0x80000000u)
        return 0;
    return a < 0x80000000u ? 1 : -1;
}

lARC lARC::make_circle(const lPOINT& c, int32_t r) {
    lARC a;
    // Negating through unsigned avoids overflow for INT32_MIN, which stays negative; bounding_box
    // tests for a negative radius.
    const int32_t ar = r < 0 ? int32_t(0u - uint32_t(r)) : r;
    a.start = a.end = {ar, 0};
    a.centre = c;
    a.radius = ar;
    a.quadrants = ARC_FULL_CIRCLE;
    return a;
}

// Must be paired with to_relative: a second call would add the centre twice, and the other methods
// would misread absolute ends.
void lARC::to_absolute() {
    start += centre;
    end += centre;
}

void lARC::to_relative() {
    start -= centre;
    end -= centre;
}

lPOINT lARC::axis_point(int q) const {
    switch (q & 3) {
    case 0:
        return {radius, 0};
    case 1:
        return {0, -radius};
    case 2:
        return {-radius, 0};
    default:
        return {0, radius};
    }
}

// Radius and quadrant byte are not compared, so the counter-clockwise source mark makes no
// difference.
bool lARC::same_as(const lARC& o) const {
    return centre == o.centre && start == o.start && end == o.end;
}

int compare_arcs(const lARC& a, const lARC& b) {
    // The mask leaves out ARC_FROM_CCW, so arcs that differ only in source direction compare
    // equal.
    const int qa = a.quadrants & 31, qb = b.quadrants & 31;
    if (qa != qb)
        return qa < qb ? -1 : 1;
    if (const int c = compare_points(a.centre, b.centre))
        return c;
    return compare_undirected({a.start, a.end}, {b.start, b.end});
}

// Rewrites the whole byte, so ARC_FROM_CCW and the full-circle mark are lost; complete adds the
// source mark after this has run.
void lARC::update_quadrants() {
    const int qs = start.quadrant(), qe = end.quadrant_end();
    quadrants = 0;
    if (qs != qe) {
        int steps = 0;
        // Walks clockwise, marking each quadrant left behind. From (0,5) to (0,-5) it goes from 0
        // to 1 and sets only bit 0.
        for (int q = qs; q != qe; q = (q + 1) & 3, ++steps)
            quadrants |= uint8_t(1u << q);
        // Three steps with a zero cross product mean both ends point along the same axis
        // direction: an empty arc, not one that went round.
        if (steps >= 3 && cross_sign(start, end) == 0)
            quadrants = 0;
    } else if (cross_sign(start, end) > 0) {
        // Both ends share a quadrant but the end lies counter-clockwise of the start, as from
        // (4,3) to (3,4), so the arc leaves all four quadrants on its way round.
        quadrants = 15;
    }
}

lRECT lARC::bounding_box() const {
    const int q = quadrants & 15;
    lRECT box;
    // A radius that is no length (an arc that was never completed, or a corrupt one) has no
    // box; negating it could overflow.
    if (radius < 0)
        return box;
    if (q == 15) {
        box = {-radius, -radius, radius, radius};
    } else {
        // The chord's box grows by the axis points the arc passes. With radius 5, (-3,4) to (3,4)
        // has only bit 3 set, which adds (0,5) and raises the top from 4 to 5. A stale quadrant
        // byte gives a wrong box.
        box = lRECT(END_PTS(start, end));
        for (int k = 0; k < 4; ++k)
            if (q & (1 << k))
                box.include_point(axis_point(k));
    }
    return box.offset_by(centre);
}

// A sign test per axis, not a sweep test. Zero agrees with either sign; where start and end have
// opposite signs on an axis, only a zero coordinate passes.
bool lARC::point_in_end_quadrants(int32_t x, int32_t y) const {
    const lPOINT v = lPOINT(x, y) - centre;
    auto agrees = [](int32_t p, int32_t s, int32_t e) {
        auto sg = [](int32_t w) { return (w > 0) - (w < 0); };
        if (p == 0)
            return true;
        return (s == 0 || sg(p) == sg(s)) && (e == 0 || sg(p) == sg(e));
    };
    return agrees(v.x, start.x, end.x) && agrees(v.y, start.y, end.y);
}

double lARC::sweep_angle() const {
    if (is_full_circle())
        return TWO_PI;
    const double as = direction_0_2pi(start), ae = direction_0_2pi(end);
    // Clockwise travel lowers the angle, hence start minus end: from 90 to 0 degrees gives pi / 2.
    // Ends in equal directions give 0, since only the quadrant byte marks a full circle.
    double s = as - ae;
    if (ae > as)
        s += TWO_PI;
    return s >= TWO_PI ? 0 : s;
}

bool lARC::is_major() const {
    return is_full_circle() || cross_sign(start, end) > 0;
}

int lARC::compare_radius(int32_t x, int32_t y) const {
    const int64_t d = int64_t(lPOINT(x, y).distance_rounded(centre)) - radius;
    return (d > 0) - (d < 0);
}

double lARC::height() const {
    // The :: is needed because the member mid_point would hide the free function. d is the
    // centre's distance from the chord: radius 5 with ends (-3,4) and (3,4) gives height 1, the
    // reverse arc 9.
    const double d = vector_length_f(::mid_point(start, end));
    if (is_full_circle() || cross_sign(start, end) >= 1)
        return radius + d;
    return radius - d;
}

bool lARC::ends_at_different_radii() const {
    return vector_length(start) != vector_length(end);
}

// The longer end sets the radius, but the returned value is the start's length, which may be
// smaller.
int32_t lARC::fit_radius() {
    const int32_t rs = rounded_length(start);
    radius = std::max(rs, rounded_length(end));
    return rs;
}

int32_t lARC::max_end_radius() const {
    return std::max(rounded_length(start), rounded_length(end));
}

int32_t lARC::radius_mismatch() const {
    return int32_t(std::llabs(int64_t(rounded_length(start)) - rounded_length(end)));
}

void lARC::set_radius(int32_t r) {
    set_vector_length(start, uint32_t(r), false);
    set_vector_length(end, uint32_t(r), false);
    // Read back from the ends, since rounding them to integers can leave a length other than r.
    radius = max_end_radius();
}

bool lARC::same_radius(const lARC& o) const {
    const int64_t r1 = radius, r2 = o.radius;
    if (std::llabs(r1 - r2) > 1)
        return false;
    const int b1 = ends_at_different_radii() ? 1 : 0, b2 = o.ends_at_different_radii() ? 1 : 0;
    // An uneven arc stores its longer end, so one is taken off: radius 101 with uneven ends
    // matches an even 100, while two even arcs of 100 and 101 differ.
    return r1 - b1 == r2 - b2;
}

bool lARC::extend(double d) {
    // d is a length along the arc, shared by both ends: at radius 100, d = 10 turns each end
    // outward by 0.05 rad. A negative d shortens, and one that uses up the sweep returns false
    // with the arc unchanged. The radius must not be zero.
    const double dt = d / radius;
    const double s = sweep_angle() + dt;
    if (s <= 0)
        return false;
    if (s < TWO_PI) {
        const double as = std::atan2(double(start.y), double(start.x)) + dt / 2;
        const double ae = std::atan2(double(end.y), double(end.x)) - dt / 2;
        const lPOINT ns(round_to_int(radius * std::cos(as)), round_to_int(radius * std::sin(as)));
        const lPOINT ne(round_to_int(radius * std::cos(ae)), round_to_int(radius * std::sin(ae)));
        if (ns != ne) {
            start = ns;
            end = ne;
            update_quadrants();
            return true;
        }
    }
    *this = make_circle(centre, radius);
    return true;
}

dPOINT lARC::point_at(double t) const {
    const double as = std::atan2(double(start.y), double(start.x));
    double sweep = std::atan2(double(end.y), double(end.x)) - as;
    // Clockwise sweeps are negative; equal directions give a whole turn, which is what a full
    // circle needs.
    if (sweep >= 0)
        sweep -= TWO_PI;
    // Each half uses its own end's length, so t = 0 and t = 1 land on the stored ends even when
    // their radii differ.
    const double r = t < 0.5 ? vector_length_f(start) : vector_length_f(end);
    const double a = as + sweep * t;
    return {r * std::cos(a), r * std::sin(a)};
}

dPOINT lARC::point_at_abs(double t) const {
    return point_at(t) + dPOINT(centre);
}

lPOINT lARC::mid_point() const {
    if (is_full_circle())
        return centre - start;
    // With no quadrant left behind the sweep is below a quarter turn, so the chord's midpoint
    // already points at the arc's middle and needs only stretching to the radius.
    if ((quadrants & 15) == 0) {
        dPOINT m((double(start.x) + end.x) / 2, (double(start.y) + end.y) / 2);
        m.set_length(radius);
        return m.round() + centre;
    }
    const double as = std::atan2(double(start.y), double(start.x));
    double sweep = std::atan2(double(end.y), double(end.x)) - as;
    if (sweep >= 0)
        sweep -= TWO_PI;
    const double r = vector_length_f(end), a = as + sweep / 2;
    return dPOINT(centre.x + r * std::cos(a), centre.y + r * std::sin(a)).round();
}

int lARC::axis_points(lPOINT* out, bool with_ends) const {
    int n = 0;
    const bool write_ends = with_ends || !is_full_circle();
    int q = 0;
    int allowed = 15;
    if (write_ends) {
        out[n++] = start;
        q = start.quadrant();
        allowed = quadrants & 15;
    }
    // Starts in the start's quadrant and stops at the first one the arc does not leave. A radius 5
    // circle from make_circle gives (5,0), (0,-5), (-5,0), (0,5), (5,0); the closing end repeats
    // the last axis point and is dropped below.
    for (int i = 0; i < 4 && (allowed & (1 << q)); ++i, q = (q + 1) & 3) {
        const lPOINT p = axis_point(q);
        if (n == 0 || out[n - 1] != p)
            out[n++] = p;
    }
    if (write_ends)
        out[n++] = end;
    if (n >= 2 && out[n - 1] == out[n - 2])
        --n;
    if (!write_ends && n >= 2 && out[n - 1] == out[0])
        --n;
    return n;
}

std::pair<const lPOINT*, const lPOINT*> lARC::split_points() const {
    // Start, four axis points, end and the terminator.
    static lPOINT scratch[8];
    const int n = axis_points(scratch, true);
    scratch[n] = lPOINT::invalid();
    return {scratch, scratch + n};
}

void lARC::split_at_quadrants(std::list<lARC>& out) const {
    lPOINT pts[8];
    int n = axis_points(pts, true);
    if (n < 3) {
        out.push_back(*this);
        return;
    }
    if (is_full_circle() && pts[n - 1] != pts[0])
        pts[n++] = pts[0];
    for (int i = 0; i + 1 < n; ++i) {
        lARC piece = *this;
        piece.start = pts[i];
        piece.end = pts[i + 1];
        // A piece between neighbouring split points leaves no quadrant, even when it ends on an
        // axis, so 0 is its correct byte; this also drops the source mark.
        piece.quadrants = 0;
        out.push_back(piece);
    }
}

void lARC::scale(double f) {
    centre = scale_point(centre, f);
    start = scale_point(start, f);
    end = scale_point(end, f);
    // Taken from the rounded ends instead of multiplying the old radius, so the two stay in
    // agreement.
    fit_radius();
}

void lARC::rotate_quarters(int q) {
    if (q == 0)
        return;
    to_absolute();
    rotate_lpoint_quarters(start, q);
    rotate_lpoint_quarters(end, q);
    rotate_lpoint_quarters(centre, q);
    to_relative();
    update_quadrants();
    fit_radius();
}

void lARC::transform() {
    // The three points pass through the transform as absolute positions; a shift applied to
    // relative ends would be counted again when the centre is added.
    to_absolute();
    start.transform();
    end.transform();
    centre.transform();
    to_relative();
}
