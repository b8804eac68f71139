/*
 * Checks how an arc is made consistent from rough data: filling in radius and quadrants, moving
 * the centre when the ends lie at different distances, and deriving a centre from a radius. The
 * later tests run completed arcs through direction, rectangle and stretching queries. An arc
 * stores its start and end as offsets from its centre, so moving the centre means rewriting both
 * offsets to keep the absolute ends in place.
 */
#include "geometry/lARC.h"
#include "geometry/transform.h"

#include "foundation/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets only the three points; radius and quadrants are left for complete() to work out.
lARC raw(lPOINT s, lPOINT e, lPOINT c = {0, 0}) {
    lARC a;
    a.start = s;
    a.end = e;
    a.centre = c;
    return a;
}

TEST(LArcFit, CompleteDegenerateAndExact) {
    lARC z = raw({0, 0}, {0, 0});
    EXPECT_FALSE(z.complete(false));
    EXPECT_EQ(z.quadrants, 0);
    EXPECT_EQ(z.radius, 0);
    lARC c = raw({10, 0}, {10, 0});
    c.complete(false);
    // Equal ends away from the centre are read as a full circle, whereas equal ends on the centre
    // gave an empty arc above. Both an empty arc and the good quarter below return false, so the
    // result does not tell them apart.
    EXPECT_EQ(c.quadrants, 31);
    lARC q = raw({0, 10}, {10, 0});
    EXPECT_FALSE(q.complete(false));
    EXPECT_EQ(q.radius, 10);
    EXPECT_EQ(q.quadrants, 0);
    // Counter-clockwise source: ends swapped and marked.
    lARC ccw = raw({10, 0}, {0, 10});
    ccw.complete(true);
    EXPECT_EQ(ccw.start, lPOINT(0, 10));
    EXPECT_EQ(ccw.end, lPOINT(10, 0));
    // The swapped arc is a plain quarter that passes no axis between its ends, so the source mark
    // is the only bit set.
    EXPECT_EQ(ccw.quadrants, 0x20);
}

TEST(LArcFit, CentreIsMovedWhenEndsDisagree) {
    // Ends at 1000 and 1010 from the given centre: the fit must bring them within one unit.
    struct Case {
        lPOINT s, e, c;
    };
    const Case cases[] = {
        {{0, 1000}, {1010, 0}, {0, 0}},
        {{-1000, 0}, {1020, 0}, {0, 0}},
        {{700, 700}, {1000, -30}, {0, 0}},
        {{123456, 1000}, {-1000, -123999}, {0, 0}},
    };
    for (const Case& c : cases) {
        lARC a = raw(c.s - c.c, c.e - c.c, c.c);
        // Taken before complete(), since a moved centre changes the stored offsets while these
        // absolute points must survive. In the second row the ends are 1000 and 1020 away; a
        // centre at (10, 0) would be 1010 from both.
        const lPOINT s_abs = a.start_abs(), e_abs = a.end_abs();
        a.complete(false);
        EXPECT_LE(a.radius_mismatch(), 1) << c.s.x;
        EXPECT_EQ(a.start_abs(), s_abs);
        EXPECT_EQ(a.end_abs(), e_abs);
    }
}

TEST(LArcFit, BestIntegerCentre) {
    // Already consistent: the rounded centre.
    EXPECT_EQ(lARC::best_integer_centre({0.4, -0.4}, {10, 0}, {0, 10}, false), lPOINT(0, 0));
    const lPOINT c = lARC::best_integer_centre({0, 0}, {0, 1000}, {1010, 0}, true);
    EXPECT_LE(std::abs(int64_t(c.distance_rounded(0, 1000)) - c.distance_rounded(1010, 0)), 1);
    const dPOINT f = lARC::fit_centre_real({1, 1}, {0, 10}, {10, 0}, false);
    EXPECT_NEAR(std::hypot(f.x, f.y - 10), std::hypot(f.x - 10, f.y), 1e-9);
}

