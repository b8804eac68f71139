/*
 * Checks hull building, the angle comparator behind it, and the removal of redundant points from a
 * ring. convex_hull and remove_redundant work in place and return false when the points span no
 * area.
 */
#include "polyops/POINT_RING.h"

#include "geometry/orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

TEST(PointRing, ConvexHull) {
    struct Case {
        std::vector<lPOINT> in;
        bool ok;
        std::vector<lPOINT> hull;
    };
    // Inner points and points along a side are dropped. The expected hulls run counter-clockwise
    // from the lowest point, as the last case shows by starting at (0, -3).
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false, {}},
        {{{5, 5}, {5, 5}, {5, 5}}, false, {}},
        {{{3, 0}, {0, 3}, {-3, 0}, {0, -3}, {1, 1}, {0, 0}, {-1, 1}},
         true,
         {{0, -3}, {3, 0}, {0, 3}, {-3, 0}}},
    };
    for (const Case& c : cases) {
        POINT_RING r(c.in);
        EXPECT_EQ(r.convex_hull(), c.ok);
        if (c.ok)
            EXPECT_EQ(r.points, c.hull);
    }
}

TEST(PointRing, HullOfRandomPointsContainsThemAll) {
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<int32_t> c(-1000, 1000);
    for (int t = 0; t < 50; ++t) {
        std::vector<lPOINT> pts;
        for (int i = 0; i < 60; ++i)
            pts.emplace_back(c(rng), c(rng));
        POINT_RING r(pts);
        ASSERT_TRUE(r.convex_hull());
        EXPECT_TRUE(r.convex);
        EXPECT_FALSE(r.clockwise);
        const size_t n = r.count();
        // Zero is allowed because hull vertices, and points along a side, lie on the line itself.
        for (const lPOINT& p : pts)
            for (size_t i = 0; i < n; ++i)
                EXPECT_GE(point_side_of_line(p, r.points[i], r.points[(i + 1) % n]), 0);
    }
}

TEST(PointRing, AngleComparator) {
    // The comparator takes its centre from this global, so it must be set before any comparison.
    g_hull_pivot = {0, 0};
    const lPOINT order[] = {{5, 0}, {5, 5}, {0, 5}, {-5, 5}};
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_LT(compare_hull_angle(&order[i], &order[i + 1]), 0);
    // Both points lie at 45 degrees, so distance decides and the nearer one sorts first.
    const lPOINT near(2, 2), far(4, 4);
    EXPECT_LT(compare_hull_angle(&near, &far), 0);
    EXPECT_EQ(compare_hull_angle(&far, &far), 0);
}

TEST(PointRing, RemoveRedundant) {
    POINT_RING r({{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 10}});
    EXPECT_TRUE(r.remove_redundant(2));
    EXPECT_EQ(r.count(), 4u);
    EXPECT_TRUE(r.remove_redundant(0));
    EXPECT_EQ(r.count(), 3u);
    POINT_RING flat({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_FALSE(flat.remove_redundant(0));
}

} // namespace
