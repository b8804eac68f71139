/*
 * Checks queries on edges given in two forms: an lARC with separate flag bits, or an lPOLY_EDGE
 * that needs no flags. Small builders make the edges, and the flags passed beside an lARC have to
 * match the way it was built. Most arcs are quarters or halves of a radius 10 circle about the
 * origin, so the expected points can be worked out by hand. After a distance call some tests also
 * read the global g_edge_pair, which must happen before the next distance call.
 */
#include "geometry/distance.h"
#include "geometry/edge_queries.h"

#include "support/geometry_test_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// Flag bits passed beside an lARC: 0 is a straight edge, ARC alone a clockwise arc, and ARC | CCW
// an arc run counter-clockwise.
constexpr uint32_t ARC = 0x1, CCW = 0x2;

lARC straight_edge(lPOINT a, lPOINT b) {
    lARC e;
    e.start = a;
    e.end = b;
    return e;
}

// The counter-clockwise arc from a to b (traversal form: stored ends in traversal order).
lARC ccw_edge(lPOINT a_abs, lPOINT b_abs, lPOINT c) {
    // The clockwise arc from b to a covers the same curve. It is built that way round and then
    // only its stored ends are swapped, so the result is meaningful only together with the CCW
    // flag.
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
    // At y = 5 the circle has x = sqrt(100 - 25) = 8.66, which rounds to 9.
    EXPECT_EQ(a.p1, lPOINT(9, 5));
    EXPECT_TRUE(edges_intersect(seg, 0, cw, ARC));
    EXPECT_EQ(intersect_edges(seg, 0, straight_edge({0, 0}, {0, 10}), 0).p1, lPOINT(0, 5));
    EXPECT_TRUE(edge_crosses_away_from_ends(seg, 0, cw, ARC));
    // Meeting only at A's end.
    EXPECT_FALSE(edge_crosses_away_from_ends(straight_edge({10, 0}, {20, 0}), 0, cw, ARC));
    EXPECT_TRUE(edge_intersects_box(cw, ARC, {5, 5, 20, 20}));
    // The segment lies wholly inside the box and does not reach its boundary, and that does not
    // count as intersecting.
    EXPECT_FALSE(edge_intersects_box(seg, 0, {-100, -100, 100, 100}));
}

TEST(EdgeQueries, ClosestPointsAndDistances) {
    const lARC ccw = ccw_edge({10, 0}, {0, 10}, {0, 0});
    // (20, 20) lies on the diagonal, where the circle passes through 10 / sqrt(2) = 7.07 on both
    // axes.
    EXPECT_EQ(edge_closest_point(ccw, ARC | CCW, 20, 20), lPOINT(7, 7));
    EXPECT_EQ(distance_to_edge({20, 0}, ccw, ARC | CCW), 10u);
    // The point is on the far side of the centre from the quarter, yet the foot is still found on
    // the arc, along the line through the centre.
    EXPECT_EQ(edge_radial_foot(ccw, ARC | CCW, -3, -3), lPOINT(7, 7));
    EXPECT_EQ(segment_to_edge({0, 0}, straight_edge({5, -5}, {5, 5}), 0), END_PTS(0, 0, 5, 0));
    EXPECT_TRUE(edge_covers_point({-5, -5}, clockwise_arc({0, 10}, {0, -10}, {0, 0}), ARC));
    EXPECT_FALSE(edge_covers_point({-5, -5}, ccw, ARC | CCW));

    const lARC seg = straight_edge({20, -10}, {20, 30});
    EXPECT_EQ(edge_distance(ccw, ARC | CCW, seg, 0), 10u);
    // A is the arc: the straight edge's point comes first.
    EXPECT_EQ(g_edge_pair, END_PTS(20, 0, 10, 0));
    // The straight edge's point comes first here as well, although the edges are passed in the
    // opposite order.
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
    // The end point follows the direction of travel, so the counter-clockwise quarter ends at (0,
    // 10).
    EXPECT_EQ(circle.end_point, lPOINT(0, 10));
    EXPECT_EQ(circle.circle.r, 10.0);
}

} // namespace

namespace {

lPOLY_EDGE polygon_edge_arc(lPOINT p1, lPOINT pm, lPOINT p2) {
    lPOLY_EDGE e;
    e.set_arc_3_points(p1, pm, p2);
    return e;
}

lPOLY_EDGE polygon_edge_line(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

TEST(EdgeQueries, PolygonEdges) {
    // Counter-clockwise quarter from (10, 0) through (7, 7) to (0, 10).
    const lPOLY_EDGE arc = polygon_edge_arc({10, 0}, {7, 7}, {0, 10});
    ASSERT_TRUE(arc.is_arc());
    const lPOLY_EDGE line = polygon_edge_line({-20, 5}, {20, 5});
    EXPECT_EQ(intersect_edges(arc, line).p1, lPOINT(9, 5));
    EXPECT_TRUE(edges_intersect(line, arc));
    EXPECT_EQ(edge_distance(arc, polygon_edge_line({20, -10}, {20, 30})), 10u);
    EXPECT_EQ(edge_closest_point(arc, 20, 20), lPOINT(7, 7));

    const END_PTS on_circle = edge_intersect_circle(line, {0, 0, 13.0});
    // 5, 12 and 13 form a right triangle, so y = 5 meets the circle at x = 12 and -12. same_ends
    // accepts the two points in either order.
    EXPECT_TRUE(on_circle.same_ends({{12, 5}, {-12, 5}}));
    // This circle passes through both ends of the quarter, (10, 0) and (0, 10), so the contact is
    // right at the arc's limits.
    const END_PTS arc_circle = edge_intersect_circle(arc, {10, 10, 10.0});
    EXPECT_FALSE(arc_circle.p1.is_invalid());
    EXPECT_LE(std::abs(arc_circle.p1.distance(0, 0) - 10.0), 1.0);

    // The second argument selects the known coordinate, 0 for x and 1 for y, followed by an x and
    // a y. With x = 3 known, the y of 100 has no influence on the answer.
    EXPECT_EQ(edge_point_at_coordinate(line, 0, 3, 100), lPOINT(3, 5));
    // The edge is horizontal, so y = 5 fits all of it, and the given x settles which point is
    // returned.
    EXPECT_EQ(edge_point_at_coordinate(line, 1, 3, 5), lPOINT(3, 5));
    EXPECT_EQ(edge_point_at_coordinate(line, 0, 30, 0), lPOINT::invalid());
    EXPECT_EQ(edge_point_at_coordinate(arc, 0, 6, 0), lPOINT(6, 8));
    EXPECT_EQ(edge_point_at_coordinate(arc, 1, 0, 8), lPOINT(6, 8));
    // The full circle has points at x = -1, but the quarter does not, so the answer is the invalid
    // point.
    EXPECT_EQ(edge_point_at_coordinate(arc, 0, -1, 0), lPOINT::invalid());
}

} // namespace