TEST(LArcFit, CentreFromRadius) {
    const lPOINT p1(0, 0), p2(10, 0);
    // The chord is 10 long, so radius 5 leaves only its midpoint as centre. Radius 13 gives a
    // 5-12-13 triangle and two candidates, (5, 12) and (5, -12), between which the last argument
    // chooses.
    const dPOINT a = arc_centre_from_radius(p1, p2, 5, nullptr, false);
    EXPECT_EQ(a.round(), lPOINT(5, 0));
    const dPOINT up = arc_centre_from_radius(p1, p2, 13, nullptr, false);
    const dPOINT down = arc_centre_from_radius(p1, p2, 13, nullptr, true);
    EXPECT_NEAR(std::fabs(up.y), 12, 1e-9);
    EXPECT_NEAR(up.y, -down.y, 1e-9);
    const lPOINT hint(5, 1);
    // The hint picks the centre on the far side of the chord: a circle of radius 13 about (5, -12)
    // has its top at (5, 1), exactly the hint.
    EXPECT_NEAR(arc_centre_from_radius(p1, p2, 13, &hint, false).y, -12, 1e-9);
    const lPOINT hint2(5, -1);
    EXPECT_NEAR(arc_centre_from_radius(p1, p2, 13, &hint2, false).y, 12, 1e-9);
    const dPOINT general = arc_centre_from_radius({0, 0}, {10, 10}, 10, nullptr, false);
    EXPECT_NEAR(std::hypot(general.x, general.y), 10, 1e-9);
    EXPECT_NEAR(std::hypot(general.x - 10, general.y - 10), 10, 1e-9);
    // Equal ends define no chord, so the hint itself comes back and the radius is not honoured.
    EXPECT_EQ(arc_centre_from_radius({3, 3}, {3, 3}, 10, &hint, false), dPOINT(5, 1));
}

TEST(LArcFit, Sweeps) {
    lARC q = raw({0, 10}, {10, 0});
    q.complete(false);
    EXPECT_TRUE(q.arc_covers_direction(1, 1));
    EXPECT_TRUE(q.arc_covers_direction(0, 10));
    EXPECT_TRUE(q.arc_covers_direction(10, 0));
    EXPECT_FALSE(q.arc_covers_direction(-1, 1));
    EXPECT_FALSE(q.arc_covers_direction(1, -1));
    // More than a half turn: the end directions themselves are outside.
    lARC major = raw({10, 0}, {0, 10});
    major.complete(false);
    EXPECT_FALSE(major.arc_covers_direction(10, 0));
    EXPECT_TRUE(major.arc_covers_direction(-1, -1));
    EXPECT_FALSE(major.arc_covers_direction(1, 1));
    EXPECT_TRUE(lARC::make_circle({0, 0}, 5).arc_covers_direction(1, 1));
    // The first argument selects the end: (1, 1) is clockwise of the start (0, 10) but not of the
    // end (10, 0).
    EXPECT_TRUE(q.is_clockwise_of_end(0, 1, 1));
    EXPECT_FALSE(q.is_clockwise_of_end(1, 1, 1));
}

TEST(LArcFit, IntersectsRect) {
    lARC q = raw({0, 10}, {10, 0}, {100, 100});
    q.complete(false);
    // Only the outline counts: the arc spans 100 to 110 on both axes and lies inside this box
    // without touching a side. The next box has its left side at x = 105, which cuts the arc.
    EXPECT_FALSE(q.intersects_rect({0, 0, 200, 200}));
    EXPECT_TRUE(q.intersects_rect({105, 0, 200, 200}));
    EXPECT_FALSE(q.intersects_rect({0, 0, 50, 50}));
    EXPECT_FALSE(q.intersects_rect(lRECT::empty()));
    // The box cuts the circle but not the arc.
    EXPECT_FALSE(q.intersects_rect({0, 0, 95, 200}));
}

TEST(LArcFit, StretchEnd) {
    TRANSFORM_STATE guard;
    lARC q = raw({0, 10}, {10, 0});
    q.complete(false);
    transform_offset = {0, 0};
    lARC same = q;
    EXPECT_TRUE(same.stretch_end(true));
    EXPECT_TRUE(same.same_as(q));
    transform_offset = {5, 0};
    lARC moved = q;
    EXPECT_TRUE(moved.stretch_end(true));
    EXPECT_EQ(moved.start_abs(), lPOINT(0, 10));
    EXPECT_EQ(moved.end_abs(), lPOINT(15, 0));
    // The ends are now 10 and 15 from the old centre, so the stretch has to refit the centre as
    // well.
    EXPECT_LE(moved.radius_mismatch(), 1);
    lARC other = q;
    EXPECT_TRUE(other.stretch_end(false));
    EXPECT_EQ(other.start_abs(), lPOINT(5, 10));
    EXPECT_EQ(other.end_abs(), lPOINT(10, 0));
    EXPECT_EQ(other.quadrants & ARC_FROM_CCW, 0);
    transform_offset = {2000000000, 0};
    lARC far = q;
    // The end would land at 2000000010, which still fits an int32_t, yet the stretch is refused
    // and the arc must stay as it was.
    EXPECT_FALSE(far.stretch_end(true));
    EXPECT_TRUE(far.same_as(q));
    // stretch_end reads this global, so a leftover offset would reach later tests.
    transform_offset = {0, 0};
}

} // namespace
