#include "geometry/edge_queries.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/path_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

lPOLY square(int32_t a, bool clockwise) {
    lPOLY p(lRECT{0, 0, a, a});
    p.orient(clockwise);
    return p;
}

struct RingCase {
    bool clockwise;
    int32_t d; // right of the traversal
    double perimeter;
    double area; // unsigned
};

class SquareOffset : public ::testing::TestWithParam<RingCase> {};

TEST_P(SquareOffset, PerimeterAndAreaAreExact) {
    const RingCase c = GetParam();
    lPOLY out;
    ASSERT_TRUE(offset_ring(square(1000, c.clockwise), c.d, out));
    EXPECT_NEAR(out.perimeter(), c.perimeter, 1.0);
    EXPECT_NEAR(std::fabs(out.area()), c.area, c.area * 1e-4);
    lPOLY copy = out;
    EXPECT_EQ(copy.is_clockwise(), c.clockwise);
}

// Outward the corners become quarter circles: 4a + 2 pi d and a^2 + 4 a d + pi d^2; inward the
// square shrinks to side a - 2d.
INSTANTIATE_TEST_SUITE_P(
    Rings, SquareOffset,
    ::testing::Values(RingCase{false, 100, 4000 + 2 * PI * 100, 1e6 + 4e5 + PI * 1e4},
                      RingCase{true, -100, 4000 + 2 * PI * 100, 1e6 + 4e5 + PI * 1e4},
                      RingCase{false, -100, 3200, 800.0 * 800}, RingCase{true, 100, 3200, 640000},
                      RingCase{false, -499, 8, 4}));

TEST(PathOffset, RingCollapsesWhenTheOffsetEatsIt) {
    lPOLY out;
    EXPECT_FALSE(offset_ring(square(1000, false), -600, out));
    EXPECT_FALSE(offset_ring(square(1000, false), 0, out));
    lPOLY circle(0, 0, 2000); // radius 1000
    EXPECT_FALSE(offset_ring(circle, circle.is_clockwise() ? 1200 : -1200, out));
}

TEST(PathOffset, CircleChangesRadius) {
    lPOLY circle(5000, 5000, 2000); // radius 1000
    const bool cw = circle.is_clockwise();
    lPOLY out;
    ASSERT_TRUE(offset_ring(circle, cw ? -250 : 250, out)); // outward
    EXPECT_NEAR(out.perimeter(), 2 * PI * 1250, 2.0);
    EXPECT_EQ(out.box, (lRECT{3750, 3750, 6250, 6250}));
    ASSERT_TRUE(offset_ring(circle, cw ? 250 : -250, out)); // inward
    EXPECT_NEAR(out.perimeter(), 2 * PI * 750, 2.0);
}

TEST(PathOffset, ConcaveCornerIsCut) {
    // An L shape, counter-clockwise; outward every corner is convex but the inner one.
    const lPOINT pts[] = {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}};
    lPOLY l(pts, 6);
    l.orient(false);
    lPOLY out;
    ASSERT_TRUE(offset_ring(l, 100, out));
    // The two edges at the concave corner lose d each.
    EXPECT_NEAR(out.perimeter(), 8000 - 200 + 5 * (PI / 2) * 100, 1.5);
    ASSERT_TRUE(offset_ring(l, -100, out));
    // Inward: the five convex corners cut, the concave one rounded.
    EXPECT_NEAR(out.perimeter(), 8000 - 10 * 100 + 2 * 100 - 2 * 100 + (PI / 2) * 100, 1.5);
}

TEST(PathOffset, PolylineShiftsSideways) {
    const lPOINT pts[] = {{0, 0}, {1000, 0}, {1000, 1000}};
    lPOLY open(pts, 3);
    open.flags |= POLY_OPEN;
    open.recount();
    lPOLY out;
    // Right of the first edge is below it: the corner is convex there.
    ASSERT_TRUE(offset_polyline(open, 100, true, 25, out));
    EXPECT_TRUE(out.is_open());
    EXPECT_NEAR(out.perimeter(), 2000 + (PI / 2) * 100, 1.5);
    EXPECT_EQ(out.vertex_point(0), lPOINT(0, -100));
    ASSERT_TRUE(offset_polyline(open, 100, false, 25, out));
    EXPECT_NEAR(out.perimeter(), 2200, 1.0);
    ASSERT_TRUE(offset_polyline(open, -100, true, 25, out));
    EXPECT_NEAR(out.perimeter(), 1800, 1.0);
}

TEST(PathOffset, PolylineLoopsAtShortEdgesAreRemoved) {
    // A step up by less than the offset: the round join of the first corner and the third edge
    // cross, and the detour round the second corner is cut away with its loop.
    const lPOINT pts[] = {{0, 0}, {1000, 0}, {1000, 50}, {2000, 50}};
    lPOLY step(pts, 4);
    step.flags |= POLY_OPEN;
    step.recount();
    lPOLY out;
    ASSERT_TRUE(offset_polyline(step, 100, true, 25, out));
    EXPECT_FALSE(poly_crosses_itself(out));
    EXPECT_NEAR(out.perimeter(), 1000 + PI / 3 * 100 + (1000 - 50 * std::sqrt(3.0)), 1.5);
    out.for_each_vertex([](lPOINT p) { EXPECT_LE(p.y, -50) << p.x; });
}

