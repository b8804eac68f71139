#include "geometry/distance.h"
#include "geometry/edge_distance.h"
#include "geometry/transform.h"

#include "support/geometry_test_arcs.h"

#include <gtest/gtest.h>

namespace {

TEST(EdgeDistance, PointToArc) {
    const lARC q = clockwise_arc({0, 10}, {10, 0}, {0, 0});
    struct Case {
        lPOINT p;
        uint32_t d;
        lPOINT on_arc;
    };
    const Case cases[] = {{{0, 0}, 10, {0, 10}},
                          {{30, 40}, 40, {6, 8}},
                          {{3, 4}, 5, {6, 8}},
                          {{20, -5}, 11, {10, 0}},
                          {{-5, -5}, 16, {0, 10}}};
    for (const Case& c : cases) {
        EXPECT_EQ(point_to_arc(c.p, q), c.d) << c.p.x << "," << c.p.y;
        EXPECT_EQ(g_edge_pair, END_PTS(c.p, c.on_arc));
    }
}

TEST(EdgeDistance, SegmentToArc) {
    const TRANSFORM_FN before = current_transform_fn;
    const lARC q = clockwise_arc({0, 10}, {10, 0}, {0, 0});
    // Crossing: distance 0 at the crossing on the segment's line.
    EXPECT_EQ(segment_arc_closest({0, 0, 20, 20}, q), 0u);
    EXPECT_EQ(g_edge_pair.p1, g_edge_pair.p2);
    EXPECT_LE(std::abs(g_edge_pair.p1.x - 7), 1);
    // Facing the bulge from outside.
    EXPECT_EQ(segment_arc_closest({20, -10, 20, 30}, q), 10u);
    EXPECT_EQ(g_edge_pair, END_PTS(20, 0, 10, 0));
    // Wholly before the segment's start: measured from the start.
    EXPECT_EQ(segment_arc_closest({30, 40, 60, 80}, q), 40u);
    EXPECT_EQ(g_edge_pair, END_PTS(30, 40, 6, 8));
    // The frame's transform does not leak.
    EXPECT_EQ(current_transform_fn, before);
}

TEST(EdgeDistance, ArcToArc) {
    // Separate circles facing each other: on the line of centres, the gap between them.
    const lARC a = clockwise_arc({0, 10}, {0, -10}, {0, 0});
    const lARC b = clockwise_arc({30, -10}, {30, 10}, {30, 0});
    EXPECT_EQ(arc_arc_closest(a, b), 10u);
    EXPECT_EQ(g_edge_pair, END_PTS(10, 0, 20, 0));
    // Crossing circles, arcs crossing: 0.
    const lARC c = clockwise_arc({10, -10}, {10, 10}, {10, 0});
    EXPECT_EQ(arc_arc_closest(a, c), 0u);
    EXPECT_EQ(g_edge_pair.p1, g_edge_pair.p2);
    // Concentric: from A's ends.
    const lARC big = lARC::make_circle({0, 0}, 25);
    EXPECT_EQ(arc_arc_closest(a, big), 15u);
    // Facing away: the ends of both arcs are measured; here B's end is nearest to A's bulge
    // (sqrt(1000) - 10 = 21.6).
    const lARC away = clockwise_arc({30, 10}, {30, -10}, {30, 0});
    EXPECT_EQ(arc_arc_closest(a, away), 22u);
    EXPECT_EQ(g_edge_pair.p2, lPOINT(30, 10));
}

} // namespace
