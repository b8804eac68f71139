// Collecting the crossings of two operands and of a group with itself.

#include "geometry/lPOLYGROUP.h"
#include "polyops/set_crossings.h"
#include "polysets/pkPOLY.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<pkPOLY> indexed(const std::vector<int32_t>& words) {
    auto set = std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(poly_from_words(words)));
    set->ensure_index(true);
    return set;
}

TEST(CollectCrossings, OverlappingSquaresCrossTwice) {
    auto a = indexed({0, 0, 100, 0, 100, 100, 0, 100});
    auto b = indexed({50, 50, 150, 50, 150, 150, 50, 150});
    CROSSING_VIEW s0, s1;
    ASSERT_TRUE(collect_crossings(*a, *b, s0));
    ASSERT_TRUE(prepare_crossings(s0, s1, false));
    ASSERT_EQ(s0.crossings.size(), 2u);
    ASSERT_EQ(s1.crossings.size(), 2u);
    EXPECT_EQ(s0.crossings[0].point(), lPOINT(100, 50));
    EXPECT_EQ(s0.crossings[1].point(), lPOINT(50, 100));
    for (const EDGE_CROSSING& r : s0.crossings)
        EXPECT_NO_THROW(find_twin_crossing(s1.crossings, r));
}

TEST(CollectCrossings, DisjointSquaresDoNotCross) {
    auto a = indexed({0, 0, 100, 0, 100, 100, 0, 100});
    auto b = indexed({200, 0, 300, 0, 300, 100, 200, 100});
    CROSSING_VIEW s0;
    EXPECT_FALSE(collect_crossings(*a, *b, s0));
}

TEST(CollectCrossings, CornerOnEdgeIsOnePreferredRecord) {
    // b's corner (100, 50) lies on a's right edge; b lies outside a.
    auto a = indexed({0, 0, 100, 0, 100, 100, 0, 100});
    auto b = indexed({100, 50, 200, 0, 200, 100});
    CROSSING_VIEW s0, s1;
    ASSERT_TRUE(collect_crossings(*a, *b, s0));
    ASSERT_TRUE(prepare_crossings(s0, s1, false));
    ASSERT_EQ(s0.crossings.size(), 1u);
    EXPECT_EQ(s0.crossings[0].point(), lPOINT(100, 50));
    EXPECT_NE(s0.crossings[0].flags & CROSSING_PREFERRED, 0u);
}

TEST(CollectCrossings, EdgesRunningTogetherGiveCoincidentRecords) {
    // b lies in a's lower half: both bottoms run from (0, 0) to (100, 0) in one direction.
    auto a = indexed({0, 0, 100, 0, 100, 100, 0, 100});
    auto b = indexed({0, 0, 100, 0, 100, 50, 0, 50});
    CROSSING_VIEW s0;
    ASSERT_TRUE(collect_crossings(*a, *b, s0));
    ASSERT_FALSE(s0.events.empty());
    EXPECT_EQ(s0.events[0].point(), lPOINT(0, 0));
}

TEST(CollectCrossings, EdgesRunningAgainstAreLeftToTheWalker) {
    // a and b share x = 100 in opposite directions: the records at the shared stretch's ends are
    // crossings (the walker marks the stretch coincident when it starts a piece along it).
    auto a = indexed({0, 0, 100, 0, 100, 100, 0, 100});
    auto b = indexed({100, 0, 200, 0, 200, 100, 100, 100});
    CROSSING_VIEW s0, s1;
    ASSERT_TRUE(collect_crossings(*a, *b, s0));
    EXPECT_TRUE(s0.events.empty());
    ASSERT_TRUE(prepare_crossings(s0, s1, false));
    for (const EDGE_CROSSING& r : s0.crossings)
        EXPECT_TRUE(r.point() == lPOINT(100, 0) || r.point() == lPOINT(100, 100));
    for (const EDGE_CROSSING& r : s0.crossings)
        EXPECT_NO_THROW(find_twin_crossing(s1.crossings, r));
}

TEST(CollectCrossings, FigureEightCrossesItselfOnce) {
    // A bow tie: the ring crosses itself at (50, 50).
    auto g = indexed({0, 0, 100, 100, 100, 0, 0, 100});
    CROSSING_VIEW s0, s1;
    ASSERT_TRUE(collect_self_crossings(*g, s0));
    ASSERT_TRUE(prepare_crossings(s0, s1, true));
    // Both directions of the one crossing are in the swapped view.
    EXPECT_EQ(s0.crossings.size(), 2u);
    EXPECT_EQ(s0.crossings[0].point(), lPOINT(50, 50));
}

} // namespace
