#include "geometry/edge_intersection.h"

#include "foundation/round_to_int.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

double end_snap_tolerance = 0.49;

namespace {

using wide = __int128;
using real = long double;

constexpr double INF = std::numeric_limits<double>::infinity();

// The integer v as a long double, rounded as the conversion rounds: from 64 bits, where v fits
// there, by one instruction and exactly (the long double holds 64 bits); the conversion from
// 128 bits is a library call.
inline real to_real(wide v) {
    const int64_t narrow = int64_t(v);
    return narrow == v ? real(narrow) : real(v);
}

dPOINT none_point() {
    return {INF, 0};
}
bool is_none(const dPOINT& p) {
    return p.x == INF;
}
dPOINT to_d(const lPOINT& p) {
    return dPOINT(p);
}
double cheb(const dPOINT& a, const dPOINT& b) {
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}
double cheb(const dPOINT& a, const lPOINT& b) {
    return cheb(a, to_d(b));
}
int64_t cheb(const lPOINT& a, const lPOINT& b) {
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}
// dPOINT::to_lpoint, in place (the answers round a point or two each, and the call was most of
// the cost; so was a call of this).
[[gnu::always_inline]] inline lPOINT rounded(const dPOINT& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) >= 2147483647.0 ||
        std::fabs(p.y) >= 2147483647.0)
        return lPOINT::invalid();
    return p.round();
}

// The answer under construction: up to two points.
struct ANSWER {
    dPOINT p[2] = {none_point(), none_point()};
    int n = 0;

    void add(const dPOINT& q) {
        if (n < 2)
            p[n++] = q;
    }
    void add(const lPOINT& q) { add(to_d(q)); }
    dEND_PTS result() const { return {p[0], p[1]}; }
};

dEND_PTS one(const dPOINT& q) {
    return {q, none_point()};
}
dEND_PTS one(const lPOINT& q) {
    return one(to_d(q));
}
dEND_PTS two(const lPOINT& a, const lPOINT& b) {
    return {to_d(a), to_d(b)};
}

// ne.offer(p, deviation), asked only where the deviation lies within the tolerance (ne's, given:
// the offer takes nothing else): most ends lie far off the other edge, and the offer is a call.
inline void offer(NEAR_ENDS& ne, const lPOINT& p, double deviation, double tolerance) {
    if (deviation <= tolerance)
        ne.offer(p, deviation);
}

// The near ends of a fresh record (intersect_edges_real's, reset: no candidates, their
// deviations 2, NEAR_ENDS' state) with the tolerance given, the one field they differ in.
inline NEAR_ENDS& fresh_near_ends(EDGE_MEETING& rec, double tolerance) {
    rec.near.tolerance = tolerance;
    return rec.near;
}

bool is_end_of(const lPOINT& p, const END_PTS& s) {
    return p == s.p1 || p == s.p2;
}

// end_to_segment's tests in the integer type T: the ends' dot products (p between the
// perpendiculars through s's ends) and the cross product, whose size over s's length is p's
// distance from s's line (exactly 0 on it); 64 bits where every
// difference lies within 31 bits (a sum of two products then fits), 128 otherwise.
template <class T>
double end_to_segment_in(const lPOINT& p, const END_PTS& s, double beyond, T dx, T dy) {
    const T px = T(p.x) - s.p1.x, py = T(p.y) - s.p1.y;
    const T qx = T(p.x) - s.p2.x, qy = T(p.y) - s.p2.y;
    if (px * dx + py * dy < 0 || qx * dx + qy * dy > 0)
        return INF;
    const T c = dx * py - dy * px;
    if (c == 0)
        return 0;
    const double cd = std::is_same_v<T, int64_t> ? double(int64_t(c)) : double(wide(c));
    const double n = double(dx) * double(dx) + double(dy) * double(dy);
    if (cd * cd > beyond * beyond * n * (1 + 1e-9))
        return INF;
    const real rx = to_real(wide(dx)), ry = to_real(wide(dy));
    return double(std::fabs(to_real(wide(c))) / std::sqrt(rx * rx + ry * ry));
}

// The distance with which an end p of one edge is a candidate against the segment s, or
// +infinity when it lies outside the perpendiculars through s's ends or clearly farther than
// `beyond` from the line (a candidate's tolerance: nothing reads the distance there). The test
// compares the squares in doubles, whose rounding is far inside the margin, and saves the
// square root and division of the distance for the few ends near the line.
double end_to_segment_near(const lPOINT& p, const END_PTS& s, double beyond) {
    if (is_end_of(p, s))
        return 0;
    if (s.p1 == s.p2)
        return INF;
    const int64_t dx = int64_t(s.p2.x) - s.p1.x, dy = int64_t(s.p2.y) - s.p1.y;
    // Every coordinate within 30 bits of 0 (its bits apart from the sign's copies): then every
    // difference lies within 31.
    auto magnitude = [](int32_t v) { return uint32_t(v ^ (v >> 31)); };
    if ((magnitude(p.x) | magnitude(p.y) | magnitude(s.p1.x) | magnitude(s.p1.y) |
         magnitude(s.p2.x) | magnitude(s.p2.y)) < (uint32_t(1) << 30))
        return end_to_segment_in<int64_t>(p, s, beyond, dx, dy);
    return end_to_segment_in<wide>(p, s, beyond, dx, dy);
}

// end_to_segment_near, first refusing an end that lies outside s's box by more whole units than
// `beyond` along an axis, by a millionth of it at least: its distance from s is at least that, so
// that the tests there could only refuse it (the squares' margin is a thousandth of this one),
// and it is neither an end of s nor on its line between the perpendiculars. Most ends offered
// lie far off the other edge, and this is a few comparisons in place of a call.
inline double end_to_segment(const lPOINT& p, const END_PTS& s, double beyond) {
    const int64_t k = int64_t(beyond * (1 + 1e-6)), x = p.x, y = p.y;
    if (x + k < std::min(s.p1.x, s.p2.x) || x - k > std::max(s.p1.x, s.p2.x) ||
        y + k < std::min(s.p1.y, s.p2.y) || y - k > std::max(s.p1.y, s.p2.y))
        return INF;
    return end_to_segment_near(p, s, beyond);
}

