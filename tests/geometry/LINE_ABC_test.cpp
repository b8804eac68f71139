/*
 * Checks lines of the form a*x + b*y + c = 0 and their intersections with lines, boxes and
 * circles, using small figures that can be worked out by hand. Results without a solution have
 * their own forms: an invalid point, an empty pair, or a very large coordinate. Carriers wrap a
 * line or a circle behind one intersect call. The last test is different in kind: it compares a
 * quick distance test with the full computation over many pseudo-random points.
 */
#include "geometry/LINE_ABC.h"
#include "geometry/lARC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

TEST(LineAbc, ConstructionAndNormalisation) {
    // The line y = 1 becomes 0*x + 1*y - 1 = 0. Normalising also fixes the sign: the next line
    // runs towards negative x and still ends up with b = 1.
    LINE_ABC l(lPOINT(0, 1), lPOINT(1, 1));
    l.normalize();
    EXPECT_EQ(l.a, 0);
    EXPECT_EQ(l.b, 1);
    EXPECT_EQ(l.c, -1);
    LINE_ABC through_origin(lPOINT(0, 0), lPOINT(-5, 0));
    through_origin.normalize();
    EXPECT_EQ(through_origin.b, 1);
    // distance_to works on a line that was not normalised: (10, 0) is 10 / sqrt(2), or sqrt(50),
    // away from y = x.
    EXPECT_DOUBLE_EQ(LINE_ABC(lPOINT(0, 0), lPOINT(10, 10)).distance_to(10, 0), std::sqrt(50));
    LINE_ABC bis = LINE_ABC::perpendicular_bisector(0, 0, 10, 0);
    EXPECT_EQ(bis.value_at(5, 123), 0);
    EXPECT_EQ(LINE_ABC(lPOINT(0, 0), lPOINT(10, 0)).foot_point(3, 7), lPOINT(3, 0));
    EXPECT_EQ(LINE_ABC(lPOINT(0, 0), lPOINT(0, 10)).angle_degrees(), 90);
    // A line has no direction, so running towards negative x gives 0 degrees, not 180.
    EXPECT_DOUBLE_EQ(LINE_ABC(lPOINT(0, 0), lPOINT(-10, 0)).angle_degrees(), 0);
    EXPECT_DOUBLE_EQ(LINE_ABC(lPOINT(0, 0), lPOINT(10, 10)).angle_degrees(), 45);
    // The line y = 0 never reaches y = 3, and the largest 32-bit integer stands for no answer.
    EXPECT_EQ(LINE_ABC(lPOINT(0, 0), lPOINT(10, 0)).x_at_y(3), 2147483647.0);
    EXPECT_DOUBLE_EQ(negated_angle_normalized(30), 330);
}

TEST(LineAbc, IntersectAndClip) {
    const LINE_ABC h(lPOINT(0, 0), lPOINT(10, 0)), v(lPOINT(5, -5), lPOINT(5, 5));
    EXPECT_EQ(h.intersect(v), lPOINT(5, 0));
    EXPECT_EQ(h.intersect(LINE_ABC(lPOINT(0, 3), lPOINT(10, 3))), lPOINT::invalid());
    const lRECT box(0, 0, 10, 10);
    const END_PTS diag = LINE_ABC(lPOINT(0, 0), lPOINT(10, 10)).clip_to_box(box);
    EXPECT_EQ(diag, END_PTS(10, 10, 0, 0));
    // A line through one corner only.
    const END_PTS corner = LINE_ABC(lPOINT(0, 20), lPOINT(20, 0)).clip_to_box(box);
    // The line x + y = 20 meets the box only at (10, 10). One point is no segment, so the result
    // is invalid.
    EXPECT_EQ(corner.p1, lPOINT::invalid());
    EXPECT_TRUE(h.same_side({1, 1}, {2, 0}));
    EXPECT_FALSE(h.same_side({1, 1}, {2, -1}));
    // A point on the line belongs to neither side, so the answer is false even though the other
    // point is on it too.
    EXPECT_FALSE(h.same_side({1, 0}, {2, 0}));
}

