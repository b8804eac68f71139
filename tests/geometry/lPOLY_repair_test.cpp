// Polygon repair: tiny polygons, two-vertex slivers, needle corners, flat obtuse corners and
// corner relief at touch points.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

std::vector<int32_t> words_of(const lPOLY& p) {
    return std::vector<int32_t>(p.coords, p.coords + p.used);
}

bool has_point(const lPOLY& p, lPOINT q) {
    bool found = false;
    p.for_each_vertex([&](lPOINT v) { found = found || v == q; });
    return found;
}

struct RepairCase {
    std::string name;
    std::vector<int32_t> words;
    bool changed;
    int32_t count_after; // -1: the words are unchanged
    lPOINT gone;         // a vertex that must have gone (invalid: none)
};

class RepairTable : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairTable, RepairsAsExpected) {
    const RepairCase& c = GetParam();
    lPOLY p = poly_from_words(c.words);
    EXPECT_EQ(p.repair(false), c.changed);
    if (c.count_after < 0)
        EXPECT_EQ(words_of(p), c.words);
    else
        EXPECT_EQ(p.count, c.count_after);
    if (!c.gone.is_invalid())
        EXPECT_FALSE(has_point(p, c.gone));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairTable,
    ::testing::Values(
        RepairCase{
            "TenUnitSquareEmptied", {0, 0, 10, 0, 10, 10, 0, 10}, true, 0, lPOINT::invalid()},
        RepairCase{
            "ThirteenUnitSquareStays", {0, 0, 13, 0, 13, 13, 0, 13}, false, -1, lPOINT::invalid()},
        // The size rule takes the box's larger side: 12 is still emptied, whatever the sense
        // or the place, and a strip 10 wide but 1000 long stays.
        RepairCase{
            "TwelveUnitSquareEmptied", {0, 0, 12, 0, 12, 12, 0, 12}, true, 0, lPOINT::invalid()},
        RepairCase{"ClockwiseTenUnitSquareEmptied",
                   {0, 0, 0, 10, 10, 10, 10, 0},
                   true,
                   0,
                   lPOINT::invalid()},
        RepairCase{
            "TenUnitSquareFarOutEmptied",
            {99999990, -99999990, 100000000, -99999990, 100000000, -99999980, 99999990, -99999980},
            true,
            0,
            lPOINT::invalid()},
        RepairCase{"TenByThirteenRectangleStays",
                   {0, 0, 13, 0, 13, 10, 0, 10},
                   false,
                   -1,
                   lPOINT::invalid()},
        RepairCase{
            "TenWideStripStays", {0, 0, 1000, 0, 1000, 10, 0, 10}, false, -1, lPOINT::invalid()},
        RepairCase{"TwoPlainVerticesEmptied", {0, 0, 100, 0}, true, 0, lPOINT::invalid()},
        // A circular segment: an arc vertex and a plain one.
        RepairCase{"TwoVerticesWithArcStay",
                   {M, 0, 0, 100, ARC_VERTEX_ARC, 0, 100, 100, 0},
                   false,
                   -1,
                   lPOINT::invalid()},
        // A 10-degree apex with legs of 100 gets a cut 7 wide: two vertices in its place.
        RepairCase{"TenDegreeCornerChamfered", {0, 0, 100, 0, 98, 17}, true, 4, lPOINT(0, 0)},
        RepairCase{"ThirtyDegreeCornerKept", {0, 0, 100, 0, 87, 50}, false, -1, lPOINT::invalid()},
        // A 10-degree corner whose shorter leg is 1 unit goes.
        RepairCase{"NeedleWithShortLegRemoved",
                   {0, 0, 1, 0, 200, -100, 200, 200, 98, 17},
                   true,
                   4,
                   lPOINT(0, 0)},
        // An obtuse corner half a unit off the line through its neighbours goes; 2 units stays.
        RepairCase{
            "FlatObtuseCornerRemoved", {0, 0, 20, 0, 40, 1, 40, 40, 0, 40}, true, 4, lPOINT(20, 0)},
        RepairCase{"ObtuseCornerTwoOffKept",
                   {0, 0, 20, -2, 40, 0, 40, 40, 0, 40},
                   false,
                   -1,
                   lPOINT::invalid()}),
    [](const ::testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

TEST(ChamferCorner, ShortLegGivesOne) {
    lPOINT v{0, 0}, u{1, 0}, w{20, 3};
    EXPECT_EQ(chamfer_corner(v, u, w, g_repair_min_cos, 7.0), 1);
}

TEST(ChamferCorner, SharpCornerWithLongLegsIsCutToTheWidth) {
    lPOINT v{0, 0}, u{1000, 0}, w{985, 174};
    ASSERT_EQ(chamfer_corner(v, u, w, g_repair_min_cos, 7.0), 4);
    const lPOINT a = v + u, b = v + w;
    EXPECT_NEAR(std::hypot(double(a.x - b.x), double(a.y - b.y)), 7.0, 1.0);
}

TEST(ChamferCorner, WideCornerIsLeft) {
    lPOINT v{0, 0}, u{1000, 0}, w{866, 500};
    EXPECT_EQ(chamfer_corner(v, u, w, g_repair_min_cos, 7.0), 0);
    EXPECT_EQ(v, lPOINT(0, 0));
}

TEST(RelieveCorners, ConvexTouchCornerGetsACutAndAVertex) {
    lPOLY p = poly_from_words({0, 0, 100, 0, 100, 100, 0, 100});
    ASSERT_TRUE(p.relieve_corners({lPOINT(100, 100)}));
    EXPECT_EQ(p.count, 5);
    EXPECT_FALSE(has_point(p, {100, 100}));
    // Corners not in the table are left.
    EXPECT_TRUE(has_point(p, {100, 0}));
    EXPECT_TRUE(has_point(p, {0, 100}));
}

TEST(RepairChain, TinyGroupsGoAndHolesAreRepaired) {
    lPOLYGROUP_CHAIN chain;
    chain.push_back(new_poly_group(new lPOLY(poly_from_words({0, 0, 10, 0, 10, 10, 0, 10}))));
    lPOLYGROUP* big = chain.push_back(
        new_poly_group(new lPOLY(poly_from_words({0, 0, 1000, 0, 1000, 1000, 0, 1000}))));
    big->add_hole(new lPOLY(poly_from_words({100, 100, 100, 105, 105, 105, 105, 100})));
    big->add_hole(new lPOLY(poly_from_words({200, 200, 200, 800, 800, 800, 800, 200})));
    EXPECT_TRUE(repair_chain_polygons(chain));
    ASSERT_EQ(chain.count(), 1);
    ASSERT_NE(chain.head->holes(), nullptr);
    EXPECT_EQ(chain.head->holes()->count, 4);
    EXPECT_EQ(chain.head->holes()->next, nullptr);
}

} // namespace
