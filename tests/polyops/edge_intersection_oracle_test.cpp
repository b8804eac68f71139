// Random segment and arc pairs with coordinates up to +/-1e8 against CGAL's exact kernels: every
// point intersect_edges_real reports lies within 0.5 unit of an exact meeting point of the two
// edges, or is one of the snaps its rules allow (an edge end lying near the other edge, the foot
// of a near-tangent segment); and every exact meeting point well away from the ends is reported.

#include "geometry/edge_intersection.h"

#include <CGAL/Exact_circular_kernel_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include "support/geometry_dend_points.h"
#include "support/geometry_test_arcs.h"
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using CK = CGAL::Exact_circular_kernel_2;

constexpr int SEGMENT_PAIRS = 500000;
constexpr int SEGMENT_ARC_PAIRS = 300000;
constexpr int ARC_PAIRS = 200000;
constexpr double LIMIT = 1e8;

double chebyshev(const dPOINT& a, const dPOINT& b) {
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

std::string text(const lPOLY_EDGE& e) {
    auto pt = [](const lPOINT& p) {
        return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    };
    if (!e.is_arc())
        return "seg " + pt(e.start) + "-" + pt(e.end);
    return "arc c" + pt(e.centre) + " r" + std::to_string(e.radius) + " " + pt(e.start_abs()) +
           "->" + pt(e.end_abs());
}

class Maker {
public:
    explicit Maker(uint64_t seed) : rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    int32_t coord(double limit = LIMIT) { return int32_t(std::llround((unit() * 2 - 1) * limit)); }
    // Scales from tiny to the whole range, so that ends near other edges happen often.
    double scale() {
        static constexpr double s[] = {10, 1000, 1e5, 1e8};
        return s[pick(4)];
    }
    lPOINT point_near(const lPOINT& p, double s) {
        return {clamp(p.x + coord(s)), clamp(p.y + coord(s))};
    }
    static int32_t clamp(int64_t v) {
        return int32_t(std::max<int64_t>(-LIMIT, std::min<int64_t>(LIMIT, v)));
    }

    lPOLY_EDGE segment(const lPOINT& anchor, double s) {
        lPOLY_EDGE e;
        e.start = point_near(anchor, s);
        e.end = point_near(anchor, s);
        return e;
    }

    // A clockwise arc whose two ends lie at the same rounded distance from the centre.
    lPOLY_EDGE arc(const lPOINT& anchor, double s) {
        for (;;) {
            const lPOINT c = point_near(anchor, s);
            const int32_t r = std::max<int32_t>(2, int32_t(std::llround(unit() * s)));
            const double t0 = unit() * 2 * M_PI, sweep = 0.05 + unit() * (2 * M_PI - 0.1);
            const lPOINT start(int32_t(std::llround(r * std::cos(t0))),
                               int32_t(std::llround(r * std::sin(t0))));
            const lPOINT end(int32_t(std::llround(r * std::cos(t0 - sweep))),
                             int32_t(std::llround(r * std::sin(t0 - sweep))));
            if (start == end || vector_length(start) != uint32_t(r) ||
                vector_length(end) != uint32_t(r))
                continue;
            return clockwise_arc_edge(c, r, start + c, end + c);
        }
    }

    // A point on the edge (rounded), for ends placed on or near other edges.
    lPOINT point_on(const lPOLY_EDGE& e) {
        const double t = unit();
        if (!e.is_arc())
            return {int32_t(std::llround(e.start.x + t * (double(e.end.x) - e.start.x))),
                    int32_t(std::llround(e.start.y + t * (double(e.end.y) - e.start.y)))};
        const dPOINT p = e.point_at_abs(t);
        return p.round();
    }

private:
    std::mt19937_64 rng_;
};

// Exact meeting points of two edges' carriers (line or circle), as doubles.
std::vector<dPOINT> exact_carrier_points(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    using Inter = std::pair<CK::Circular_arc_point_2, unsigned>;
    auto circle = [](const lPOLY_EDGE& e) {
        return CK::Circle_2(CK::Point_2(e.centre.x, e.centre.y),
                            CK::FT(e.radius) * CK::FT(e.radius));
    };
    auto line = [](const lPOLY_EDGE& e) {
        return CK::Line_2(CK::Point_2(e.start.x, e.start.y), CK::Point_2(e.end.x, e.end.y));
    };
    std::vector<dPOINT> pts;
    auto take = [&](const auto& out) {
        for (const auto& v : out)
            if (const Inter* p = boost::get<Inter>(&v))
                pts.push_back({CGAL::to_double(p->first.x()), CGAL::to_double(p->first.y())});
    };
    if (a.is_arc() && b.is_arc()) {
        if (a.centre == b.centre)
            return {};
        std::vector<boost::variant<CK::Circle_2, Inter>> out;
        CGAL::intersection(circle(a), circle(b), std::back_inserter(out));
        take(out);
    } else {
        const lPOLY_EDGE& arc = a.is_arc() ? a : b;
        const lPOLY_EDGE& seg = a.is_arc() ? b : a;
        std::vector<boost::variant<Inter>> out;
        CGAL::intersection(circle(arc), line(seg), std::back_inserter(out));
        take(out);
    }
    return pts;
}

// How far a point lies outside an edge's extent along it (0 inside): for a segment the distance
// beyond its ends along the line, for an arc the distance from the nearer end when the direction
// is outside the sweep.
double outside_extent(const dPOINT& p, const lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        const double dx = double(e.end.x) - e.start.x, dy = double(e.end.y) - e.start.y;
        const double len2 = dx * dx + dy * dy;
        const double t = ((p.x - e.start.x) * dx + (p.y - e.start.y) * dy) / len2;
        const double len = std::sqrt(len2);
        return t < 0 ? -t * len : (t > 1 ? (t - 1) * len : 0);
    }
    const lARC a = e;
    const double qx = p.x - a.centre.x, qy = p.y - a.centre.y;
    const double as = std::atan2(double(a.start.y), double(a.start.x));
    double tq = as - std::atan2(qy, qx), sweep = a.sweep_angle();
    while (tq < 0)
        tq += 2 * M_PI;
    while (tq >= 2 * M_PI)
        tq -= 2 * M_PI;
    if (tq <= sweep)
        return 0;
    return std::min(std::hypot(p.x - a.start_abs().x, p.y - a.start_abs().y),
                    std::hypot(p.x - a.end_abs().x, p.y - a.end_abs().y));
}

