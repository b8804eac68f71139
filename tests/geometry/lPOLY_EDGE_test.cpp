/*
 * Checks single edges, straight or arc, on small integer shapes whose results can be worked out by
 * hand. An arc stores its ends relative to its centre, so start_point() and end_point() give
 * absolute positions, while a straight edge's start and end are absolute already. Arcs come in
 * traversal form or in clockwise form, and the path's ends must read the same in both. The tests
 * share no state beyond the two builder functions.
 */
#include "geometry/lPOLY_EDGE.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// A quarter arc of radius r about `c` from (c.x + r, c.y) to (c.x, c.y + r), counter-clockwise,
// in traversal form.
lPOLY_EDGE ccw_quarter(lPOINT c, int32_t r) {
    lPOLY_EDGE e;
    e.centre = c;
    e.radius = r;
    // Offsets from the centre: with c = (3,4) and r = 10 the path starts at the absolute point
    // (13,4).
    e.start = {r, 0};
    e.end = {0, r};
    e.flags = EDGE_ARC | EDGE_CCW;
    e.quadrants = ARC_FROM_CCW;
    return e;
}

lPOLY_EDGE straight(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

} // namespace

TEST(lPOLY_EDGE, ArcThroughThreePoints) {
    lPOLY_EDGE e;
    // The middle point settles the sense: passing through (0,10) on the way to (-10,0) turns
    // counter-clockwise.
    e.set_arc_3_points({10, 0}, {0, 10}, {-10, 0});
    EXPECT_EQ(e.centre, lPOINT(0, 0));
    EXPECT_EQ(e.radius, 10);
    EXPECT_EQ(e.flags, uint32_t(EDGE_ARC | EDGE_CCW));
    EXPECT_EQ(e.quadrants, 8 | ARC_FROM_CCW);
    EXPECT_EQ(e.start_point(), lPOINT(10, 0));
    EXPECT_EQ(e.end_point(), lPOINT(-10, 0));

    // Going the other way round through (0,-10) the arc is clockwise.
    lPOLY_EDGE cw;
    cw.set_arc_3_points({10, 0}, {0, -10}, {-10, 0});
    EXPECT_FALSE(cw.is_ccw());
    EXPECT_EQ(cw.end_point(), lPOINT(-10, 0));

    lPOLY_EDGE line;
    // Collinear points fit no circle, so the result is a straight edge from first to last and the
    // middle point is dropped.
    line.set_arc_3_points({0, 0}, {5, 5}, {10, 10});
    EXPECT_FALSE(line.is_arc());
    EXPECT_EQ(line.start, lPOINT(0, 0));
    EXPECT_EQ(line.end, lPOINT(10, 10));
}

TEST(lPOLY_EDGE, ReverseTwiceRestores) {
    lPOLY_EDGE arc = ccw_quarter({3, 4}, 10);
    lPOLY_EDGE r = arc;
    r.reverse();
    EXPECT_EQ(r.start_point(), arc.end_point());
    EXPECT_EQ(r.end_point(), arc.start_point());
    EXPECT_FALSE(r.is_ccw());
    r.reverse();
    // Compares the stored fields, so a second reversal must bring back the same representation and
    // not just the same path.
    EXPECT_EQ(r.start, arc.start);
    EXPECT_EQ(r.end, arc.end);
    EXPECT_EQ(r.flags, arc.flags);

    // From clockwise form the result is in traversal form and runs the other way.
    lPOLY_EDGE cwf = arc;
    cwf.to_clockwise_form();
    EXPECT_EQ(cwf.start_point(), arc.start_point());
    cwf.reverse();
    EXPECT_FALSE(cwf.in_cw_form());
    EXPECT_EQ(cwf.start_point(), arc.end_point());
    EXPECT_EQ(cwf.end_point(), arc.start_point());
}

TEST(lPOLY_EDGE, Offsets) {
    lPOLY_EDGE s = straight({0, 0}, {10, 0});
    // A positive offset moves to the right of travel: heading along +x, right is -y.
    EXPECT_TRUE(s.offset(2));
    EXPECT_EQ(s.start, lPOINT(0, -2));
    EXPECT_EQ(s.end, lPOINT(10, -2));

    lPOLY_EDGE cw;
    cw.centre = {100, 100};
    cw.radius = 5;
    cw.start = {0, 5};
    cw.end = {5, 0};
    cw.flags = EDGE_ARC;
    lPOLY_EDGE c5 = cw;
    // The right side of a clockwise arc faces its centre, so the radius shrinks: 5 - 5 = 0 still
    // succeeds and leaves a point at the centre.
    EXPECT_TRUE(c5.offset(5));
    EXPECT_FALSE(c5.is_arc());
    EXPECT_EQ(c5.start, lPOINT(100, 100));
    EXPECT_EQ(c5.end, lPOINT(100, 100));
    lPOLY_EDGE c6 = cw;
    // 5 - 6 would be a negative radius, so the offset is refused.
    EXPECT_FALSE(c6.offset(6));
    lPOLY_EDGE out = cw;
    EXPECT_TRUE(out.offset(-3));
    EXPECT_EQ(out.radius, 8);
}

