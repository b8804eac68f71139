#include "geometry/distance.h"
#include "geometry/edge_queries.h"

#include "support/geometry_test_arcs.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr uint32_t ARC = 0x1, CCW = 0x2;

lARC straight_edge(lPOINT a, lPOINT b) {
    lARC e;
    e.start = a;
    e.end = b;
    return e;
}

// The counter-clockwise arc from a to b (traversal form: stored ends in traversal order).
lARC ccw_edge(lPOINT a_abs, lPOINT b_abs, lPOINT c) {
    lARC e = clockwise_arc(b_abs, a_abs, c);
    std::swap(e.start, e.end);
    return e;
}

TEST(EdgeQueries, IntersectionsOfEdgesInEitherForm) {
    const lARC seg = straight_edge({-20, 5}, {20, 5});
    const lARC cw = clockwise_arc({0, 10}, {10, 0}, {0, 0});
    const lARC ccw = ccw_edge({10, 0}, {0, 10}, {0, 0}); // the same quarter, run the other way
    const END_PTS a = intersect_edges(cw, ARC, seg, 0);
    const END_PTS b = intersect_edges(ccw, ARC | CCW, seg, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.p1, lPOINT(9, 5));
    EXPECT_TRUE(edges_intersect(seg, 0, cw, ARC));
    EXPECT_EQ(intersect_edges(seg, 0, straight_edge({0, 0}, {0, 10}), 0).p1, lPOINT(0, 5));
    EXPECT_TRUE(edge_crosses_away_from_ends(seg, 0, cw, ARC));
    // Meeting only at A's end.
    EXPECT_FALSE(edge_crosses_away_from_ends(straight_edge({10, 0}, {20, 0}), 0, cw, ARC));
    EXPECT_TRUE(edge_intersects_box(cw, ARC, {5, 5, 20, 20}));
    EXPECT_FALSE(edge_intersects_box(seg, 0, {-100, -100, 100, 100}));
}

TEST(EdgeQueries, ClosestPointsAndDistances) {
    const lARC ccw = ccw_edge({10, 0}, {0, 10}, {0, 0});
    EXPECT_EQ(edge_closest_point(ccw, ARC | CCW, 20, 20), lPOINT(7, 7));
    EXPECT_EQ(distance_to_edge({20, 0}, ccw, ARC | CCW), 10u);
    EXPECT_EQ(edge_radial_foot(ccw, ARC | CCW, -3, -3), lPOINT(7, 7));
    EXPECT_EQ(segment_to_edge({0, 0}, straight_edge({5, -5}, {5, 5}), 0), END_PTS(0, 0, 5, 0));
    EXPECT_TRUE(edge_covers_point({-5, -5}, clockwise_arc({0, 10}, {0, -10}, {0, 0}), ARC));
    EXPECT_FALSE(edge_covers_point({-5, -5}, ccw, ARC | CCW));

    const lARC seg = straight_edge({20, -10}, {20, 30});
    EXPECT_EQ(edge_distance(ccw, ARC | CCW, seg, 0), 10u);
    // A is the arc: the straight edge's point comes first.
    EXPECT_EQ(g_edge_pair, END_PTS(20, 0, 10, 0));
    EXPECT_EQ(closest_points_of_edges(seg, 0, ccw, ARC | CCW), END_PTS(20, 0, 10, 0));
    EXPECT_EQ(edge_distance(seg, 0, straight_edge({25, 0}, {30, 0}), 0), 5u);
    const lARC far = clockwise_arc({30, -10}, {30, 10}, {30, 0});
    EXPECT_EQ(edge_distance(clockwise_arc({0, 10}, {0, -10}, {0, 0}), ARC, far, ARC), 10u);
}

TEST(EdgeQueries, Carriers) {
    const LINE_OR_CIRCLE line = edge_carrier(straight_edge({0, 0}, {10, 0}), 0);
    EXPECT_FALSE(line.is_arc);
    EXPECT_EQ(line.end_point, lPOINT(10, 0));
    const LINE_OR_CIRCLE circle = edge_carrier(ccw_edge({10, 0}, {0, 10}, {0, 0}), ARC | CCW);
    EXPECT_TRUE(circle.is_arc);
    EXPECT_EQ(circle.end_point, lPOINT(0, 10));
    EXPECT_EQ(circle.circle.r, 10.0);
}

} // namespace