// Whether the clockwise sweep of an arc contains real points, the arc's part of the test (its
// ends' directions from the centre and the sign of their cross product) taken once for the points
// asked of it: an answer asks it of two to six points.
class REAL_SWEEP {
public:
    explicit REAL_SWEEP(const lARC& a)
        : s_(to_d(a.start)), e_(to_d(a.end)), cx_(a.centre.x), cy_(a.centre.y) {
        if (a.is_full_circle() || a.start == a.end) {
            kind_ = EVERY;
            return;
        }
        // cross_sign(a.start, a.end), in place: both products of 32-bit coordinates fit in 64
        // bits.
        const int64_t l = int64_t(a.start.x) * a.end.y, r = int64_t(a.end.x) * a.start.y;
        if (l < r)
            kind_ = UNDER_HALF;
        else if (l > r)
            kind_ = OVER_HALF;
        else
            kind_ = vector_pair_dot_sign(a.start, a.end) > 0 ? EVERY : HALF;
    }
    // The sweep contains the direction of p from the centre.
    bool covers(const dPOINT& p) const {
        const dPOINT q{p.x - cx_, p.y - cy_};
        auto cross = [](const dPOINT& u, const dPOINT& v) { return u.x * v.y - u.y * v.x; };
        switch (kind_) {
        case UNDER_HALF:
            return cross(s_, q) <= 0 && cross(q, e_) <= 0;
        case OVER_HALF:
            return !(cross(s_, q) > 0 && cross(q, e_) > 0);
        case HALF:
            return cross(s_, q) <= 0;
        default:
            return true;
        }
    }

private:
    // A whole circle or every direction, ends turning clockwise under a half turn or over one,
    // a half turn exactly.
    enum KIND { EVERY, UNDER_HALF, OVER_HALF, HALF };
    dPOINT s_, e_;
    double cx_, cy_;
    KIND kind_;
};

