/*
 * Checks the intersection routines for segments, endless lines, arcs, circles and rectangles
 * against points worked out by hand. Integer results are rounded to whole units, and
 * lPOINT::invalid() means there is no single point to report. Routines that can meet twice return
 * an END_PTS used as a pair of points, with p2 invalid when there is only one. The cases lean
 * towards shared ends, collinear overlap, tangency and crossings that fall outside the finite
 * piece.
 */
#include "geometry/intersection.h"

#include "support/geometry_test_arcs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Intersection, Segments) {
    struct Case {
        END_PTS a, b;
        bool crosses, intersects;
        lPOINT point;
    };
    // Touching at an end counts as crossing, but a collinear overlap only intersects and yields no
    // point. The diagonals of the 3 by 1 box meet at (1.5, 0.5) and must give (2, 1), so halves
    // round up. The last row meets near (0.25, 0.25) with coordinate differences of 2000000000,
    // whose products need 64 bits.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, true, true, {5, 5}},
        {{0, 0, 10, 0}, {10, 0, 20, 5}, true, true, {10, 0}},
        {{0, 0, 10, 0}, {5, 0, 20, 0}, false, true, lPOINT::invalid()},
        {{0, 0, 10, 0}, {11, 0, 20, 0}, false, false, lPOINT::invalid()},
        {{0, 0, 10, 0}, {5, 1, 5, 10}, false, false, lPOINT::invalid()},
        {{0, 0, 10, 0}, {5, 0, 5, 10}, true, true, {5, 0}},
        {{0, 0, 3, 1}, {0, 1, 3, 0}, true, true, {2, 1}},
        {{0, 0, 10, 0}, {0, 0, 10, 0}, false, true, lPOINT::invalid()},
        {{-1000000000, -1000000000, 1000000000, 1000000000},
         {-1000000000, 1000000000, 1000000000, -999999999},
         true,
         true,
         {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.crosses_or_touches(c.b), c.crosses);
        EXPECT_EQ(c.a.intersects_segment(c.b), c.intersects);
        EXPECT_EQ(c.a.intersect(c.b), c.point) << c.a.p2.x;
    }
    // Here the segments only define endless lines: y = 0 and x = 5 meet at (5, 0), which is on
    // neither piece. Identical lines return the first segment's start, and parallel ones the
    // invalid point.
    EXPECT_EQ(segment_lines_intersection({0, 0, 1, 0}, {5, 5, 5, 6}), lPOINT(5, 0));
    EXPECT_EQ(segment_lines_intersection({0, 0, 1, 0}, {5, 0, 6, 0}), lPOINT(0, 0));
    EXPECT_EQ(segment_lines_intersection({0, 0, 1, 0}, {5, 1, 6, 1}), lPOINT::invalid());
    EXPECT_EQ(segment_param_intersection({0, 0, 10, 0}, {5, -5, 5, 5}), dPOINT(5, 0));
    // The lines meet at x = 15, past the segment's end at 10; this is reported through a
    // non-finite coordinate, so callers must test for it before rounding.
    EXPECT_FALSE(std::isfinite(segment_param_intersection({0, 0, 10, 0}, {15, -5, 15, 5}).x));
}

TEST(Intersection, ArcAndSegment) {
    const lARC q = clockwise_arc({0, 10}, {10, 0}, {0, 0});
    // Crossing in the middle of the arc.
    EXPECT_EQ(intersect_arc_segment(q, {0, 0, 20, 20}), END_PTS({7, 7}, lPOINT::invalid()));
    // The line meets the circle twice but the arc only once.
    const END_PTS once = intersect_arc_segment(q, {-20, 6, 20, 6});
    // At y = 6 the circle has x = -8 and x = 8, and only (8, 6) is on the quarter arc.
    EXPECT_EQ(once, END_PTS({8, 6}, lPOINT::invalid()));
    // Meeting exactly at the arc's end: the exact end point.
    EXPECT_EQ(intersect_arc_segment(q, {10, 0, 20, 0}).p1, lPOINT(10, 0));
    // Tangent segment at the arc's start.
    const END_PTS tangent = intersect_arc_segment(q, {-5, 10, 5, 10});
    EXPECT_EQ(tangent.p1, lPOINT(0, 10));
    // Missing entirely.
    EXPECT_EQ(intersect_arc_segment(q, {-20, -6, 20, -6}).p1, lPOINT::invalid());
}

