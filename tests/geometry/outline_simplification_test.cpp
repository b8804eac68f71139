/*
 * Checks that simplify_outline drops a vertex 3 units off its neighbours' line at tolerance 10,
 * reports whether anything changed, and leaves a circle's arcs alone.
 */
#include "geometry/outline_simplification.h"

#include <gtest/gtest.h>

namespace {

TEST(OutlineSimplification, KeepsArcsAndDropsNearlyStraightVertices) {
    const lPOINT pts[] = {{0, 0}, {500, 3}, {1000, 0}, {1000, 1000}, {0, 1000}};
    lPOLY p(pts, 5);
    EXPECT_TRUE(simplify_outline(p, 10));
    EXPECT_EQ(p.count, 4);
    EXPECT_FALSE(simplify_outline(p, 10));
    lPOLY circle(0, 0, 2000);
    EXPECT_FALSE(simplify_outline(circle, 100));
    EXPECT_EQ(circle.count, 4);
}

} // namespace