double dist(const dPOINT& a, const dPOINT& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// end_to_arc past its band test (worked in place there, most ends leaving at it): p no end of
// the arc, its offsets from the centre dx and dy.
double end_to_arc_near(const lPOINT& p, const lARC& a, const ARC_RADII& radii, double dx,
                       double dy) {
    if (!a.arc_covers_point(p.x, p.y))
        return INF;
    const double d = std::hypot(dx, dy);
    double dev = std::fabs(d - a.radius);
    if (radii.differ)
        dev = std::min(dev, std::fabs(d + 1.0 - a.radius));
    return dev;
}

// The distance with which an end p of one edge is a candidate against the arc, or +infinity
// when it lies outside the arc's sweep or clearly farther than `beyond` off its circle (a
// candidate's tolerance: nothing reads the distance there). The band test compares squares in
// doubles, whose rounding is far inside the margin, before the sweep's test and the length.
inline double end_to_arc(const lPOINT& p, const lARC& a, const ARC_RADII& radii, double beyond) {
    if (p == a.start_abs() || p == a.end_abs())
        return 0;
    const double dx = double(p.x) - a.centre.x, dy = double(p.y) - a.centre.y;
    const double squares = dx * dx + dy * dy;
    const double hi = double(a.radius) + beyond, lo = hi - 2 * beyond - (radii.differ ? 1.0 : 0.0);
    if (squares > hi * hi * (1 + 1e-9) || (lo > 0 && squares < lo * lo * (1 - 1e-9)))
        return INF;
    return end_to_arc_near(p, a, radii, dx, dy);
}

// std::round of a length (not negative): below 2^52 its whole part by a conversion and the
// exact fraction compared with a half, the same value without the library call.
double rounded_length(double v) {
    if (!(v >= 0 && v < 4503599627370496.0))
        return std::round(v);
    const double whole = double(int64_t(v));
    return v - whole >= 0.5 ? whole + 1 : whole;
}

// vector_length_f(v), in place (the arcs' two ends are measured at every intersection).
double end_radius(const lPOINT& v) {
    const double x = v.x, y = v.y;
    if (x == 0)
        return std::fabs(y);
    if (y == 0)
        return std::fabs(x);
    return std::sqrt(x * x + y * y);
}

// ARC_RADII(a), in place: the answers measure half a million arcs a layer, and the call was a
// fifth of the cost.
inline ARC_RADII radii_of(const lARC& a) {
    return ARC_RADII(rounded_length(end_radius(a.start)), rounded_length(end_radius(a.end)));
}

// Up to two points of the line through s with the circle about c of radius r. Worked relative to
// the centre in long doubles from exact integer line coefficients, so that points near tangency
// keep their precision.
struct LINE_CIRCLE {
    dPOINT p[2];
    int n = 0;
};

// The line through s (ends apart) relative to c: a x + b y + k = 0, exactly, and in long doubles
// with the square of (a, b), its root and the foot of the perpendicular from c.
struct LINE_FROM_CENTRE {
    // a and b in 64 bits (they fit: 33 bits each), the others in 128.
    int64_t a, b;
    wide k, n;
    real rn, sq, ra, rb, rk, fx, fy;

    LINE_FROM_CENTRE(const END_PTS& s, const lPOINT& c) {
        // The differences fit in 64 bits (33 and 34 bits), and each product of two is one widening
        // multiplication, where the products of 128-bit operands took three.
        const int64_t x1 = int64_t(s.p1.x) - c.x, y1 = int64_t(s.p1.y) - c.y;
        const int64_t x2 = int64_t(s.p2.x) - c.x, y2 = int64_t(s.p2.y) - c.y;
        a = y2 - y1;
        b = x1 - x2;
        k = wide(x2) * y1 - wide(y2) * x1;
        n = wide(a) * a + wide(b) * b;
        if (n == 0) {
            rn = sq = ra = rb = rk = fx = fy = 0;
            return;
        }
        rn = to_real(n);
        sq = std::sqrt(rn);
        // Exact from 64 bits, as to_real gives them.
        ra = real(a);
        rb = real(b);
        rk = to_real(k);
        fx = -ra * rk / rn;
        fy = -rb * rk / rn;
    }
};

// The foot of the perpendicular from c onto the line through s (ends apart) and its distance
// from c: read only where the line misses the circle, so worked out only there.
struct LINE_FOOT {
    dPOINT foot;
    double centre_distance;
};

LINE_FOOT line_foot(const END_PTS& s, const lPOINT& c) {
    const LINE_FROM_CENTRE l(s, c);
    return {{double(l.fx + c.x), double(l.fy + c.y)}, double(std::fabs(l.rk) / l.sq)};
}

LINE_CIRCLE line_circle(const END_PTS& s, const lPOINT& c, double r) {
    LINE_CIRCLE out;
    const LINE_FROM_CENTRE l(s, c);
    const int64_t a = l.a, b = l.b;
    const wide k = l.k, n = l.n;
    if (n == 0)
        return out;
    const real rn = l.rn, sq = l.sq, ra = l.ra, rb = l.rb, rk = l.rk, fx = l.fx, fy = l.fy;
    const real rr = real(r);
    real disc; // r^2 n - k^2, = (half chord)^2 n
    // r whole (by a conversion, exact in this range, in place of the library's rounding).
    const bool small = r < 2147483648.0 && r >= -9223372036854775808.0 && double(int64_t(r)) == r &&
                       a < (int64_t(1) << 31) && a > -(int64_t(1) << 31) &&
                       b < (int64_t(1) << 31) && b > -(int64_t(1) << 31);
    if (small) {
        const int64_t ri = int64_t(r);
        // Where r lies within 31 bits its square fits in 64, as does n (a and b within 31 bits):
        // their product is one widening multiplication, where the 128-bit one took three (the
        // same value: the product lies within 125 bits).
        const wide rrn = ri > -(int64_t(1) << 31) ? wide(ri * ri) * int64_t(n) : wide(ri) * ri * n;
        disc = to_real(rrn - k * k);
    } else {
        disc = rr * rr * rn - rk * rk;
    }
    if (disc < 0)
        return out;
    const real h = std::sqrt(disc / rn);
    const real ux = -rb / sq, uy = ra / sq;
    out.p[0] = {double(fx + h * ux + c.x), double(fy + h * uy + c.y)};
    out.p[1] = {double(fx - h * ux + c.x), double(fy - h * uy + c.y)};
    // On an axis-parallel segment the points keep its exact coordinate: the quotients above
    // leave a rounding error that would put them beside the segment's box at board scale.
    for (dPOINT& p : out.p) {
        if (s.p1.y == s.p2.y)
            p.y = s.p1.y;
        if (s.p1.x == s.p2.x)
            p.x = s.p1.x;
    }
    out.n = disc == 0 ? 1 : 2;
    return out;
}

// The circles' meeting points with tangency tolerance 0.04 (as intersect_circles), computed in
// long doubles from exact squared distances.
dEND_PTS circles_meet(const lPOINT& c1, double r1, const lPOINT& c2, double r2) {
    constexpr real TOL = 0.04;
    dEND_PTS out = dEND_PTS::none();
    // The differences fit in 64 bits, each square one widening multiplication.
    const int64_t dxw = int64_t(c2.x) - c1.x, dyw = int64_t(c2.y) - c1.y;
    if (dxw == 0 && dyw == 0)
        return out;
    const real dx = to_real(dxw), dy = to_real(dyw);
    const real d2 = to_real(wide(dxw) * dxw + wide(dyw) * dyw), d = std::sqrt(d2);
    const real R1 = r1, R2 = r2, s = R1 + R2, diff = std::fabs(R1 - R2);
    if (d - s > TOL || d - diff < -TOL)
        return out;
    if (d >= s - TOL) {
        out.p1 = {double(c1.x + dx * (R1 / s)), double(c1.y + dy * (R1 / s))};
        return out;
    }
    if (d - diff > TOL) {
        const real t = (d2 + R1 * R1 - R2 * R2) / (2 * d2); // along the centre line, / d
        real h2 = R1 * R1 / d2 - t * t;
        if (h2 < 0)
            h2 = 0;
        const real k = std::sqrt(h2);
        const real fx = c1.x + dx * t, fy = c1.y + dy * t;
        if (k == 0) {
            out.p1 = {double(fx), double(fy)};
            return out;
        }
        out.p1 = {double(fx - k * dy), double(fy + k * dx)};
        out.p2 = {double(fx + k * dy), double(fy - k * dx)};
        return out;
    }
    const real f = R1 / (R1 - R2);
    out.p1 = {double(c1.x + dx * f), double(c1.y + dy * f)};
    return out;
}

// The first two of the meeting points found, as an answer's courses.
dEND_PTS courses_of(const dPOINT (&found)[2], int n) {
    dEND_PTS out = dEND_PTS::none();
    if (n > 0)
        out.p1 = found[0];
    if (n > 1)
        out.p2 = found[1];
    return out;
}

// The meeting points of a segment's line with an arc's circle (line_circle at the arc's own
// radius) that lie within the segment and the arc's sweep: the courses' meetings. Where
// `covered` is given, it receives for each point whether it lies within the sweep (1 or 0), -1
// where that was not asked.
// Inlined: the answers for a segment and an arc ask it once each, and the call was a sixth of it.
[[gnu::always_inline]] inline dEND_PTS segment_arc_courses(const END_PTS& s,
                                                           const REAL_SWEEP& sweep,
                                                           const LINE_CIRCLE& lc,
                                                           int8_t* covered = nullptr) {
    dPOINT found[2];
    int n = 0;
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    for (int k = 0; k < lc.n; ++k) {
        const dPOINT& q = lc.p[k];
        const double t = ((q.x - s.p1.x) * dx + (q.y - s.p1.y) * dy) / (dx * dx + dy * dy);
        if (!(t >= 0 && t <= 1))
            continue;
        const bool in_sweep = sweep.covers(q);
        if (covered)
            covered[k] = int8_t(in_sweep);
        if (in_sweep)
            found[n++] = q;
    }
    return courses_of(found, n);
}

// Which of two circles' meeting points lie within both arcs' sweeps.
struct ON_BOTH {
    bool first, second;
};

ON_BOTH on_both_arcs(const dEND_PTS& m, const REAL_SWEEP& p, const REAL_SWEEP& q) {
    auto on_both = [&](const dPOINT& x) { return !is_none(x) && p.covers(x) && q.covers(x); };
    return {on_both(m.p1), on_both(m.p2)};
}

// The same for two arcs, from their circles' meeting points (circles_meet at their own radii)
// and which of them lie on both (on_both_arcs).
dEND_PTS arc_arc_courses(const dEND_PTS& m, ON_BOTH on) {
    dPOINT found[2];
    int n = 0;
    if (on.first)
        found[n++] = m.p1;
    if (on.second)
        found[n++] = m.p2;
    return courses_of(found, n);
}

// ---------------------------------------------------------------------------------------------
// Segment / segment

bool horizontal(const END_PTS& s) {
    return s.p1.y == s.p2.y;
}
bool vertical(const END_PTS& s) {
    return s.p1.x == s.p2.x;
}

// The overlap of two segments on one horizontal (axis 0) or vertical (axis 1) line.
dEND_PTS axis_overlap(const END_PTS& s, const END_PTS& t, int axis) {
    auto coord = [axis](const lPOINT& p) { return axis == 0 ? p.x : p.y; };
    const int32_t lo =
        std::max(std::min(coord(s.p1), coord(s.p2)), std::min(coord(t.p1), coord(t.p2)));
    const int32_t hi =
        std::min(std::max(coord(s.p1), coord(s.p2)), std::max(coord(t.p1), coord(t.p2)));
    if (lo > hi)
        return dEND_PTS::none();
    auto at = [&](int32_t v) { return axis == 0 ? lPOINT(v, s.p1.y) : lPOINT(s.p1.x, v); };
    if (lo == hi)
        return one(at(lo));
    return two(at(lo), at(hi));
}

// The exact crossing of the two segments, as reals; false when they do not cross (parallel
// segments included).
// Inlined: the answers for two segments ask it once each, and the call was a sixth of it.
[[gnu::always_inline]] inline bool segment_crossing(const END_PTS& s, const END_PTS& t,
                                                    dPOINT& out) {
    // The differences fit in 64 bits (33 bits), and each product of two is one widening
    // multiplication, where the products of 128-bit operands took three.
    const int64_t adx = int64_t(s.p2.x) - s.p1.x, ady = int64_t(s.p2.y) - s.p1.y;
    const int64_t bdx = int64_t(t.p2.x) - t.p1.x, bdy = int64_t(t.p2.y) - t.p1.y;
    wide den = wide(adx) * bdy - wide(ady) * bdx;
    if (den == 0)
        return false;
    const int64_t wx = int64_t(t.p1.x) - s.p1.x, wy = int64_t(t.p1.y) - s.p1.y;
    wide tn = wide(wx) * bdy - wide(wy) * bdx; // along s
    wide un = wide(wx) * ady - wide(wy) * adx; // along t
    if (den < 0) {
        den = -den;
        tn = -tn;
        un = -un;
    }
    if (tn < 0 || tn > den || un < 0 || un > den)
        return false;
    // The axis-parallel cases are exact: the point's coordinate on the axis is the line's own.
    const real rd = to_real(den);
    double x = double(s.p1.x + to_real(adx * tn) / rd), y = double(s.p1.y + to_real(ady * tn) / rd);
    if (horizontal(s))
        y = s.p1.y;
    else if (horizontal(t))
        y = t.p1.y;
    if (vertical(s))
        x = s.p1.x;
    else if (vertical(t))
        x = t.p1.x;
    out = {x, y};
    return true;
}

dEND_PTS segment_segment(const END_PTS& s, const END_PTS& t, EDGE_MEETING& rec) {
    constexpr double tolerance = 1.0;
    NEAR_ENDS& ne = fresh_near_ends(rec, tolerance);
    for (const lPOINT& p : {s.p1, s.p2})
        offer(ne, p, end_to_segment(p, t, tolerance), tolerance);
    for (const lPOINT& p : {t.p1, t.p2})
        offer(ne, p, end_to_segment(p, s, tolerance), tolerance);
    ne.sort();
    auto from_ends = [&](dEND_PTS r) {
        rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
        return r;
    };
    const lPOINT c1 = ne.point[0], c2 = ne.point[1];
    const double d1 = ne.deviation[0], d2 = ne.deviation[1];

    if (ne.count == 2) {
        const int64_t span = cheb(c1, c2);
        const double threshold = span >= 10 ? 0.5 : 0.3;
        if (d2 <= threshold && span > 1)
            return from_ends(two(c1, c2));
    }

    dPOINT p;
    bool have_p = false;
    if (horizontal(s) && horizontal(t)) {
        if (s.p1.y == t.p1.y)
            return axis_overlap(s, t, 0);
    } else if (vertical(s) && vertical(t)) {
        if (s.p1.x == t.p1.x)
            return axis_overlap(s, t, 1);
    } else {
        have_p = segment_crossing(s, t, p);
        rec.courses_known = true;
        rec.courses = have_p ? dEND_PTS{p, none_point()} : dEND_PTS::none();
    }

    // A crossing found lies within both segments, so that each one's ends lie on the two sides
    // of the other's line or one on it: with w from s's start to t's start, the exact side
    // products of s's ends against t are w x (t) and that less the denominator, and both
    // parameters lie between 0 and the (non-zero) denominator.
    if (have_p) {
        if (ne.count == 0 || d1 > 0.6)
            return one(p);
        if (ne.count == 1)
            return cheb(rounded(p), c1) <= 3 ? from_ends(one(c1)) : one(p);
        if (d1 < 0.5 && d2 - d1 <= 0.1)
            return from_ends(two(c1, c2));
        return from_ends(one(c1));
    }

    if (ne.count == 0)
        return dEND_PTS::none();
    if (end_snap_tolerance >= d1) {
        if (ne.count == 2 && d2 <= 0.3)
            return from_ends(two(c1, c2));
        return from_ends(one(c1));
    }
    return dEND_PTS::none();
}

// ---------------------------------------------------------------------------------------------
// Segment / arc

bool on_segment_box(const dPOINT& p, const END_PTS& s) {
    const double x1 = std::min(s.p1.x, s.p2.x), x2 = std::max(s.p1.x, s.p2.x);
    const double y1 = std::min(s.p1.y, s.p2.y), y2 = std::max(s.p1.y, s.p2.y);
    return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2;
}

[[gnu::always_inline]] inline dPOINT onto_circle(const dPOINT& p, const lPOINT& c, double r) {
    const double dx = p.x - c.x, dy = p.y - c.y, len = std::hypot(dx, dy);
    if (len == 0)
        return p;
    return {c.x + dx * r / len, c.y + dy * r / len};
}

// e, an end of s answered as the single candidate, stays only when it is not clearly off the arc.
bool segment_end_survives(const lPOINT& e, const END_PTS& s, const lARC& a) {
    const lPOINT c = a.centre;
    const int64_t rd = int64_t(e.distance_rounded(c));
    if (rd == a.radius)
        return true;
    const lPOINT A = a.start_abs(), B = a.end_abs();
    if (rd < a.radius)
        return !(points_strictly_same_side(A, B, s.p1, c) &&
                 points_strictly_same_side(A, B, s.p2, c));
    const lPOINT other = e == s.p1 ? s.p2 : s.p1;
    const lPOINT m = a.mid_point() + c;
    const int sc = point_side_of_line(c, e, m), so = point_side_of_line(other, e, m);
    if (sc == 0 && so == 0)
        return false;
    return sc == so || sc == 0 || so == 0;
}

dEND_PTS segment_arc(const END_PTS& s, const lARC& a, EDGE_MEETING& rec) {
    const ARC_RADII radii = radii_of(a);
    if (radii.differ)
        rec.answer_flags |= EDGE_ANSWER_UNEVEN_ARC;
    const lPOINT A = a.start_abs(), B = a.end_abs();
    constexpr double tolerance = 0.7;
    NEAR_ENDS& ne = fresh_near_ends(rec, tolerance);
    // An end the edges share is offered first: of two candidates within a unit of each other
    // the first stays on a tie, and an uneven arc's allowance can give the segment's other end,
    // a unit inside the arc's end, the shared end's deviation of 0 too (the segment from the
    // arc's end to that point then met the arc at its far end, not at their common vertex).
    const bool p2_first = (s.p2 == A || s.p2 == B) && s.p1 != A && s.p1 != B;
    for (const lPOINT& p : {p2_first ? s.p2 : s.p1, p2_first ? s.p1 : s.p2})
        offer(ne, p, end_to_arc(p, a, radii, tolerance), tolerance);
    for (const lPOINT& p : {A, B})
        offer(ne, p, end_to_segment(p, s, tolerance), tolerance);
    ne.sort();
    auto from_ends = [&](dEND_PTS r) {
        rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
        return r;
    };
    lPOINT c1 = ne.point[0], c2 = ne.point[1];
    double d1 = ne.deviation[0];
    const double d2 = ne.deviation[1];
    if (ne.count == 2 && d2 <= 0.3 && cheb(c1, c2) > 2)
        return from_ends(two(c1, c2));

    // A segment from an end it shares with an arc of less than a half turn, its other end
    // strictly on the centre's side of the arc's chord, meets the arc at that end only. The arc
    // as drawn between its ends (its radius going from the one end's distance from the centre to
    // the other's along the sweep) lies beyond the chord, since the chord's distance from the
    // centre is convex in the angle over the sweep, and the segment lies short of the chord. A
    // circle at a rounded end radius passes up to half a unit beside the shared end and, at a
    // shallow angle, crosses the segment hundreds of units along, where the arc does not.
    if (radii.differ && cross_sign(a.start, a.end) < 0) {
        const bool p1_shared = s.p1 == A || s.p1 == B, p2_shared = s.p2 == A || s.p2 == B;
        const lPOINT shared = p1_shared ? s.p1 : s.p2, other = p1_shared ? s.p2 : s.p1;
        const int side = point_side_of_line(other, A, B);
        if (p1_shared != p2_shared && side != 0 && side == point_side_of_line(a.centre, A, B)) {
            if (ne.count == 2 && d2 <= 0.4 && (c1 == shared || c2 == shared))
                return from_ends(two(c1, c2));
            return from_ends(one(shared));
        }
    }

    // The radii to try: first that of an end within 2 of the segment, the nearer one where both
    // are. An end on the segment (the one the edges share) is where the arc meets it: read at the
    // other end's radius, a unit larger, the arc would cross a segment tangent to it at that end
    // 16 units along, where the arc as drawn between its ends passes most of a unit beside it.
    double tries[2] = {double(a.radius), -1};
    if (radii.differ) {
        const bool a_nearer = s.distance_to_point_real(A) < s.distance_to_point_real(B);
        if (s.distance_to(B.x, B.y) <= 2 && !a_nearer) {
            tries[0] = radii.end;
            tries[1] = radii.start;
        } else if (s.distance_to(A.x, A.y) <= 2) {
            tries[0] = radii.start;
            tries[1] = radii.end;
        }
    }
    // The end whose radius is tried first lies within 2 of the segment; where the first try
    // finds nothing, the other end's radius can only show where the arc's far part meets the
    // segment: a point it gives near the first end is the arc's end read at the other radius
    // (at a rounded radius a unit larger the circle reaches a segment that passes a unit from
    // the end), not a meeting.
    const REAL_SWEEP sweep(a);
    LINE_CIRCLE lc;
    // Whether the points of lc lie within the sweep, where the courses' search asked it of the
    // points it keeps (-1 where unknown).
    int8_t covered[2] = {-1, -1};
    for (int k = 0; k < 2 && tries[k] >= 0; ++k) {
        lc = line_circle(s, a.centre, tries[k]);
        if (k == 0 && tries[0] == double(a.radius)) {
            rec.courses_known = true;
            rec.courses = segment_arc_courses(s, sweep, lc, covered);
        }
        if (k == 1 && lc.n > 0) {
            const lPOINT first_end = tries[0] == radii.end ? B : A;
            int kept = 0;
            for (int i = 0; i < lc.n; ++i)
                if (cheb(lc.p[i], first_end) > 2.0)
                    lc.p[kept++] = lc.p[i];
            lc.n = kept;
        }
        if (lc.n > 0)
            break;
    }
    // The points found at the first try are the ones read below (a second try, or the foot,
    // only where the first found none).
    if (lc.n == 0 && s.p1 != s.p2) {
        const LINE_FOOT f = line_foot(s, a.centre);
        if (std::fabs(f.centre_distance - a.radius) <= 0.49 && s.box_contains(rounded(f.foot))) {
            lc.p[0] = f.foot;
            lc.n = 1;
        }
    }

    // Which computed points lie on both edges.
    bool merged = false;
    int computed = lc.n;
    if (computed == 2 && cheb(lc.p[0], lc.p[1]) <= 1.5) {
        merged = true;
        computed = 1;
    }
    auto valid = [&](int i) {
        return on_segment_box(lc.p[i], s) &&
               (covered[i] >= 0 ? covered[i] == 1 : sweep.covers(lc.p[i]));
    };
    dPOINT p = none_point(), q = none_point();
    bool two_valid = false;
    if (computed >= 1) {
        const bool v0 = valid(0), v1 = computed == 2 && valid(1);
        if (v0 && v1) {
            two_valid = true;
            p = lc.p[0];
            q = lc.p[1];
        } else if (v0) {
            p = lc.p[0];
            if (computed == 2)
                q = lc.p[1];
        } else if (v1) {
            p = lc.p[1];
            q = lc.p[0];
        }
    }

    if (is_none(p)) {
        if (ne.count == 2 && d2 <= 0.4)
            return from_ends(two(c1, c2));
        if (ne.count >= 1 && d1 <= (radii.differ ? 0.9 : 0.5)) {
            if (is_end_of(c1, s) && !segment_end_survives(c1, s, a))
                return dEND_PTS::none();
            return from_ends(one(c1));
        }
        return dEND_PTS::none();
    }

    if (!radii.differ) {
        p = onto_circle(p, a.centre, a.radius);
        if (two_valid)
            q = onto_circle(q, a.centre, a.radius);
    }
    const double u = radii.differ ? 0.9 : 0.64;

    if (two_valid) {
        if (ne.count == 0)
            return {p, q};
        if (ne.count == 2 &&
            std::min(cheb(p, c2), cheb(q, c2)) < std::min(cheb(p, c1), cheb(q, c1))) {
            std::swap(c1, c2);
            d1 = ne.deviation[1];
        }
        ANSWER r;
        if (d1 < 0.1) {
            if (cheb(q, c1) < cheb(p, c1))
                q = to_d(c1);
            else
                p = to_d(c1);
        } else if ((horizontal(s) && c1.y == s.p1.y && double(c1.x) == (p.x + q.x) / 2) ||
                   (vertical(s) && c1.x == s.p1.x && double(c1.y) == (p.y + q.y) / 2)) {
            return from_ends(one(c1));
        } else if (cheb(rounded(p), c1) <= 1) {
            p = to_d(c1);
        } else if (cheb(rounded(q), c1) <= 1) {
            q = to_d(c1);
        }
        if (p == to_d(c1) || q == to_d(c1))
            rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
        if (rounded(p) == rounded(q))
            return one(p);
        return {p, q};
    }

    if (ne.count == 0)
        return one(p);
    auto last_rule = [&]() {
        if (merged)
            return one(p);
        const int64_t m = cheb(rounded(p), c1);
        if (m <= 15 && d1 < (m < 4 ? 0.6 : 0.1))
            return from_ends(one(c1));
        return one(p);
    };
    if (!is_none(q) && cheb(q, c1) < cheb(p, c1)) {
        if (!(d1 < 0.001 || (cheb(rounded(q), c1) <= 2 && d1 < u)))
            return last_rule();
        if (cheb(p, q) >= 1.0)
            return from_ends({p, to_d(c1)});
        return from_ends(one(c1));
    }
    if (cheb(rounded(p), c1) <= 2 && d1 < u)
        return from_ends(one(c1));
    return last_rule();
}

// ---------------------------------------------------------------------------------------------
// Arc / arc

// std::atan2 of an offset from a centre, kept by the offset for the next end at that offset: the
// arcs of one circle meet each of their neighbours round it, and like pads' arcs have their ends
// at the same offsets (the same value, computed once).
double kept_direction(const lPOINT& v) {
    struct KEPT {
        int32_t x, y;
        double angle;
    };
    constexpr int k_kept_bits = 10;
    thread_local std::array<KEPT, size_t(1) << k_kept_bits> kept{};
    KEPT& k = kept[size_t(((uint64_t(uint32_t(v.x)) * 0x9E3779B97F4A7C15ull) ^ uint32_t(v.y)) *
                              0xBF58476D1CE4E5B9ull >>
                          (64 - k_kept_bits))];
    // A zeroed entry holds the offset (0, 0), whose atan2 is 0.
    if (k.x != v.x || k.y != v.y)
        k = KEPT{v.x, v.y, std::atan2(double(v.y), double(v.x))};
    return k.angle;
}

// The directions of an arc's start and end from its centre (atan2), each taken once: the two
// tests below read each of them several times.
struct ARC_DIRECTIONS {
    double start, end;
    explicit ARC_DIRECTIONS(const lARC& a)
        : start(kept_direction(a.start)), end(kept_direction(a.end)) {}
};

// Clockwise angle from the arc's start direction (as) to the direction ad, in [0, 2 pi).
double cw_angle_from_start(double as, double ad) {
    double t = as - ad;
    while (t < 0)
        t += 2 * M_PI;
    while (t >= 2 * M_PI)
        t -= 2 * M_PI;
    return t;
}

// The arc's sweep as lARC::sweep_angle gives it, from its directions.
double sweep_of(const lARC& a, const ARC_DIRECTIONS& d) {
    if (a.is_full_circle())
        return 2 * M_PI;
    const double as = d.start < 0 ? d.start + 2 * M_PI : d.start;
    const double ae = d.end < 0 ? d.end + 2 * M_PI : d.end;
    double s = as - ae;
    if (ae > as)
        s += 2 * M_PI;
    return s >= 2 * M_PI ? 0 : s;
}

// b lies wholly within a's sweep (both on one circle about one centre).
bool arc_within(const lARC& b, const ARC_DIRECTIONS& bd, const lARC& a, const ARC_DIRECTIONS& ad) {
    if (a.is_full_circle())
        return true;
    if (b.is_full_circle())
        return false;
    const double ts = cw_angle_from_start(ad.start, bd.start),
                 te = cw_angle_from_start(ad.start, bd.end);
    const double sweep = sweep_of(a, ad);
    return ts <= sweep && te <= sweep && ts <= te;
}

struct CANDIDATES {
    lPOINT c1, c2;
    double d1, d2;
    int n;
};

// The point filter of the arc/arc case, given which circle points lie on both arcs; false when
// none does.
bool filter_arc_points(const dEND_PTS& circle_points, ON_BOTH on, const CANDIDATES& c,
                       EDGE_MEETING& rec, dEND_PTS& answer) {
    dPOINT q1 = circle_points.p1, q2 = circle_points.p2;
    const bool k1 = on.first, k2 = on.second;
    if (!k1 && !k2)
        return false;
    auto from_ends = [&](dEND_PTS r) {
        rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
        answer = r;
        return true;
    };
    if (k1 && k2) {
        if (c.n == 1) {
            if (c.d1 < 0.1) {
                (cheb(q2, c.c1) < cheb(q1, c.c1) ? q2 : q1) = to_d(c.c1);
                rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
            } else if (cheb(q1, c.c1) <= 1.0) {
                q1 = to_d(c.c1);
                rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
            } else if (cheb(q2, c.c1) <= 1.0) {
                q2 = to_d(c.c1);
                rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
            }
        } else if (c.n == 2) {
            if (cheb(q2, c.c1) < cheb(q1, c.c1))
                std::swap(q1, q2);
            if (c.d1 < 0.6 || cheb(q1, c.c1) <= 1.0) {
                q1 = to_d(c.c1);
                rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
            }
            if (c.d2 < 0.6 || cheb(q2, c.c2) <= 1.0) {
                q2 = to_d(c.c2);
                rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
            }
        }
        answer = q1 == q2 ? one(q1) : dEND_PTS{q1, q2};
        return true;
    }
    // One point kept; `other` is the circle point that failed, if any.
    const dPOINT q = k1 ? q1 : q2;
    const dPOINT other = k1 ? q2 : q1;
    if (c.n == 0) {
        answer = one(q);
        return true;
    }
    if (c.d1 >= 0.1) {
        if (cheb(q, c.c1) <= 2.0) {
            if (c.n == 2 && rounded(q) == c.c2)
                answer = one(q);
            else
                return from_ends(one(c.c1));
            return true;
        }
        if (!is_none(other) && cheb(other, c.c1) <= 1.0)
            return from_ends({q, to_d(c.c1)});
        answer = one(q);
        return true;
    }
    if (!is_none(other) && cheb(q, c.c1) > 10.0) {
        if (c.d1 == 0 && c.n == 2 && c.d2 <= 0.49)
            return from_ends(two(c.c1, c.c2));
        return from_ends({q, to_d(c.c1)});
    }
    return from_ends(one(c.c1));
}

dEND_PTS arc_arc(const lARC& a, const lARC& b, EDGE_MEETING& rec) {
    const lPOINT A1 = a.start_abs(), B1 = a.end_abs(), A2 = b.start_abs(), B2 = b.end_abs();
    // The courses of two arcs of one centre meet nowhere (circles_meet gives nothing for one
    // centre): known at once, whichever answer follows, where the caller would work them out.
    if (a.centre == b.centre) {
        rec.courses_known = true;
        rec.courses = dEND_PTS::none();
    }
    if ((A1 == A2 && B1 == B2) || (A1 == B2 && B1 == A2))
        return two(A1, B1);
    const ARC_RADII ra = radii_of(a), rb = radii_of(b);
    if (ra.differ || rb.differ)
        rec.answer_flags |= EDGE_ANSWER_UNEVEN_ARC;
    const double tolerance = ra.differ || rb.differ ? 1.2 : 0.9;
    NEAR_ENDS& ne = fresh_near_ends(rec, tolerance);
    for (const lPOINT& p : {A1, B1})
        offer(ne, p, end_to_arc(p, b, rb, tolerance), tolerance);
    for (const lPOINT& p : {A2, B2})
        offer(ne, p, end_to_arc(p, a, ra, tolerance), tolerance);
    ne.sort();
    const CANDIDATES c{ne.point[0], ne.point[1], ne.deviation[0], ne.deviation[1], ne.count};
    auto from_ends = [&](dEND_PTS r) {
        rec.answer_flags |= EDGE_ANSWER_FROM_ENDS;
        return r;
    };
    if (c.n == 2 && c.d2 == 0)
        return from_ends(two(c.c1, c.c2));

    const bool uneven = ra.differ || rb.differ;
    if (a.centre == b.centre && !uneven) {
        if (a.radius != b.radius)
            return dEND_PTS::none();
        const ARC_DIRECTIONS ad(a), bd(b);
        if (arc_within(b, bd, a, ad))
            return two(A2, B2);
        if (arc_within(a, ad, b, bd))
            return two(A1, B1);
        // Partial overlap: the ends of each that lie in the other's sweep. Arcs touching end to
        // end find their one shared end twice; an overlap along the circle is not a meeting.
        lPOINT found[4];
        int n = 0;
        for (const lPOINT& p : {A2, B2})
            if (a.arc_covers_point(p.x, p.y))
                found[n++] = p;
        for (const lPOINT& p : {A1, B1})
            if (b.arc_covers_point(p.x, p.y))
                found[n++] = p;
        if (n == 2 && found[0] == found[1])
            return one(found[0]);
        return dEND_PTS::none();
    }

    dEND_PTS answer;
    const dEND_PTS circles = circles_meet(a.centre, a.radius, b.centre, b.radius);
    rec.courses_known = true;
    const REAL_SWEEP a_sweep(a), b_sweep(b);
    const ON_BOTH on = on_both_arcs(circles, a_sweep, b_sweep);
    rec.courses = arc_arc_courses(circles, on);
    if (filter_arc_points(circles, on, c, rec, answer))
        return answer;
    if (a.bounding_box().is_disjoint(b.bounding_box()))
        return dEND_PTS::none();
    double threshold;
    if (uneven) {
        const dEND_PTS inner = circles_meet(a.centre, a.radius - (ra.differ ? 1.0 : 0.0), b.centre,
                                            b.radius - (rb.differ ? 1.0 : 0.0));
        if (filter_arc_points(inner, on_both_arcs(inner, a_sweep, b_sweep), c, rec, answer))
            return answer;
        threshold = ra.differ && rb.differ ? 0.95 : 0.9;
    } else {
        const int64_t manhattan = std::llabs(int64_t(a.centre.x) - b.centre.x) +
                                  std::llabs(int64_t(a.centre.y) - b.centre.y);
        threshold = manhattan > 2 ? 0.62 : 0.9;
    }

    const double centres = std::round(dist(to_d(a.centre), to_d(b.centre)));
    const bool too_far = centres > double(a.radius) + b.radius + 1;
    if (!too_far) {
        if (c.n == 2 && c.d2 <= threshold)
            return from_ends(two(c.c1, c.c2));
        if (c.n >= 1 && c.d1 <= threshold)
            return from_ends(one(c.c1));
    }
    const dEND_PTS mean =
        circles_meet(a.centre, (ra.start + ra.end) / 2, b.centre, (rb.start + rb.end) / 2);
    if (filter_arc_points(mean, on_both_arcs(mean, a_sweep, b_sweep), c, rec, answer))
        return answer;
    return dEND_PTS::none();
}

bool degenerate(const lPOLY_EDGE& e) {
    if (e.is_arc())
        return e.radius == 0;
    return e.start == e.end;
}

lPOINT degenerate_point(const lPOLY_EDGE& e) {
    return e.is_arc() ? e.centre + e.start : e.start;
}

// Real distance of a point from an edge.
double point_edge_distance(const lPOINT& p, const lPOLY_EDGE& e) {
    if (!e.is_arc())
        return END_PTS(e.start, e.end).distance_to_point_real(p);
    const lARC a = edge_clockwise_arc(e, e.flags);
    const double to_ends =
        std::min(dist(to_d(p), to_d(a.start_abs())), dist(to_d(p), to_d(a.end_abs())));
    if (p != a.centre && a.arc_covers_point(p.x, p.y))
        return std::min(to_ends, std::fabs(dist(to_d(p), to_d(a.centre)) - a.radius));
    return to_ends;
}

} // namespace