TEST(Intersection, Arcs) {
    const lARC a = clockwise_arc({0, 10}, {10, 0}, {0, 0});
    // Same circle, overlapping: the ends lying on the other arc.
    const lARC b = clockwise_arc({6, 8}, {8, -6}, {0, 0});
    const END_PTS same = intersect_arcs(a, b);
    EXPECT_TRUE(same.same_ends({{6, 8}, {10, 0}}))
        << same.p1.x << "," << same.p1.y << " " << same.p2.x << "," << same.p2.y;
    // Concentric, different radii: none.
    const lARC c = clockwise_arc({0, 20}, {20, 0}, {0, 0});
    EXPECT_EQ(intersect_arcs(a, c).p1, lPOINT::invalid());
    // Different circles crossing once within both arcs.
    const lARC d = clockwise_arc({2, 6}, {18, 6}, {10, 0});
    const END_PTS x = intersect_arcs(a, d);
    // The circles meet at x = 5, y = +-8.66. The upper point rounds to (5, 9); the lower one is on
    // neither arc.
    EXPECT_EQ(x.p1, lPOINT(5, 9));
    // Tangent circles within the tolerance: one point.
    const lARC e = clockwise_arc({20, -10}, {20, 10}, {20, 0});
    const END_PTS t = intersect_arcs(lARC::make_circle({0, 0}, 10), e);
    EXPECT_EQ(t.p1, lPOINT(10, 0));
    EXPECT_EQ(t.p2, lPOINT::invalid());
}

TEST(Intersection, SegmentsWithCirclesAndLines) {
    const END_PTS s(-20, 0, 20, 0);
    EXPECT_TRUE(s.intersect_circle(0, 0, 5).same_ends({{5, 0}, {-5, 0}}));
    const END_PTS half(0, 0, 20, 0);
    EXPECT_EQ(half.intersect_circle(0, 0, 5).p1, lPOINT(5, 0));
    // The segment lies wholly inside the circle, so it never reaches the outline.
    EXPECT_EQ(END_PTS(0, 0, 3, 0).intersect_circle(0, 0, 5).p1, lPOINT::invalid());
    EXPECT_EQ(half.intersect_line(LINE_ABC(lPOINT(7, -1), lPOINT(7, 1))), lPOINT(7, 0));
    EXPECT_EQ(half.intersect_line(LINE_ABC(lPOINT(30, -1), lPOINT(30, 1))), lPOINT::invalid());
    // The line runs along the segment, and the segment's own start is the answer.
    EXPECT_EQ(half.intersect_line(LINE_ABC(lPOINT(-5, 0), lPOINT(-50, 0))), lPOINT(0, 0));
    const std::list<lPOINT> x =
        lRECT(0, 0, 10, 10).boundary_crossings(LINE_ABC(lPOINT(-5, -5), lPOINT(20, 20)));
    // The diagonal passes through two corners, each shared by two sides, yet each corner must be
    // listed once.
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x.front(), lPOINT(0, 0));
    EXPECT_EQ(x.back(), lPOINT(10, 10));
    // crosses_rect needs the outline to be cut, while meets_rect also accepts a segment lying
    // inside.
    EXPECT_TRUE(END_PTS(5, 5, 20, 5).crosses_rect({0, 0, 10, 10}));
    EXPECT_FALSE(END_PTS(2, 2, 5, 5).crosses_rect({0, 0, 10, 10}));
    EXPECT_TRUE(END_PTS(2, 2, 5, 5).meets_rect({0, 0, 10, 10}));
    EXPECT_FALSE(END_PTS(20, 2, 25, 5).meets_rect({0, 0, 10, 10}));
}

TEST(Intersection, ContactRecordKeepsTheSmallestDeviations) {
    CONTACT_RECORD r(0.1);
    r.add_segment_contacts({0, 0, 10, 0}, {10, 0, 20, 0});
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.point[0], lPOINT(10, 0));
    EXPECT_TRUE(r.points().p2.is_invalid());
}

} // namespace
