/*
 * Tests helpers for loose point lists: path length, nearest-neighbour ordering, closest pair and
 * box lookup through a tree.
 */
#include "geometry/point_lists.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(PointLists, Length) {
    EXPECT_DOUBLE_EQ(point_list_length({{0, 0}, {3, 4}, {3, 10}}), 11.0);
    std::vector<lPOINT> copy;
    EXPECT_DOUBLE_EQ(point_list_length({{0, 0}, {0, -7}}, copy), 7.0);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(point_list_length({}), 0.0);
}

// The order need not begin with the list's first element: (5, 5) moves to the end. Duplicates are
// kept.
TEST(PointLists, OrderByNearest) {
    std::list<lPOINT> chain = {{5, 5}, {0, 0}, {1, 0}};
    order_points_by_nearest(chain);
    EXPECT_EQ(chain, (std::list<lPOINT>{{0, 0}, {1, 0}, {5, 5}}));
    std::list<lPOINT> empty;
    order_points_by_nearest(empty);
    EXPECT_TRUE(empty.empty());
    std::list<lPOINT> dup = {{2, 2}, {2, 2}, {0, 9}};
    order_points_by_nearest(dup);
    EXPECT_EQ(dup.size(), 3u);
}

TEST(PointLists, ClosestPair) {
    EXPECT_EQ(closest_point_pair({{1, 1}}), END_PTS::invalid());
    // Equal points do not form a pair, so a list of one repeated point has no answer.
    EXPECT_EQ(closest_point_pair({{1, 1}, {1, 1}, {1, 1}}), END_PTS::invalid());
    const END_PTS p = closest_point_pair({{0, 0}, {0, 0}, {3, 4}});
    EXPECT_TRUE(p.same_ends({{3, 4}, {0, 0}}));
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int32_t> c(-100000, 100000);
    std::vector<lPOINT> pts;
    for (int i = 0; i < 500; ++i)
        pts.emplace_back(c(rng), c(rng));
    uint32_t brute = 0xFFFFFFFFu;
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j)
            if (pts[i] != pts[j])
                brute = std::min(brute, pts[i].distance_rounded(pts[j]));
    // Distances are compared rather than points, because several pairs may share the same rounded
    // distance and the search may return a different one from the brute-force loop.
    const END_PTS best = closest_point_pair(pts);
    EXPECT_EQ(best.p1.distance_rounded(best.p2), brute);
}

TEST(PointLists, PointsInBox) {
    BOX_TREE tree;
    point_box_tree_from_list(tree, {{0, 0}, {5, 5}, {10, 10}, {5, 6}});
    std::vector<lPOINT> in;
    // Only (5, 5) and (5, 6) lie within 4 to 6 on both axes.
    visit_points_in_box(tree, {4, 4, 6, 6}, [&](const lPOINT& p) { in.push_back(p); });
    EXPECT_EQ(in.size(), 2u);
}

} // namespace
