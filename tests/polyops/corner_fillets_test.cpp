// Rounding and sharpening corners.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "polyops/corner_fillets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

lPOLY square(int32_t a) {
    lPOLY p(lRECT{0, 0, a, a});
    p.orient(false);
    return p;
}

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

TEST(CornerFillets, ByDepthAtARightAngle) {
    lPOLY_EDGE arc;
    ASSERT_TRUE(fillet_corner(false, 100, {0, 1000}, {0, 0}, {1000, 0}, arc));
    const double s = std::sin(M_PI / 4);
    EXPECT_NEAR(arc.radius, 100 * s / (1 - s), 1.0);
}

TEST(CornerFillets, InLineEdgesAndOversizedFilletsStaySharp) {
    lPOLY_EDGE arc;
    EXPECT_FALSE(fillet_corner(true, 10, {0, 0}, {100, 0}, {200, 0}, arc));
    EXPECT_FALSE(fillet_corner(true, 500, {0, 100}, {0, 0}, {100, 0}, arc));
    lPOLY p = square(100);
    EXPECT_FALSE(p.round_corners(true, 500));
    EXPECT_EQ(p.count, 4);
}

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
    const lPOINT pts[] = {{0, 0}, {2000, 0}, {1000, 1732}};
    lPOLY t(pts, 3);
    t.orient(false);
    ASSERT_TRUE(t.round_corners(true, 20));
    EXPECT_FALSE(t.sharpen_small_arcs(100));
}

} // namespace