ARC_RADII::ARC_RADII(const lARC& a) : ARC_RADII(radii_of(a)) {}

bool intersect_degenerate_edges(END_PTS& out, const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    const bool da = degenerate(a), db = degenerate(b);
    if (!da && !db)
        return false;
    out = END_PTS::invalid();
    if (da && db) {
        if (degenerate_point(a) == degenerate_point(b))
            out.p1 = degenerate_point(a);
        return true;
    }
    const lPOINT p = degenerate_point(da ? a : b);
    if (point_edge_distance(p, da ? b : a) <= 1.0)
        out.p1 = p;
    return true;
}

dEND_PTS intersect_edges_real(lPOLY_EDGE a, lPOLY_EDGE b) {
    EDGE_MEETING rec;
    return intersect_edges_real_fresh(a, b, rec);
}

dEND_PTS intersect_edges_real(const lPOLY_EDGE& a, const lPOLY_EDGE& b, EDGE_MEETING& rec) {
    rec = EDGE_MEETING();
    return intersect_edges_real_fresh(a, b, rec);
}

dEND_PTS intersect_edges_real_fresh(const lPOLY_EDGE& a, const lPOLY_EDGE& b, EDGE_MEETING& rec) {
    // The degenerate edges' answer asked only where there is one (nearly no pair): a call saved.
    if (degenerate(a) || degenerate(b)) {
        END_PTS point;
        if (intersect_degenerate_edges(point, a, b))
            return point.p1.is_invalid() ? dEND_PTS::none() : one(point.p1);
    }
    const int kind = (a.is_arc() ? 1 : 0) + (b.is_arc() ? 2 : 0);
    switch (kind) {
    case 0:
        return segment_segment({a.start, a.end}, {b.start, b.end}, rec);
    case 1:
        return segment_arc({b.start, b.end}, edge_clockwise_arc(a, a.flags), rec);
    case 2:
        return segment_arc({a.start, a.end}, edge_clockwise_arc(b, b.flags), rec);
    default:
        return arc_arc(edge_clockwise_arc(a, a.flags), edge_clockwise_arc(b, b.flags), rec);
    }
}

