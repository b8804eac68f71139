// Random cases against CGAL's exact kernel: orientation and segment intersection must agree
// exactly; distances and intersection points within one unit.

#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"
#include "geometry/intersection.h"
#include "geometry/orientation.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Point = K::Point_2;
using Segment = K::Segment_2;

// Number of random cases. The distance test runs a quarter of them, and the minimum counts at the
// end of the other tests scale with it.
constexpr int CASES = 1000000;

// 32-bit integers convert to the kernel without rounding, so the reference results start from the
// same input as the tested code.
Point cg(const lPOINT& p) {
    return Point(p.x, p.y);
}

std::string text(const END_PTS& s) {
    return "(" + std::to_string(s.p1.x) + "," + std::to_string(s.p1.y) + ")-(" +
           std::to_string(s.p2.x) + "," + std::to_string(s.p2.y) + ")";
}
Segment cg(const END_PTS& s) {
    return Segment(cg(s.p1), cg(s.p2));
}

// Points at mixed scales, with shared ends and collinear points often enough to reach the
// degenerate cases that uniform coordinates would almost never produce.
class CaseMaker {
public:
    explicit CaseMaker(uint64_t seed) : rng_(seed) {}

    lPOINT point() {
        static constexpr int32_t scales[] = {8, 1000, 1000000, 1000000000};
        // The scale is drawn anew for each point, so one segment can join a point near the origin
        // to one a billion units away. With 1e9 as the largest scale, the difference of two
        // coordinates is at most 2e9 and still fits in int32_t.
        const int32_t s = scales[pick(4)];
        std::uniform_int_distribution<int32_t> d(-s, s);
        return {d(rng_), d(rng_)};
    }

