// Rounding and sharpening corners.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "polyops/corner_fillets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Checks rounding of polygon corners and its two inverses, sharpen_small_arcs and
// remove_arc_chamfers, on shapes whose results can be worked out by hand. Most tests build a ring,
// round it, then inspect its edges, area or vertices; the inverse tests start from a rounded shape
// and expect the sharp one back. Calls that find nothing to do must return false, and where a copy
// was kept the polygon must still equal it.
lPOLY square(int32_t a) {
    lPOLY p(lRECT{0, 0, a, a});
    p.orient(false);
    return p;
}

// The two lengths keep the value of the last arc and the last straight edge seen, so they describe
// the whole ring only when all its arcs, or all its straights, are alike.
struct EdgeCounts {
    int arcs = 0, straights = 0;
    double arc_radius = 0, straight_length = 0;
};

EdgeCounts counts(const lPOLY& p) {
    EdgeCounts c;
    EDGE_CHAIN chain(p, true);
    for (const lPOLY_EDGE& e : chain.edges) {
        if (e.is_arc()) {
            ++c.arcs;
            c.arc_radius = e.radius;
        } else {
            ++c.straights;
            c.straight_length = e.length();
        }
    }
    return c;
}

TEST(CornerFillets, SquareByRadiusGetsFourQuarterArcs) {
    lPOLY p = square(100);
    ASSERT_TRUE(p.round_corners(true, 10));
    const EdgeCounts c = counts(p);
    EXPECT_EQ(c.arcs, 4);
    EXPECT_EQ(c.straights, 4);
    EXPECT_EQ(c.arc_radius, 10);
    EXPECT_NEAR(c.straight_length, 80, 1e-9);
    EXPECT_NEAR(p.area(), 100.0 * 100 - (4 - M_PI) * 100, 2.0);
}

// Depth is the distance from the corner to the arc, r/s - r with s the sine of half the corner
// angle. Solved for r at depth 100 and 90 degrees this gives about 241.4.
TEST(CornerFillets, ByDepthAtARightAngle) {
    lPOLY_EDGE arc;
    ASSERT_TRUE(fillet_corner(false, 100, {0, 1000}, {0, 0}, {1000, 0}, arc));
    const double s = std::sin(M_PI / 4);
    EXPECT_NEAR(arc.radius, 100 * s / (1 - s), 1.0);
}

TEST(CornerFillets, InLineEdgesAndOversizedFilletsStaySharp) {
    lPOLY_EDGE arc;
    EXPECT_FALSE(fillet_corner(true, 10, {0, 0}, {100, 0}, {200, 0}, arc));
    // At a right angle the tangent points lie one radius from the corner, so 500 can't fit on
    // edges 100 long.
    EXPECT_FALSE(fillet_corner(true, 500, {0, 100}, {0, 0}, {100, 0}, arc));
    lPOLY p = square(100);
    EXPECT_FALSE(p.round_corners(true, 500));
    EXPECT_EQ(p.count, 4);
}

// The chamfer is about 7 units long, while a fillet of radius 50 at each of its 45-degree turns
// would take about 20.7 units of it. Both can't fit, so one arc replaces the chamfer and both its
// corners.
TEST(CornerFillets, ShortChamferBecomesOneFillet) {
    const lPOINT pts[] = {{0, 0}, {1000, 0}, {1000, 995}, {995, 1000}, {0, 1000}};
    lPOLY p(pts, 5);
    p.orient(false);
    ASSERT_TRUE(p.round_corners(true, 50));
    const EdgeCounts c = counts(p);
    EXPECT_EQ(c.arcs, 4); // three square corners and the chamfer
    EXPECT_EQ(c.straights, 4);
}

TEST(CornerFillets, SharpenSmallArcsUndoesAFillet) {
    lPOLY rounded = square(100);
    ASSERT_TRUE(rounded.round_corners(true, 10));
    lPOLY too_small = rounded;
    // The radius limit is inclusive: 9 leaves arcs of radius 10 alone, and 10 removes them.
    EXPECT_FALSE(too_small.sharpen_small_arcs(9));
    EXPECT_TRUE(too_small == rounded);
    ASSERT_TRUE(rounded.sharpen_small_arcs(10));
    EXPECT_EQ(rounded.count, 4);
    EXPECT_FALSE(rounded.has_arcs());
    EXPECT_NEAR(std::fabs(rounded.area()), 100.0 * 100, 1e-9);
}

TEST(CornerFillets, ArcsOfMoreThan91DegreesStay) {
    // A 120-degree fillet-like arc between two tangent edges.
    lPOLY tri(lRECT{0, 0, 1000, 1000});
    // 1732 is 1000 times the square root of 3, rounded, so every corner is 60 degrees and its
    // fillet turns by 120.
    const lPOINT pts[] = {{0, 0}, {2000, 0}, {1000, 1732}};
    lPOLY t(pts, 3);
    t.orient(false);
    ASSERT_TRUE(t.round_corners(true, 20));
    // The limit of 100 is well above the radius of 20, so only the angle can keep these arcs.
    EXPECT_FALSE(t.sharpen_small_arcs(100));
}