TEST(lPOLY_EDGE, LengthsAndPoints) {
    lPOLY_EDGE q = ccw_quarter({0, 0}, 10);
    EXPECT_NEAR(q.length(), 5 * PI, 1e-12);
    EXPECT_NEAR(q.sweep_angle(), PI / 2, 1e-12);
    dPOINT m = q.point_at(0.5);
    EXPECT_NEAR(m.x, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(m.y, 10 / std::sqrt(2.0), 1e-9);
    dPOINT s = q.point_at(0.0);
    EXPECT_NEAR(s.x, 10, 1e-9);
    EXPECT_NEAR(s.y, 0, 1e-9);
    EXPECT_EQ(q.mid_point(), lPOINT(7, 7));
    EXPECT_EQ(edge_length_rounded(straight({0, 0}, {3, 4})), 5);
    // Tangent of a counter-clockwise arc at (10,0) points up; the right normal points out.
    EXPECT_EQ(q.tangent_at({10, 0}), lPOINT(0, 10));
    EXPECT_EQ(q.normal_at({10, 0}, true), lPOINT(10, 0));
    // Height of the bulge over the chord: the chord lies 10 * cos(45 degrees) = sqrt(50) from the
    // centre.
    EXPECT_NEAR(q.height(), 10 - std::sqrt(50.0), 1e-9);
}

TEST(lPOLY_EDGE, MoveEndsUntilTheyMeet) {
    lPOLY_EDGE q = ccw_quarter({0, 0}, 10);
    // With both ends on one point no arc is left, so the edge turns straight with absolute ends.
    q.move_end(1, {10, 0});
    EXPECT_FALSE(q.is_arc());
    EXPECT_EQ(q.start, lPOINT(10, 0));
    EXPECT_EQ(q.end, lPOINT(10, 0));

    lPOLY_EDGE s = straight({0, 0}, {10, 0});
    s.move_end(0, {5, 0});
    EXPECT_EQ(s.start, lPOINT(5, 0));
}

TEST(lPOLY_EDGE, NearPointAndPositions) {
    lPOLY_EDGE s = straight({0, 0}, {100, 0});
    EXPECT_TRUE(s.is_near_point({50, 1}, 1.0));
    EXPECT_FALSE(s.is_near_point({50, 2}, 1.0));
    // On the edge's line but 2 units past its end, so distance is taken to the segment.
    EXPECT_FALSE(s.is_near_point({102, 0}, 1.0));
    EXPECT_EQ(s.compare_positions({10, 0}, {20, 0}), -1);
    EXPECT_EQ(s.compare_positions({20, 0}, {10, 0}), 1);

    lPOLY_EDGE q = ccw_quarter({0, 0}, 100);
    // (71,71) is 100.41 from the centre, 0.41 off the curve. The next point has that radius too
    // but lies outside the sweep.
    EXPECT_TRUE(q.is_near_point({71, 71}, 1.0));
    EXPECT_FALSE(q.is_near_point({-71, 71}, 1.0));
    EXPECT_FALSE(q.is_near_point({60, 60}, 1.0));
    EXPECT_EQ(q.compare_positions({100, 0}, {0, 100}), -1);
    // Tests direction from the centre, not distance: (50,50) is well inside the radius yet within
    // the sweep.
    EXPECT_TRUE(q.arc_covers_abs_point({50, 50}));
    EXPECT_FALSE(q.arc_covers_abs_point({50, -50}));
}

TEST(lPOLY_EDGE, HeaderRoundTrip) {
    lPOLY_EDGE q = ccw_quarter({7, 8}, 10);
    int32_t h[5];
    q.to_arc_header(h);
    EXPECT_EQ(h[0], ARC_MARKER);
    EXPECT_EQ(h[4], 3);
    lPOLY_EDGE back;
    // The header carries no end points, so they are passed beside it.
    back.from_arc_header(h, q.start_point(), q.end_point());
    EXPECT_TRUE(back.same_shape(q));
    lPOLY_EDGE cw;
    // The ends go in as absolute points first; the header then makes them centre-relative and puts
    // them in clockwise order, so (7,18) becomes (0,10).
    cw.start = q.start_point();
    cw.end = q.end_point();
    cw.set_arc_from_header(h);
    EXPECT_EQ(cw.start, lPOINT(0, 10)); // clockwise order
    EXPECT_EQ(cw.quadrants, ARC_FROM_CCW);
}

TEST(lPOLY_EDGE, ChordAndDegenerate) {
    lPOLY_EDGE q = ccw_quarter({1, 1}, 10);
    q.to_clockwise_form();
    // The chord must follow the path, although clockwise form holds this arc's ends swapped.
    q.to_chord();
    EXPECT_EQ(q.start, lPOINT(11, 1));
    EXPECT_EQ(q.end, lPOINT(1, 11));
    EXPECT_FALSE(q.is_degenerate());
    q.collapse_to_end();
    EXPECT_TRUE(q.is_degenerate());
}
