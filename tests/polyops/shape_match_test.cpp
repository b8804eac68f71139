// Shapes that match within a tolerance: identical squares, squares of different sizes, a square
// and the same square with a notch, and the inscribed centre that places a difference marker.

#include "polyops/shape_match.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

lPOLYGROUP_CHAIN chain_of(std::vector<lPOINT> pts) {
    lPOLY p(pts.data(), int(pts.size()));
    p.orient(false);
    lPOLYGROUP_CHAIN c;
    c.assign_polygon(p);
    return c;
}

lPOLYGROUP_CHAIN square(int32_t side) {
    return chain_of({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

// The square of side 1000 with a notch `width` wide and 300 deep cut into its top edge.
lPOLYGROUP_CHAIN notched(int32_t width) {
    const int32_t a = 500 - width / 2, b = a + width;
    return chain_of(
        {{0, 0}, {1000, 0}, {1000, 1000}, {b, 1000}, {b, 700}, {a, 700}, {a, 1000}, {0, 1000}});
}

TEST(ShapeMatch, IdenticalSquaresMatchWithinAnyTolerance) {
    for (const int32_t d : {0, 1, 50})
        EXPECT_TRUE(shape_match::groups_match_within(square(1000), d, square(1000))) << d;
}

TEST(ShapeMatch, SizesDifferingByMoreThanTheToleranceDoNot) {
    EXPECT_FALSE(shape_match::groups_match_within(square(1000), 10, square(1020)));
}

TEST(ShapeMatch, NarrowNotchMatchesAWideOneDoesNot) {
    // A notch of width 2 d cannot hold a circle of diameter d - 3... only when it is narrower
    // than that circle: the notch of 40 holds a circle of 40, which with 3 exceeds d = 40.
    EXPECT_TRUE(shape_match::groups_match_within(square(1000), 50, notched(40)));
    EXPECT_FALSE(shape_match::groups_match_within(square(1000), 50, notched(100)));
}

TEST(ShapeMatch, NarrowRegionGivesNoMarkerPoint) {
    lPOLYGROUP thin(lPOLY(lRECT{0, 0, 1000, 20}));
    EXPECT_TRUE(inscribed_centre_if_fits(thin, 30).is_invalid());
    const lPOINT c = inscribed_centre_if_fits(thin, 20);
    ASSERT_FALSE(c.is_invalid());
    EXPECT_EQ(c.y, 10);
}

} // namespace