dEND_PTS edge_courses_meet(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    if (degenerate(a) || degenerate(b))
        return dEND_PTS::none();
    if (!a.is_arc() && !b.is_arc()) {
        dPOINT q;
        return segment_crossing({a.start, a.end}, {b.start, b.end}, q) ? dEND_PTS{q, none_point()}
                                                                       : dEND_PTS::none();
    }
    if (a.is_arc() != b.is_arc()) {
        const lPOLY_EDGE& seg = a.is_arc() ? b : a;
        const lARC arc =
            a.is_arc() ? edge_clockwise_arc(a, a.flags) : edge_clockwise_arc(b, b.flags);
        const END_PTS s{seg.start, seg.end};
        return segment_arc_courses(s, REAL_SWEEP(arc), line_circle(s, arc.centre, arc.radius));
    }
    const lARC p = edge_clockwise_arc(a, a.flags), q = edge_clockwise_arc(b, b.flags);
    const dEND_PTS circles = circles_meet(p.centre, p.radius, q.centre, q.radius);
    return arc_arc_courses(circles, on_both_arcs(circles, REAL_SWEEP(p), REAL_SWEEP(q)));
}

dEND_PTS edge_courses_meet(const lPOLY_EDGE& a, const lPOLY_EDGE& b, const EDGE_MEETING& record) {
    return record.courses_known ? record.courses : edge_courses_meet(a, b);
}

