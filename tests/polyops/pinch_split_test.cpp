// The pinch splitter of collected boundaries.

#include "geometry/lPOLY.h"
#include "polyops/self_crossing_split.h"
#include "support/geometry_lpoly_words.h"
#include "support/self_crossing_rings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SplitPinches, NothingToSplit) {
    EXPECT_TRUE(split_pinches(square_ring(0, 0, 100), false).empty());
    EXPECT_TRUE(split_pinches(ring_of_points({{0, 0}, {100, 0}, {0, 100}}), true).empty());
}

// A counter-clockwise boundary with one clockwise hole touching it at a pinch vertex: one
// element, the outer polygon with the hole chained after it, opened at the pinch point.
TEST(SplitPinches, PinchedHoleIsChainedBehindTheOutline) {
    const lPOLY p = ring_of_points(
        {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 500}, {400, 700}, {400, 300}, {0, 500}});
    for (bool ordered : {false, true}) {
        std::list<lPOLY> out = split_pinches(p, ordered);
        ASSERT_EQ(out.size(), 1u) << ordered;
        lPOLY& outer = out.front();
        EXPECT_NEAR(outer.area(), 1000000, 100) << ordered;
        ASSERT_NE(outer.next, nullptr) << ordered;
        EXPECT_NEAR(outer.next->area(), -80000, 200) << ordered;
        EXPECT_EQ(outer.next->next, nullptr);
        // Opened at the pinch point: the hole no longer passes through it.
        for (int32_t i = 0; i < outer.next->used; i += outer.next->vertex_size(i))
            EXPECT_NE(outer.next->vertex_point(i), lPOINT(0, 500));
        free_poly_chain(outer.next);
        outer.next = nullptr;
    }
}

// Two counter-clockwise lobes touching at one vertex share it: joined into one outer polygon.
TEST(SplitPinches, TouchingLobesJoinIntoOneOuterPolygon) {
    const lPOLY p = ring_of_points(k_touching_squares_ring);
    std::list<lPOLY> out = split_pinches(p, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(std::fabs(out.front().area()), 2000000, 100);
    free_poly_chain(out.front().next);
    out.front().next = nullptr;
}

} // namespace