double distance_to_edge_real(const dPOINT& p, const lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        const double dx = double(e.end.x) - e.start.x, dy = double(e.end.y) - e.start.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 == 0 ? 0 : ((p.x - e.start.x) * dx + (p.y - e.start.y) * dy) / len2;
        t = std::max(0.0, std::min(1.0, t));
        return std::hypot(p.x - (e.start.x + t * dx), p.y - (e.start.y + t * dy));
    }
    if (outside_extent(p, e) == 0)
        return std::fabs(std::hypot(p.x - e.centre.x, p.y - e.centre.y) - e.radius);
    return outside_extent(p, e);
}

std::vector<lPOINT> ends(const lPOLY_EDGE& e) {
    if (e.is_arc())
        return {e.start_abs(), e.end_abs()};
    return {e.start, e.end};
}

// An end of one edge lying within the widest candidate tolerance (1.2) of the other.
bool is_allowed_end_snap(const dPOINT& p, const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    for (int k = 0; k < 2; ++k) {
        const lPOLY_EDGE& e = k ? b : a;
        const lPOLY_EDGE& other = k ? a : b;
        for (const lPOINT& q : ends(e))
            if (p == dPOINT(q) && distance_to_edge_real(p, other) <= 1.25)
                return true;
    }
    return false;
}

// The carriers' distance from touching is below one unit: a line within 1 of tangency, or
// circles within 1 of touching from outside or inside.
bool carriers_nearly_touch(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    if (a.is_arc() && b.is_arc()) {
        const double d =
            std::hypot(double(a.centre.x) - b.centre.x, double(a.centre.y) - b.centre.y);
        return std::fabs(d - (double(a.radius) + b.radius)) < 1 ||
               std::fabs(d - std::fabs(double(a.radius) - b.radius)) < 1;
    }
    const lPOLY_EDGE& arc = a.is_arc() ? a : b;
    const lPOLY_EDGE& seg = a.is_arc() ? b : a;
    const double dx = double(seg.end.x) - seg.start.x, dy = double(seg.end.y) - seg.start.y;
    const double h = std::fabs(dx * (double(arc.centre.y) - seg.start.y) -
                               dy * (double(arc.centre.x) - seg.start.x)) /
                     std::hypot(dx, dy);
    return std::fabs(h - arc.radius) < 1;
}