// The half circle about `centre` from `centre` - (r, 0) over the top to `centre` + (r, 0),
// added to the collector after `before`, then the points after it; the collected polygon.
lPOLY with_half_circle(std::initializer_list<lPOINT> before, lPOINT centre, int32_t r,
                       std::initializer_list<lPOINT> after, bool open) {
    lPOLY_COLLECTOR c;
    c.start();
    for (lPOINT p : before)
        c.add_point(p);
    lARC half;
    half.centre = centre;
    half.start = {-r, 0};
    half.end = {r, 0};
    half.complete(false); // clockwise
    c.add_arc(half, 0);
    for (lPOINT p : after)
        c.add_point(p);
    c.set_open(open);
    lPOLY poly;
    EXPECT_TRUE(c.get(poly));
    poly.recount();
    poly.recompute_arc_flag();
    return poly;
}

// A square with a half-disc notch in its bottom edge, counter-clockwise.
lPOLY notched_square() {
    return with_half_circle({{0, 0}, {4000, 0}}, {5000, 0}, 1000,
                            {{10000, 0}, {10000, 10000}, {0, 10000}}, false);
}

TEST(PathOffset, ArcNotchShrinksOutwardAndGrowsInward) {
    lPOLY ring = notched_square();
    ASSERT_FALSE(ring.is_clockwise());
    lPOLY out;
    ASSERT_TRUE(offset_ring(ring, 100, out));
    // Sides keep their lengths, the notch radius drops to 900, six convex corners get quarter
    // circles of radius 100.
    EXPECT_NEAR(out.perimeter(), 38000 + 900 * PI + 6 * 50 * PI, 2.0);
    ASSERT_TRUE(offset_ring(ring, -100, out));
    // Inward: the notch grows to radius 1100 and cuts the raised bottom edges where y = 100;
    // the square's corners are cut, so the other sides lose 100 at each end.
    const double meet = 5000 - std::sqrt(1100.0 * 1100 - 100.0 * 100);
    const double notch_sweep = PI - 2 * std::asin(100.0 / 1100);
    EXPECT_NEAR(out.perimeter(), 2 * (meet - 100) + 3 * 9800 + 1100 * notch_sweep, 2.0);
}

TEST(PathOffset, OpenArcChangesRadius) {
    const lPOLY open = with_half_circle({{-1000, 0}}, {0, 0}, 1000, {}, true);
    lPOLY out;
    ASSERT_TRUE(offset_polyline(open, 200, true, 10, out)); // right of a clockwise arc: inward
    EXPECT_NEAR(out.perimeter(), 800 * PI, 2.0);
    ASSERT_TRUE(offset_polyline(open, -200, true, 10, out));
    EXPECT_NEAR(out.perimeter(), 1200 * PI, 2.0);
    EXPECT_TRUE(out.is_open());
}

// Teeth narrower than the offset: the raw offset loops at every tooth; what remains keeps its
// distance from the ring everywhere and does not cross itself.
TEST(PathOffset, TeethCloserThanTheOffset) {
    std::vector<lPOINT> pts;
    const int teeth = 60;
    for (int k = 0; k < 2 * teeth; ++k) {
        const double a = PI * k / teeth;
        const double r = (k % 2) ? 100000 : 103000;
        pts.push_back(
            {int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
    }
    lPOLY ring(pts.data(), int(pts.size()));
    ring.orient(false);
    for (int32_t d : {8000, -8000}) {
        lPOLY out;
        ASSERT_TRUE(offset_ring(ring, d, out)) << d;
        EXPECT_FALSE(poly_crosses_itself(out)) << d;
        out.for_each_vertex([&](lPOINT v) {
            uint32_t nearest = UINT32_MAX;
            ring.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                nearest = std::min(nearest, distance_to_edge(v, e));
            });
            EXPECT_GE(nearest, uint32_t(std::abs(d) - 2)) << d << ": " << v.x << "," << v.y;
        });
        lPOLY copy = out;
        EXPECT_FALSE(copy.is_clockwise());
    }
}

TEST(PathOffset, SimplifyKeepsArcsAndDropsNearlyStraightVertices) {
    const lPOINT pts[] = {{0, 0}, {500, 3}, {1000, 0}, {1000, 1000}, {0, 1000}};
    lPOLY p(pts, 5);
    EXPECT_TRUE(simplify_outline(p, 10));
    EXPECT_EQ(p.count, 4);
    EXPECT_FALSE(simplify_outline(p, 10));
    lPOLY circle(0, 0, 2000);
    EXPECT_FALSE(simplify_outline(circle, 100));
    EXPECT_EQ(circle.count, 4);
}

TEST(PathOffset, SelfCrossing) {
    const lPOINT bow[] = {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}};
    EXPECT_TRUE(poly_crosses_itself(lPOLY(bow, 4)));
    EXPECT_FALSE(poly_crosses_itself(square(100, false)));
}

} // namespace