END_PTS intersect_edges_rounded(lPOLY_EDGE a, lPOLY_EDGE b) {
    return intersect_edges_real(a, b).to_end_pts();
}

END_PTS edge_segment_crossings(const lPOLY_EDGE& e, const END_PTS& segment) {
    lPOLY_EDGE s;
    s.start = segment.p1;
    s.end = segment.p2;
    return intersect_edges_rounded(e, s);
}

bool edges_touching_point(lPOINT& out, const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    out = intersect_edges_rounded(a, b).p1;
    return !out.is_invalid();
}

lPOINT edge_join_point(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    END_PTS m;
    if (intersect_degenerate_edges(m, a, b))
        return m.p1;
    m = intersect_edges(a, b);
    if (m.p1.is_invalid())
        return lPOINT::invalid();
    if (m.p2.is_invalid())
        return m.p1;
    const lPOINT end = a.end_point();
    return m.nearest_end(end.x, end.y) == 1 ? m.p2 : m.p1;
}

lPOINT offset_vertex_point(const lPOLY& poly, int32_t index, int32_t d) {
    lPOLY_EDGE arriving = poly.get_edge(poly.prev_vertex_index(index));
    lPOLY_EDGE leaving = poly.get_edge(index);
    // lPOLY_EDGE::offset moves to the right of the traversal: outward for a counter-clockwise
    // ring. A negative d moves both edges into the polygon, whichever way it runs.
    const bool clockwise = (poly.flags & POLY_ORIENT_KNOWN) ? (poly.flags & POLY_CLOCKWISE) != 0
                                                            : poly.orientation_of_points() != 0;
    const int32_t side = clockwise ? -d : d;
    if (!arriving.offset(side) || !leaving.offset(side))
        return lPOINT::invalid();
    return edge_join_point(arriving, leaving);
}

dPOINT segment_x_at_y_real(const END_PTS& s, double y) {
    if (s.p1.y == s.p2.y)
        return {double(s.p1.x), y};
    const double t = (y - s.p1.y) / (double(s.p2.y) - s.p1.y);
    return {s.p1.x + t * (double(s.p2.x) - s.p1.x), y};
}
