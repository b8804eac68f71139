#include "geometry/path_offset.h"

#include <gtest/gtest.h>

#include <cmath>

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