TEST(LineAbc, BestFit) {
    const std::vector<lPOINT> pts = {{0, 0}, {10, 1}, {20, 0}, {30, 1}};
    const LINE_ABC l = LINE_ABC::best_fit(pts);
    // A fitted line passes through the mean of its points, here (15, 0.5).
    EXPECT_NEAR(l.y_at_x(15), 0.5, 1e-9);
    // All points share x = 0, so the fit must also cope with a vertical line, where y cannot be
    // written as a function of x.
    EXPECT_EQ(best_fit_segment({{0, 0}, {0, 5}, {0, 9}}), END_PTS(0, 0, 0, 9));
    EXPECT_EQ(LINE_ABC::best_fit({{1, 1}}).a, 0);
}

TEST(LineAbc, LineCircle) {
    struct Case {
        lPOINT a, b;
        bool hit;
        lPOINT p1, p2;
    };
    // The circle has radius 5 about the origin. At y = 5 the line touches it and both ends are the
    // same point; at y = 6 it misses; at x = 3 it crosses at y = 4 and -4.
    const Case cases[] = {
        {{-10, 0}, {10, 0}, true, {5, 0}, {-5, 0}}, {{-10, 5}, {10, 5}, true, {0, 5}, {0, 5}},
        {{-10, 6}, {10, 6}, false, {}, {}},         {{3, -10}, {3, 10}, true, {3, 4}, {3, -4}},
        {{0, -10}, {0, 10}, true, {0, 5}, {0, -5}},
    };
    for (const Case& c : cases) {
        const dEND_PTS d = intersect_line_circle(LINE_ABC(c.a, c.b), {0, 0, 5.0});
        ASSERT_EQ(!d.is_none(), c.hit);
        if (!c.hit) {
            // A miss is marked by coordinates that are not finite, so it must not go on to the
            // conversion to integers.
            EXPECT_FALSE(std::isfinite(d.p2.x));
            continue;
        }
        const END_PTS e = d.to_end_pts();
        EXPECT_TRUE(e.same_ends({c.p1, c.p2}))
            << e.p1.x << "," << e.p1.y << " " << e.p2.x << "," << e.p2.y;
    }
}

TEST(LineAbc, CircleCircle) {
    // Circles that touch give one point and an invalid second one, from outside (5 + 5 = 10) as
    // well as from inside (5 - 2 = 3).
    EXPECT_EQ(intersect_circles({0, 0, 5}, {10, 0, 5}).to_end_pts(),
              END_PTS({5, 0}, lPOINT::invalid()));
    EXPECT_EQ(intersect_circles({0, 0, 5}, {3, 0, 2}).to_end_pts(),
              END_PTS({5, 0}, lPOINT::invalid()));
    EXPECT_TRUE(intersect_circles({0, 0, 5}, {20, 0, 5}).is_none());
    EXPECT_TRUE(intersect_circles({0, 0, 5}, {1, 0, 1}).is_none());
    // Equal circles share every point, so there is no pair to report.
    EXPECT_TRUE(intersect_circles({0, 0, 5}, {0, 0, 5}).is_none());
    // The common chord lies halfway, at x = 4, and sqrt(25 - 16) = 3 gives its ends.
    const END_PTS two = intersect_circles({0, 0, 5}, {8, 0, 5}).to_end_pts();
    EXPECT_EQ(two, END_PTS(4, 3, 4, -3));
    // Tangent within 0.04: one point.
    EXPECT_EQ(intersect_circles({0, 0, 5}, {10, 0, 4.97}).to_end_pts().p2, lPOINT::invalid());
    EXPECT_TRUE(circles_touch({0, 0, 5}, {10, 0, 5}));
    EXPECT_FALSE(circles_touch({0, 0, 5}, {11, 0, 5}));
    // The exact extent is 0.5 to 5.5 and 1.5 to 6.5; the box is rounded outwards so that it
    // contains the whole circle.
    EXPECT_EQ(circle_bbox({3, 4, 2.5}), lRECT(0, 1, 6, 7));
}