// The sine of the angle at which the carriers cross at x. Crossing more shallowly than about
// 3 degrees, two edges run within a unit of each other for tens of units, and the rules snap
// such a meeting to a near end.
double crossing_sine(const dPOINT& x, const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    auto direction = [&](const lPOLY_EDGE& e) {
        // Along a segment; along the radius for an arc (the tangent turned a quarter).
        const dPOINT d = e.is_arc()
                             ? dPOINT(x.x - e.centre.x, x.y - e.centre.y)
                             : dPOINT(double(e.end.x) - e.start.x, double(e.end.y) - e.start.y);
        const double len = std::hypot(d.x, d.y);
        return dPOINT(d.x / len, d.y / len);
    };
    const dPOINT u = direction(a), v = direction(b);
    const double cross = std::fabs(u.x * v.y - u.y * v.x), dot = std::fabs(u.x * v.x + u.y * v.y);
    // One radius and one segment direction: the angle between tangent and segment is the
    // complement.
    return a.is_arc() != b.is_arc() ? dot : cross;
}

struct Tally {
    int points = 0, snaps = 0, checked_exact = 0;
};

// The checks common to the curved cases.
void check_curved(const lPOLY_EDGE& a, const lPOLY_EDGE& b, int i, Tally& tally) {
    const std::vector<dPOINT> got = dend_points(intersect_edges_real(a, b));
    const std::vector<dPOINT> exact = exact_carrier_points(a, b);
    for (const dPOINT& p : got) {
        ++tally.points;
        bool ok = false;
        for (const dPOINT& x : exact)
            ok = ok || (chebyshev(p, x) <= 0.5 && outside_extent(x, a) <= 0.5 &&
                        outside_extent(x, b) <= 0.5);
        if (!ok && is_allowed_end_snap(p, a, b)) {
            ok = true;
            ++tally.snaps;
        }
        // Carriers that miss each other by a hair: the foot of a segment passing within 0.49
        // outside the circle, the contact of two circles within 0.04 of touching.
        if (!ok && exact.empty()) {
            ok = distance_to_edge_real(p, a) <= 0.5 && distance_to_edge_real(p, b) <= 0.5;
            tally.snaps += ok;
        }
        ASSERT_TRUE(ok) << i << " " << text(a) << " | " << text(b) << " reported (" << p.x << ", "
                        << p.y << ")";
    }
    // Completeness: a meeting point well inside both edges is reported, unless the carriers
    // are within a unit of touching (then the rules may answer a near end for a meeting point
    // far along a shallow crossing).
    if (carriers_nearly_touch(a, b))
        return;
    for (const dPOINT& x : exact) {
        if (outside_extent(x, a) > 0 || outside_extent(x, b) > 0)
            continue;
        bool clear = exact.size() == 2 && chebyshev(exact[0], exact[1]) > 3 &&
                     crossing_sine(x, a, b) >= 0.05;
        for (const lPOLY_EDGE* e : {&a, &b})
            for (const lPOINT& q : ends(*e))
                clear = clear && chebyshev(x, dPOINT(q)) > 16;
        if (!clear)
            continue;
        ++tally.checked_exact;
        bool found = false;
        for (const dPOINT& p : got)
            found = found || chebyshev(p, x) <= 0.5;
        ASSERT_TRUE(found) << i << " " << text(a) << " | " << text(b) << " misses (" << x.x << ", "
                           << x.y << ")";
    }
}