    // Two segments, sometimes touching, sharing an end or lying on one line.
    void segments(END_PTS& a, END_PTS& b) {
        a = {point(), point()};
        b = {point(), point()};
        // Three of the eight outcomes force a special position; the other five keep the two
        // independent segments.
        switch (pick(8)) {
        case 0:
            b.p1 = a.p2;
            break;
        case 1: { // b on a's line, at integer multiples of a reduced direction
            const int64_t dx = int64_t(a.p2.x) - a.p1.x, dy = int64_t(a.p2.y) - a.p1.y;
            // g counts the lattice steps from a.p1 to a.p2. For a = (0,0)-(6,4), g is 2 and the
            // step is (3, 2), so k = 3 gives (9, 6), exactly on the line but beyond a's end.
            const int64_t g = std::gcd(std::llabs(dx), std::llabs(dy));
            // A zero-length a has no direction to follow, so b stays random.
            if (g == 0)
                break;
            const int64_t ux = dx / g, uy = dy / g;
            std::uniform_int_distribution<int64_t> k(-int64_t(g) - 2, int64_t(g) + 2);
            const int64_t k1 = k(rng_), k2 = k(rng_);
            const int64_t x1 = a.p1.x + k1 * ux, y1 = a.p1.y + k1 * uy;
            const int64_t x2 = a.p1.x + k2 * ux, y2 = a.p1.y + k2 * uy;
            // Points beyond the largest scale are dropped and b stays random, which also keeps the
            // casts to int32_t in range. The sums themselves reach only a few billion and fit in
            // 64 bits.
            if (std::llabs(x1) <= 1000000000 && std::llabs(y1) <= 1000000000 &&
                std::llabs(x2) <= 1000000000 && std::llabs(y2) <= 1000000000)
                b = {int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
            break;
        }
        case 2: // b's end on a (at its midpoint, when that is a lattice point)
            // When a coordinate sum is odd the midpoint is truncated, and b.p1 can then miss a by
            // less than a unit, which is a hard case for the sign of the orientation.
            b.p1 = mid_point(a.p1, a.p2);
            break;
        default:
            break;
        }
    }

    // The distribution includes both bounds, so the result is 0 to n - 1 and n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    std::mt19937_64 rng_;
};

int sign_of(CGAL::Orientation o) {
    return o == CGAL::LEFT_TURN ? 1 : (o == CGAL::RIGHT_TURN ? -1 : 0);
}

TEST(ExactOracle, OrientationAndSegmentIntersection) {
    CaseMaker m(20261213);
    int crossings = 0, collinear = 0;
    for (int i = 0; i < CASES; ++i) {
        END_PTS a, b;
        m.segments(a, b);
        // The tested point is the first argument here but the last one in CGAL's orientation,
        // which takes the line's two points first.
        const int side = point_side_of_line(b.p1, a.p1, a.p2);
        ASSERT_EQ(side, sign_of(CGAL::orientation(cg(a.p1), cg(a.p2), cg(b.p1))))
            << i << " " << text(a) << " " << text(b);
        collinear += side == 0;

        const Segment sa = cg(a), sb = cg(b);
        const bool meet = CGAL::do_intersect(sa, sb);
        ASSERT_EQ(a.intersects_segment(b), meet) << i << " " << text(a) << " " << text(b);
        const auto x = CGAL::intersection(sa, sb);
        // The exact intersection is empty, a point or a segment. The pointer is null for a
        // segment, which marks a collinear overlap.
        const Point* exact = x ? boost::get<Point>(&*x) : nullptr;
        const bool collinear_overlap = x && !exact;
        // crosses_or_touches leaves out collinear contact, and so does degenerate (point) a or b
        // lying on the other's line.
        if (!collinear_overlap && !a.is_collinear_with(b))
            ASSERT_EQ(a.crosses_or_touches(b), meet) << i << " " << text(a) << " " << text(b);
        // Collinear segments that share just an end also give an exact point, but
        // crosses_or_touches leaves them out, so no intersection point is requested for them.
        if (exact && a.crosses_or_touches(b)) {
            ++crossings;
            const lPOINT q = a.intersect(b);
            ASSERT_FALSE(q.is_invalid()) << i << " " << text(a) << " " << text(b);
            ASSERT_LE(std::fabs(CGAL::to_double(CGAL::exact(exact->x())) - q.x), 1.0)
                << i << " " << text(a) << " " << text(b);
            ASSERT_LE(std::fabs(CGAL::to_double(CGAL::exact(exact->y())) - q.y), 1.0)
                << i << " " << text(a) << " " << text(b);
            // Rounding must not push the point outside either segment's bounding box.
            ASSERT_TRUE(a.box_contains(q) && b.box_contains(q))
                << i << " " << text(a) << " " << text(b);
        }
    }
    // The generator must actually reach the cases that matter.
    EXPECT_GT(crossings, CASES / 20);
    // One case in eight asks for a collinear b, so 2 % leaves room for the draws that were
    // dropped.
    EXPECT_GT(collinear, CASES / 50);
}

TEST(ExactOracle, DistancesWithinOneUnit) {
    CaseMaker m(7);
    for (int i = 0; i < CASES / 4; ++i) {
        END_PTS a, b;
        m.segments(a, b);
        const double exact =
            std::sqrt(CGAL::to_double(CGAL::exact(CGAL::squared_distance(cg(a), cg(b)))));
        const uint32_t d = segment_distance(a, b);
        // Two points with coordinates up to 1e9 can be 2.83e9 apart. From 2147483647 on the
        // distance is reported as the fixed value 0x80000000, so there is nothing closer to
        // compare.
        if (exact >= 2147483647.0) {
            ASSERT_EQ(d, 0x80000000u);
            continue;
        }
        ASSERT_LE(std::fabs(double(d) - exact), 1.0) << i << " " << text(a) << " " << text(b);
        // The pair realises the distance (each end rounded once).
        ASSERT_LE(std::fabs(g_edge_pair.p1.distance(g_edge_pair.p2) - exact), 1.5)
            << i << " " << text(a) << " " << text(b);

        const double to_point =
            std::sqrt(CGAL::to_double(CGAL::exact(CGAL::squared_distance(cg(a), cg(b.p1)))));
        // b.p1 can be much farther from a than the nearest point of b, so the limit is checked
        // again for this distance.
        if (to_point < 2147483647.0)
            ASSERT_LE(std::fabs(double(a.distance_to(b.p1.x, b.p1.y)) - to_point), 1.0)
                << i << " " << text(a) << " " << text(b);
    }
}

// Circle intersections: existence against exact integer arithmetic (away from tangency, where
// the tolerance decides), and every point found within one unit of both circles.
TEST(ExactOracle, CircleIntersectionsWithinOneUnit) {
    CaseMaker m(99);
    std::mt19937_64 rng(5);
    int found = 0;
    for (int i = 0; i < CASES; ++i) {
        const lPOINT c1 = m.point(), c2 = m.point();
        // Coinciding centres would give 0 and leave the radius range below empty, hence the
        // minimum of 1.
        const double span = std::max(1.0, c1.distance(c2));
        // Radii up to 1.5 times the centre distance produce all arrangements. For centres 100
        // apart, 60 and 70 cross, 20 and 30 stay apart, and 140 and 20 are nested.
        std::uniform_int_distribution<int64_t> rd(1, int64_t(std::min(2e9, span * 1.5)));
        const int64_t r1 = rd(rng), r2 = rd(rng);
        const dEND_PTS d = intersect_circles({c1.x, c1.y, double(r1)}, {c2.x, c2.y, double(r2)});
        const __int128 dx = c2.x - __int128(c1.x), dy = c2.y - __int128(c1.y);
        const __int128 d2 = dx * dx + dy * dy;
        // Radii up to 2e9 give a squared sum of 1.6e19, which overflows 64 bits, so the comparison
        // is done in 128 bits.
        const __int128 outer = __int128(r1 + r2) * (r1 + r2), inner = __int128(r1 - r2) * (r1 - r2);
        const double dist = std::sqrt(double(d2));
        const bool near_tangent = std::fabs(dist - double(r1 + r2)) < 0.1 ||
                                  std::fabs(dist - std::fabs(double(r1 - r2))) < 0.1;
        // Concentric circles must report no points, even with equal radii, where the circles
        // coincide.
        if (d2 == 0) {
            ASSERT_TRUE(d.is_none());
            continue;
        }
        // Circles meet exactly when the centre distance lies between the difference and the sum of
        // the radii; both sides are compared squared to avoid a root.
        if (!near_tangent)
            ASSERT_EQ(!d.is_none(), d2 <= outer && d2 >= inner)
                << i << " " << text({c1, c2}) << " " << r1 << " " << r2;
        const END_PTS e = d.to_end_pts();
        for (const lPOINT& p : {e.p1, e.p2}) {
            if (p.is_invalid())
                continue;
            ++found;
            ASSERT_LE(std::fabs(p.distance(c1) - double(r1)), 1.0)
                << i << " " << text({c1, c2}) << " " << r1 << " " << r2;
            ASSERT_LE(std::fabs(p.distance(c2) - double(r2)), 1.0)
                << i << " " << text({c1, c2}) << " " << r1 << " " << r2;
        }
    }
    EXPECT_GT(found, CASES / 20);
}

TEST(ExactOracle, SegmentAndCircleWithinOneUnit) {
    CaseMaker m(3);
    std::mt19937_64 rng(11);
    int found = 0;
    for (int i = 0; i < CASES; ++i) {
        const END_PTS s(m.point(), m.point());
        // Equal ends define no line, and the checks below need one.
        if (s.p1 == s.p2)
            continue;
        const lPOINT c = m.point();
        const double reach = std::max(1.0, c.distance(mid_point(s.p1, s.p2)));
        std::uniform_int_distribution<int64_t> rd(1, int64_t(std::min(2e9, reach * 1.5)));
        const double r = double(rd(rng));
        // The radius is a whole number of at most 2e9, so the cast loses nothing.
        lARC circle = lARC::make_circle(c, int32_t(r));
        const END_PTS e = intersect_arc_segment(circle, s);
        const double line_dist = std::sqrt(
            CGAL::to_double(CGAL::squared_distance(K::Line_2(cg(s.p1), cg(s.p2)), cg(c))));
        for (const lPOINT& p : {e.p1, e.p2}) {
            if (p.is_invalid())
                continue;
            ++found;
            ASSERT_LE(std::fabs(p.distance(c) - r), 1.0)
                << i << " " << text(s) << " " << c.x << "," << c.y << " " << r;
            ASSERT_LE(std::sqrt(CGAL::to_double(
                          CGAL::squared_distance(K::Line_2(cg(s.p1), cg(s.p2)), cg(p)))),
                      1.0)
                << i << " " << text(s) << " " << c.x << "," << c.y << " " << r;
        }
        // A line well inside the circle, with both ends of the segment well outside, crosses.
        const double e1 = s.p1.distance(c), e2 = s.p2.distance(c);
        // The segment itself must come close to the centre, not just its line. With radius 10
        // about the origin, (20,0)-(40,0) has line distance 0 and both ends outside, yet it does
        // not cross; its squared distance of 400 is above 64 and rules it out.
        if (s.p1 != s.p2 && line_dist < r - 2 && e1 > r + 2 && e2 > r + 2 &&
            CGAL::to_double(CGAL::exact(CGAL::squared_distance(cg(s), cg(c)))) < (r - 2) * (r - 2))
            ASSERT_FALSE(e.p1.is_invalid() || e.p2.is_invalid())
                << i << " " << text(s) << " " << c.x << "," << c.y << " " << r;
    }
    EXPECT_GT(found, CASES / 40);
}

} // namespace
