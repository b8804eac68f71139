// Shapes that match within a tolerance: identical squares, squares of different sizes, a square
// and the same square with a notch, and the inscribed centre that places a difference marker.

#include "polyops/shape_match.h"

#include "polyops/medial_axis.h"
#include "polyops/set_operations.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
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


// Crescents (a circle less the same circle moved by s, widest s at the middle) and long strips,
// at tolerances on both sides of their width: whether a marker is placed is what the kit's own
// fine chords say; a marker lies inside its piece, at the centre of a circle that fits in the
// piece and is at most d / 32 + 0.2 units (and a unit of rounding) smaller than the largest.
TEST(ShapeMatch, MarkerPointsDecideAsTheFineChordsDo) {
    std::vector<std::pair<std::string, lPOLYGROUP>> pieces;
    for (const int32_t s : {300, 1000, 2000}) {
        const lPOLYGROUP a(lPOLY::from_circle(0, 0, 10000)), b(lPOLY::from_circle(s, 0, 10000));
        std::unique_ptr<lPOLYGROUP> rest(combine_groups(&a, &b, SET_DIFFERENCE));
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(rest->next, nullptr);
        pieces.push_back({"crescent " + std::to_string(s), *rest});
    }
    for (const int32_t w : {150, 600})
        pieces.push_back({"strip " + std::to_string(w), lPOLYGROUP(lPOLY(lRECT{0, 0, 20000, w}))});
    int placed = 0, refused = 0;
    for (const auto& [name, g] : pieces) {
        const INSCRIBED_CIRCLE fine = largest_inscribed_circle(g);
        const int32_t width = int32_t(std::lround(2 * fine.radius));
        for (const int32_t d : {width - 200, width - 20, width + 2, width + 3, width + 4, width + 20,
                                width + 200}) {
            const lPOINT p = inscribed_centre_if_fits(g, d);
            const bool fits = 2 * fine.radius + 3 > d;
            ASSERT_EQ(!p.is_invalid(), fits) << name << " d " << d;
            if (!fits) {
                ++refused;
                continue;
            }
            ++placed;
            EXPECT_TRUE(g.contains_point(p.x, p.y)) << name << " d " << d;
            const double r = fine.radius - (d / 32.0 + 0.2) - 1;
            const lPOLYGROUP circle(lPOLY::from_circle(p.x, p.y, r));
            std::unique_ptr<lPOLYGROUP> outside(combine_groups(&circle, &g, SET_DIFFERENCE));
            double area = 0;
            for (const lPOLYGROUP* o = outside.get(); o; o = o->next)
                area += std::fabs(o->area());
            free_poly_group_chain(outside.release());
            EXPECT_LT(area, 1.0) << name << " d " << d << " at " << p.x << ", " << p.y;
        }
    }
    EXPECT_GT(placed, 10);
    EXPECT_GT(refused, 10);
}

} // namespace