TEST(EdgeIntersectionOracle, SegmentPairs) {
    Maker m(20261214);
    Tally tally;
    int meetings = 0;
    for (int i = 0; i < SEGMENT_PAIRS; ++i) {
        const double s = m.scale();
        const lPOINT anchor(m.coord(), m.coord());
        lPOLY_EDGE a = m.segment(anchor, s), b = m.segment(anchor, s);
        switch (m.pick(6)) {
        case 0: // sharing an end
            b.start = a.end;
            break;
        case 1: // an end on or next to the other segment
            b.start = m.point_near(m.point_on(a), 1.0);
            break;
        case 2: // axis-parallel pieces on one line
            a.end.y = a.start.y;
            b.start.y = b.end.y = a.start.y + m.pick(2);
            break;
        default:
            break;
        }
        if (a.start == a.end || b.start == b.end)
            continue;
        const K::Segment_2 sa(K::Point_2(a.start.x, a.start.y), K::Point_2(a.end.x, a.end.y));
        const K::Segment_2 sb(K::Point_2(b.start.x, b.start.y), K::Point_2(b.end.x, b.end.y));
        const std::vector<dPOINT> got = dend_points(intersect_edges_real(a, b));
        const auto x = CGAL::intersection(sa, sb);
        if (x)
            ++meetings;
        // Where the segments meet, something is reported.
        ASSERT_TRUE(!x || !got.empty()) << i << " " << text(a) << " | " << text(b);
        for (const dPOINT& p : got) {
            ++tally.points;
            bool ok = false;
            if (x) {
                const K::Point_2 q(p.x, p.y);
                double d2;
                if (const K::Point_2* xp = boost::get<K::Point_2>(&*x))
                    d2 = CGAL::to_double(CGAL::squared_distance(*xp, q));
                else
                    d2 = CGAL::to_double(CGAL::squared_distance(boost::get<K::Segment_2>(*x), q));
                ok = d2 <= 0.25;
            }
            if (!ok && is_allowed_end_snap(p, a, b)) {
                ok = true;
                ++tally.snaps;
            }
            ASSERT_TRUE(ok) << i << " " << text(a) << " | " << text(b) << " reported (" << p.x
                            << ", " << p.y << ")";
        }
    }
    EXPECT_GT(meetings, SEGMENT_PAIRS / 10);
    EXPECT_GT(tally.snaps, SEGMENT_PAIRS / 100);
}

// Runs `count` cases made by make(maker, anchor, scale, a, b) (false: no case) through
// check_curved.
template <class MAKE> Tally run_curved(uint64_t seed, int count, MAKE make) {
    Maker m(seed);
    Tally tally;
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        const double s = m.scale();
        const lPOINT anchor(m.coord(), m.coord());
        lPOLY_EDGE a, b;
        if (make(m, anchor, s, a, b))
            check_curved(a, b, i, tally);
    }
    return tally;
}

TEST(EdgeIntersectionOracle, SegmentArcPairs) {
    const Tally tally =
        run_curved(77, SEGMENT_ARC_PAIRS,
                   [](Maker& m, const lPOINT& anchor, double s, lPOLY_EDGE& a, lPOLY_EDGE& b) {
                       a = m.arc(anchor, s);
                       b = m.segment(a.centre, s);
                       switch (m.pick(4)) {
                       case 0: // from the arc's end
                           b.start = a.end_abs();
                           break;
                       case 1: // an end on or next to the arc
                           b.start = m.point_near(m.point_on(a), 1.0);
                           break;
                       default:
                           break;
                       }
                       const bool usable = b.start != b.end;
                       if (m.pick(2))
                           std::swap(a, b);
                       return usable;
                   });
    EXPECT_GT(tally.points, SEGMENT_ARC_PAIRS / 5);
    EXPECT_GT(tally.checked_exact, SEGMENT_ARC_PAIRS / 10);
    EXPECT_GT(tally.snaps, SEGMENT_ARC_PAIRS / 100);
}

TEST(EdgeIntersectionOracle, ArcPairs) {
    const Tally tally =
        run_curved(4242, ARC_PAIRS,
                   [](Maker& m, const lPOINT& anchor, double s, lPOLY_EDGE& a, lPOLY_EDGE& b) {
                       a = m.arc(anchor, s);
                       b = m.arc(a.centre, s);
                       return a.centre != b.centre;
                   });
    EXPECT_GT(tally.points, ARC_PAIRS / 5);
    EXPECT_GT(tally.checked_exact, ARC_PAIRS / 10);
}

} // namespace