// Removing arc chamfers gives back the corners that rounding by the same radius took away: the
// shapes' vertices return within a unit or two (the fillets' tangent points were rounded).
struct ChamferRoundTrip {
    const char* name;
    std::vector<lPOINT> points;
    bool open;
    int32_t radius;
};

class RemoveArcChamfers : public ::testing::TestWithParam<ChamferRoundTrip> {};

std::vector<lPOINT> vertex_points(const lPOLY& p) {
    std::vector<lPOINT> out;
    // Vertices are reached through next_vertex_index and not by adding one to i, so n counts them
    // and ends the loop.
    for (int32_t i = 0, n = 0; n < p.count; i = p.next_vertex_index(i), ++n)
        out.push_back(p.vertex_point(i));
    return out;
}

TEST_P(RemoveArcChamfers, RoundThenRemoveGivesTheCornersBack) {
    const ChamferRoundTrip& c = GetParam();
    lPOLY p(c.points.data(), int32_t(c.points.size()));
    if (c.open)
        p.flags |= POLY_OPEN;
    // Taken after the open flag is set, so the reference points and the rounded copy come from the
    // same kind of shape.
    const std::vector<lPOINT> before = vertex_points(p);
    lPOLY rounded = p;
    ASSERT_TRUE(rounded.round_corners(true, c.radius));
    ASSERT_TRUE(rounded.has_arcs());
    lPOLY other_radius = rounded;
    EXPECT_FALSE(remove_arc_chamfers(other_radius, c.radius + 50)) << "another radius stays";
    EXPECT_TRUE(other_radius == rounded);
    ASSERT_TRUE(remove_arc_chamfers(rounded, c.radius));
    EXPECT_FALSE(rounded.has_arcs());
    EXPECT_EQ(rounded.is_open(), c.open);
    const std::vector<lPOINT> after = vertex_points(rounded);
    // With equal counts, looking up the nearest point for each old corner is enough to notice
    // extra vertices as well.
    ASSERT_EQ(after.size(), before.size());
    // Compares by distance and not by index, since the rebuilt polygon may start at another
    // corner.
    for (const lPOINT& b : before) {
        double nearest = 1e18;
        for (const lPOINT& a : after)
            nearest = std::min(nearest, std::hypot(double(a.x) - b.x, double(a.y) - b.y));
        EXPECT_LE(nearest, 2.0) << "corner " << b.x << "," << b.y;
    }
    EXPECT_FALSE(remove_arc_chamfers(rounded, c.radius)) << "nothing left to remove";
}

// Each radius has to leave room on the edges. The tightest corner is ThinTriangle's at (40000,0),
// about 13.7 degrees: radius 500 puts its tangent points some 4,170 units away, on edges of over
// 38,000. In OpenElbow only the two inner vertices are rounded.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RemoveArcChamfers,
    ::testing::Values(
        ChamferRoundTrip{"Square", {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, false, 1000},
        ChamferRoundTrip{"SlantedQuadrilateral",
                         {{0, 0}, {12345, 2311}, {9876, 15001}, {-2100, 8800}},
                         false,
                         700},
        ChamferRoundTrip{"ThinTriangle", {{0, 0}, {40000, 0}, {3000, 9000}}, false, 500},
        ChamferRoundTrip{
            "OpenElbow", {{0, 0}, {20000, 0}, {20000, 13000}, {31000, 24000}}, true, 1500}),
    [](const ::testing::TestParamInfo<ChamferRoundTrip>& info) { return info.param.name; });

TEST(RemoveArcChamfersEdges, OnlyArcsBetweenTwoStraightTangentEdgesGo) {
    // A full circle has no straight neighbours; a zero radius asks for nothing.
    lPOLY circle = lPOLY::from_circle(0, 0, 1000);
    EXPECT_FALSE(remove_arc_chamfers(circle, 1000));
    lPOLY rounded = square(100);
    ASSERT_TRUE(rounded.round_corners(true, 10));
    EXPECT_FALSE(remove_arc_chamfers(rounded, 0));
    // Arcs larger than 91 degrees, which sharpen_small_arcs keeps, are chamfers here too.
    const lPOINT pts[] = {{0, 0}, {2000, 0}, {1000, 1732}};
    lPOLY t(pts, 3);
    ASSERT_TRUE(t.round_corners(true, 20));
    ASSERT_TRUE(remove_arc_chamfers(t, 20));
    // All three arcs, each replaced by one corner, leave a plain triangle.
    EXPECT_EQ(t.count, 3);
}

} // namespace
