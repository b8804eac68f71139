/*
 * Checks distances and nearest points between points, segments, boxes and arcs in whole units.
 * Results are rounded, and very large or undefined distances are reported as 0x80000000. The
 * segment test also reads the global g_edge_pair, which segment_distance fills with the nearest
 * point on either segment.
 */
#include "geometry/distance.h"
#include "geometry/lARC.h"

#include "support/geometry_test_arcs.h"

#include <gtest/gtest.h>

namespace {

TEST(Distance, PointToPoint) {
    EXPECT_EQ(lPOINT(0, 0).distance_rounded(3, 4), 5u);
    EXPECT_EQ(lPOINT(0, 0).distance_rounded(1, 1), 1u);
    EXPECT_EQ(lPOINT(0, 0).distance_rounded(0, -7), 7u);
    // Both differences are 2000000000, so the true distance of about 2.83e9 exceeds 0x80000000 and
    // is capped there. An invalid point gives the same value.
    EXPECT_EQ(lPOINT(-1000000000, -1000000000).distance_rounded(1000000000, 1000000000),
              0x80000000u);
    EXPECT_EQ(lPOINT::invalid().distance_rounded(0, 0), 0x80000000u);
    EXPECT_EQ(hypot_rounded(0, -2000000000), 2000000000u);
}

TEST(Distance, ClosestPointOnSegment) {
    struct Case {
        END_PTS s;
        lPOINT q, expected;
        uint32_t distance;
    };
    // The first segment has zero length and acts as a point. In the last case the foot at about
    // (6.79, 2.04) is rounded to (7, 2).
    const Case cases[] = {
        {{5, 5, 5, 5}, {0, 0}, {5, 5}, 7},    {{0, 0, 10, 0}, {20, 3}, {10, 0}, 10},
        {{0, 0, 10, 0}, {-3, 4}, {0, 0}, 5},  {{0, 0, 10, 0}, {4, -3}, {4, 0}, 3},
        {{0, 0, 10, 10}, {0, 10}, {5, 5}, 7}, {{0, 0, 10, 3}, {5, 8}, {7, 2}, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(closest_point_on_segment(c.s, c.q.x, c.q.y), c.expected) << c.q.x;
        EXPECT_EQ(c.s.distance_to(c.q.x, c.q.y), c.distance) << c.q.x;
    }
}

TEST(Distance, Boxes) {
    const lRECT b(0, 0, 10, 10);
    struct Case {
        lPOINT p;
        uint32_t d;
    };
    const Case cases[] = {{{5, 5}, 0},  {{10, 3}, 0},  {{13, 5}, 3},  {{-2, 5}, 2},  {{5, 14}, 4},
                          {{5, -1}, 1}, {{13, 14}, 5}, {{-3, -4}, 5}, {{-3, 14}, 5}, {{13, -4}, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(b.distance_to_point(c.p.x, c.p.y), c.d) << c.p.x << "," << c.p.y;
    EXPECT_EQ(b.closest_points({13, 14, 20, 20}), END_PTS(10, 10, 13, 14));
    EXPECT_EQ(b.distance_rounded({13, 14, 20, 20}), 5u);
    // The y ranges overlap from 2 to 5, so the pair is level and sits at the upper end of the
    // overlap.
    EXPECT_EQ(b.closest_points({20, 2, 30, 5}), END_PTS(10, 5, 20, 5));
    EXPECT_EQ(b.closest_points({2, 20, 5, 30}), END_PTS(5, 10, 5, 20));
    EXPECT_EQ(b.distance_rounded({5, 5, 20, 20}), 0u);
    EXPECT_EQ(b.distance_rounded({10, 10, 20, 20}), 0u);
    // With true the point goes to its nearest side, here x = 0 at a distance of 2; with false it
    // goes to the opposite one.
    EXPECT_EQ(b.side_point(2, 5, true), lPOINT(0, 5));
    EXPECT_EQ(b.side_point(5, 8, true), lPOINT(5, 10));
    EXPECT_EQ(b.side_point(2, 5, false), lPOINT(10, 5));
}

TEST(Distance, NearestEndAndCoverage) {
    // Halfway between the ends, the first one wins.
    EXPECT_EQ(END_PTS(0, 0, 10, 0).nearest_end(5, 0), 0);
    EXPECT_EQ(END_PTS(0, 0, 10, 0).nearest_end(6, 0), 1);
    EXPECT_EQ(END_PTS({0, 0}, lPOINT::invalid()).nearest_end(1000, 1000), 0);
    EXPECT_TRUE(END_PTS(0, 0, 10, 0).covers_point({0, 5}));
    // Coverage looks at the position along the segment and ignores the distance from it. A segment
    // of zero length covers nothing, not even its own point.
    EXPECT_TRUE(END_PTS(0, 0, 10, 0).covers_point({10, -5}));
    EXPECT_FALSE(END_PTS(0, 0, 10, 0).covers_point({11, 0}));
    EXPECT_FALSE(END_PTS(3, 3, 3, 3).covers_point({3, 3}));
    EXPECT_TRUE(END_PTS(0, 0, 10, 0).is_near_point({5, 0}, 0));
    EXPECT_FALSE(END_PTS(0, 0, 10, 10).is_near_point({5, 6}, 0));
    EXPECT_TRUE(END_PTS(0, 0, 10, 10).is_near_point({5, 6}, 1));
}

TEST(Distance, Arcs) {
    const lARC q = clockwise_arc({0, 10}, {10, 0}, {0, 0});
    struct Case {
        lPOINT p, closest, radial;
    };
    // For (-5, -5) the two results differ: the line through the centre meets the arc on the far
    // side at (7, 7), while the nearest point is an end of the arc.
    const Case cases[] = {
        {{0, 0}, {0, 10}, {0, 10}},  {{20, 20}, {7, 7}, {7, 7}},   {{3, 3}, {7, 7}, {7, 7}},
        {{-5, -5}, {0, 10}, {7, 7}}, {{20, -1}, {10, 0}, {10, 0}}, {{-1, 20}, {0, 10}, {0, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arc_closest_point(q, c.p.x, c.p.y), c.closest) << c.p.x << "," << c.p.y;
        EXPECT_EQ(arc_radial_foot(q, c.p.x, c.p.y), c.radial) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(lPOINT(0, 0).distance_to_arc(q), 10u);
    EXPECT_EQ(lPOINT(20, 0).distance_to_arc(q), 10u);
    const lARC half = clockwise_arc({0, 10}, {0, -10}, {0, 0});
    // The line from (-5, 0) through the centre meets the half circle at (10, 0), so the far side
    // counts as covered.
    EXPECT_TRUE(arc_covers_point_for_distance(half, {-5, 0}));
    EXPECT_FALSE(arc_covers_point_for_distance(q, {-5, 1}));
}

TEST(Distance, SegmentDistance) {
    struct Case {
        END_PTS a, b;
        uint32_t d;
        END_PTS pair;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, 0, {5, 5, 5, 5}},
        {{0, 0, 10, 0}, {5, 0, 20, 0}, 0, {10, 0, 10, 0}},
        {{0, 0, 10, 0}, {3, 4, 8, 9}, 4, {3, 0, 3, 4}},
        {{0, 0, 10, 0}, {13, 4, 20, 9}, 5, {10, 0, 13, 4}},
        {{0, 0, 10, 0}, {15, -5, 15, 5}, 5, {10, 0, 15, 0}},
        // Nearly parallel and long: the end of the short one is nearest.
        {{0, 0, 10, 0}, {5, 100, 1000, -100}, 97, {10, 0, 29, 95}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segment_distance(c.a, c.b), c.d);
        // The pair is read right after the call, since the next call overwrites it.
        EXPECT_EQ(g_edge_pair, c.pair) << g_edge_pair.p1.x << "," << g_edge_pair.p1.y << " "
                                       << g_edge_pair.p2.x << "," << g_edge_pair.p2.y;
    }
}

} // namespace
