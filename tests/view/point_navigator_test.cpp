// The Navigate window's point list: the order (distance from the origin, then direction), the
// stepping with its wrap-round, Closest, the caption's counts and nouns, and the positions of a
// selection.
#include "view/point_navigator.h"

#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PointNavigator : public ::testing::Test {
protected:
    // The point list is global, so points left here would show up in the next test.
    void TearDown() override { g_point_list.clear(); }
    // Four of these points are exactly 50 from the origin, (30, 40) by 900 + 1600 = 2500, and only
    // (10, 0) is nearer. They are listed out of order on purpose.
    static std::vector<lPOINT> five() { return {{0, 50}, {30, 40}, {-50, 0}, {10, 0}, {0, -50}}; }
};

TEST_F(PointNavigator, PointsAreOrderedByDistanceThenCounterClockwise) {
    std::vector<lPOINT> p = five();
    // The equal distances leave the angle to decide: about 53 degrees for (30, 40), then 90, 180
    // and 270.
    sort_navigator_points(p);
    // (10, 0) is nearest; the four at 50 go round from the positive X axis.
    EXPECT_EQ(p, (std::vector<lPOINT>{{10, 0}, {30, 40}, {0, 50}, {-50, 0}, {0, -50}}));
}

struct CaptionCase {
    const char* name;
    int points;
    int steps; // Next presses
    const char* noun;
    const char* caption;
};

class Captions : public PointNavigator, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, CountTheirNoun) {
    const CaptionCase& c = GetParam();
    std::vector<lPOINT> p = five();
    // Keeps the first points of the unsorted list, so the single-point cases hold (0, 50).
    p.resize(size_t(c.points));
    // An empty list is refused with false, so the zero case skips the call and reads the caption
    // of a list that holds nothing.
    if (c.points > 0)
        ASSERT_TRUE(set_navigator_points(p));
    bool wrapped = false;
    // No point is current at first, so the first press goes to point 1 and three presses give "3
    // of 5".
    for (int i = 0; i < c.steps; ++i)
        point_list_next(&wrapped);
    EXPECT_EQ(std::string(point_list_caption("Navigate", c.noun).GetString()), c.caption);
}

// Only "error" takes an s, and only when the total is not one. With no current point a total of
// one is written "One" and zero "No"; with a current point digits are used.
INSTANTIATE_TEST_SUITE_P(
    Table, Captions,
    ::testing::Values(CaptionCase{"ThirdOfFiveErrors", 5, 3, "error", "Navigate: 3 of 5 errors"},
                      CaptionCase{"MatchedTakesNoS", 5, 3, "matched", "Navigate: 3 of 5 matched"},
                      CaptionCase{"NoneCurrent", 5, 0, "error", "Navigate: 5 errors"},
                      CaptionCase{"OneSelected", 1, 0, "selected", "Navigate: One selected"},
                      CaptionCase{"OnePoint", 1, 1, "error", "Navigate: 1 of 1 error"},
                      CaptionCase{"Empty", 0, 0, "selected", "Navigate: No selected"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST_F(PointNavigator, NextAndPreviousWrapRoundAndStartAtTheFirst) {
    ASSERT_TRUE(set_navigator_points(five()));
    // Starts as true, so the first call must write false itself for the check below to pass.
    bool wrapped = true;
    ASSERT_TRUE(point_list_previous(&wrapped));
    EXPECT_EQ(g_point_list.current, 0) << "Previous from no point goes to the first";
    EXPECT_FALSE(wrapped) << "without a beep";
    // From the first point, index 0, Previous goes to the last of five, index 4, and reports the
    // wrap.
    ASSERT_TRUE(point_list_previous(&wrapped));
    EXPECT_EQ(g_point_list.current, 4);
    EXPECT_TRUE(wrapped);
    ASSERT_TRUE(point_list_next(&wrapped));
    EXPECT_EQ(g_point_list.current, 0);
    EXPECT_TRUE(wrapped) << "Next on the last point wraps to the first";
    ASSERT_TRUE(point_list_next(&wrapped));
    EXPECT_EQ(g_point_list.current, 1);
    EXPECT_FALSE(wrapped);
    EXPECT_TRUE(point_list_first());
    EXPECT_EQ(g_point_list.current, 0);
}

TEST_F(PointNavigator, ClosestTakesTheFirstOfEquallyNearPoints) {
    ASSERT_TRUE(set_navigator_points(five()));
    ASSERT_TRUE(point_list_closest({29, 41}));
    EXPECT_EQ(g_point_list.points[size_t(g_point_list.current)], lPOINT(30, 40));
    // (0, 0) is 50 from the four far points and 10 from (10, 0); (-20, 0) is 30 from both
    // (10, 0) and (-50, 0): the earlier in the list wins.
    ASSERT_TRUE(point_list_closest({-20, 0}));
    // The tie at distance 30 is between index 0 and index 3 of the sorted list, so (10, 0) wins
    // over (-50, 0).
    EXPECT_EQ(g_point_list.points[size_t(g_point_list.current)], lPOINT(10, 0));
}

TEST_F(PointNavigator, AnEmptyListIsNotShownAndDoesNotStep) {
    // Refusing an empty list also leaves the window's shown flag off, and each stepping call
    // returns false instead of setting an index.
    EXPECT_FALSE(set_navigator_points({}));
    EXPECT_FALSE(g_point_list.shown);
    bool wrapped = false;
    EXPECT_FALSE(point_list_first());
    EXPECT_FALSE(point_list_next(&wrapped));
    EXPECT_FALSE(point_list_closest({0, 0}));
}

class SelectedPositions : public TraceRepairEnv {};

TEST_F(SelectedPositions, AreTheSelectedElementsReferencePointsInOrder) {
    define_test_dcode(10, k_shape_circle, 100, 0);
    const int slot = dcode_slot_of(10);
    pad(1, 1, slot, {5000, 0});
    pad(1, 3, slot, {100, 100});
    pad(0, 1, slot, {10, 10}); // not selected
    // A trace counts by its first end, (0, 2000), although its second end is nearer to the origin.
    trace(1, 2, slot, END_PTS({0, 2000}, {0, 1000}));
    // The order is by distance, about 141, 2000 and 5000. Order by layer would put (5000, 0)
    // first, and the unselected pad at (10, 10) would lead if it were counted.
    EXPECT_EQ(selected_element_positions(),
              (std::vector<lPOINT>{{100, 100}, {0, 2000}, {5000, 0}}));
}

} // namespace