TEST(LineAbc, Carriers) {
    lARC a;
    a.centre = {0, 0};
    a.radius = 10;
    const LINE_OR_CIRCLE c1 = LINE_OR_CIRCLE::of_arc(a, {10, 0});
    const LINE_OR_CIRCLE c2 = LINE_OR_CIRCLE::of_arc(a, {0, 10});
    // Both carriers are the same circle. Unlike intersect_circles, this gives two opposite points,
    // the first being the one c1 was made with.
    EXPECT_EQ(c1.intersect(c2), END_PTS(10, 0, -10, 0));
    const LINE_OR_CIRCLE s = LINE_OR_CIRCLE::of_segment({-20, 0, 20, 0});
    EXPECT_TRUE(s.intersect(c2).same_ends({10, 0, -10, 0}));
    EXPECT_EQ(s.intersect(LINE_OR_CIRCLE::of_segment({0, -5, 0, 5})).p1, lPOINT(0, 0));
}

} // namespace

// The collapse pass of polygon normalisation skips the real distance of a vertex that the exact
// test finds far enough off its neighbours' line; that answer must never contradict the real
// distance the pass would have computed, least of all for short edges far from the origin and
// for points just beyond the limits the pass uses.
TEST(LineAbc, SurelyAboveNeverContradictsTheRealDistance) {
    // After normalising, the value at a point is its signed distance from the line. Without that
    // step it would be scaled by the length of a-b.
    const auto real_distance = [](lPOINT p, lPOINT a, lPOINT b) {
        LINE_ABC line(a, b);
        line.normalize();
        return std::fabs(line.value_at(p.x, p.y));
    };
    uint64_t state = 12345;
    // Gives a value from -range to range: for 2, the remainder 0..4 less 2. The shift leaves 31
    // bits, enough for the largest span used here, 2000000001 values.
    const auto next = [&state](int64_t range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int64_t((state >> 33) % uint64_t(2 * range + 1)) - range;
    };
    int decided = 0, checked = 0;
    for (const int64_t spread : {int64_t(1000000000), int64_t(1000000), int64_t(1000)})
        for (const int64_t edge : {int64_t(3), int64_t(200), int64_t(100000), int64_t(30000000)})
            for (int k = 0; k < 4000; ++k) {
                const lPOINT a{int32_t(next(spread)), int32_t(next(spread))};
                // Clamping keeps the ends below 2^30 in size, the range in which the quick test
                // gives decisions.
                const lPOINT b{
                    int32_t(std::clamp<int64_t>(a.x + next(edge), -1000000000, 1000000000)),
                    int32_t(std::clamp<int64_t>(a.y + next(edge), -1000000000, 1000000000))};
                // A point of the segment (rounded) moved by at most two units: near the line.
                const double t = double(next(1000) + 1000) / 2000;
                const lPOINT p{int32_t(std::llround(a.x + t * (b.x - a.x))) + int32_t(next(2)),
                               int32_t(std::llround(a.y + t * (b.y - a.y))) + int32_t(next(2))};
                for (const double limit : {0.001, 0.4, 0.7}) {
                    ++checked;
                    // False only means undecided, not that the point is near, so there is nothing
                    // to compare. Only a true answer makes a claim.
                    if (!line_distance_surely_above(p, a, b, limit))
                        continue;
                    ++decided;
                    ASSERT_GT(real_distance(p, a, b), limit)
                        << p.x << "," << p.y << " to " << a.x << "," << a.y << " - " << b.x << ","
                        << b.y;
                }
            }
    // The test decides most of them: it is of use.
    EXPECT_GT(decided, checked / 4);
    // Far points are decided, points on the line and equal ends never.
    EXPECT_TRUE(line_distance_surely_above({0, 1000000}, {-5000000, 0}, {5000000, 0}, 0.7));
    EXPECT_FALSE(line_distance_surely_above({0, 0}, {-5000000, 0}, {5000000, 0}, 0.001));
    EXPECT_FALSE(line_distance_surely_above({10, 10}, {3, 3}, {3, 3}, 0.4));
    // Beyond 2^30 the test stays out of it.
    EXPECT_FALSE(line_distance_surely_above({0, 2000000000}, {-5, 0}, {5, 0}, 0.4));
}
