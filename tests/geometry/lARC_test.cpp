/*
 * Checks the arithmetic under the arc type: quadrant numbers, integer pseudo angles, the quadrants
 * byte, bounding boxes, sweeps, splitting, extending and rotating. Arcs run clockwise with y
 * upwards, and their ends are offsets from the centre, while mid points and boxes are absolute.
 * Most tests build arcs through one helper that derives radius and quadrants from the three
 * points, so a wrong quadrants byte would show up again in boxes and sweeps.
 */
#include "geometry/lARC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

const double PI = std::acos(-1.0);

// Unlike complete(), this neither moves the centre nor turns equal ends into a full circle: (10,
// 0) to (10, 0) stays an arc of zero sweep.
lARC arc(lPOINT s, lPOINT e, lPOINT c = {0, 0}) {
    lARC a;
    a.start = s;
    a.end = e;
    a.centre = c;
    a.fit_radius();
    a.update_quadrants();
    return a;
}

TEST(Quadrants, BothConventions) {
    struct Case {
        lPOINT v;
        int start, end;
    };
    // Quadrants count clockwise from the upper right. A point on an axis belongs to the quadrant
    // an arc enters when it starts there, and to the one it leaves when it ends there: (1, 0) is 1
    // as a start and 0 as an end. The zero vector is treated like (0, -1).
    const Case cases[] = {{{1, 1}, 0, 0},  {{1, 0}, 1, 0},   {{1, -1}, 1, 1},
                          {{0, -1}, 2, 1}, {{-1, -1}, 2, 2}, {{-1, 0}, 3, 2},
                          {{-1, 1}, 3, 3}, {{0, 1}, 0, 3},   {{0, 0}, 2, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.quadrant(), c.start) << c.v.x << "," << c.v.y;
        EXPECT_EQ(c.v.quadrant_end(), c.end) << c.v.x << "," << c.v.y;
    }
}

TEST(PseudoAngle, ExactOnAxesAndDiagonalsAndMonotone) {
    struct Case {
        int32_t dx, dy;
        uint32_t expected;
    };
    // A full turn is 2^32, counted counter-clockwise from the positive x axis, so a quarter is
    // 0x40000000. INT32_MIN is included because its negation does not fit an int32_t.
    const Case cases[] = {{1, 1, 0x20000000},
                          {-1, 1, 0x60000000},
                          {0, -5, 0xC0000000},
                          {1, -1, 0xE0000000},
                          {-3, 0, 0x80000000},
                          {0, 0, 0},
                          {7, 0, 0},
                          {0, 2, 0x40000000},
                          {-4, -4, 0xA0000000},
                          {INT32_MIN, INT32_MIN, 0xA0000000}};
    for (const Case& c : cases)
        EXPECT_EQ(pseudo_angle(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
    uint32_t last = 0;
    // Between the exact points only the order is promised, so each whole degree must be strictly
    // above the one before.
    for (int i = 1; i < 360; ++i) {
        const double a = i * PI / 180;
        const uint32_t p = pseudo_angle(int32_t(std::lround(1e6 * std::cos(a))),
                                        int32_t(std::lround(1e6 * std::sin(a))));
        EXPECT_GT(p, last) << i;
        last = p;
    }
    EXPECT_EQ(pseudo_angle_cos_sign(0x40000000), 0);
    EXPECT_EQ(pseudo_angle_cos_sign(0x50000000), -1);
    EXPECT_EQ(pseudo_angle_cos_sign(0xD0000000), 1);
    EXPECT_EQ(pseudo_angle_sin_sign(0x80000000), 0);
    EXPECT_EQ(pseudo_angle_sin_sign(0x90000000), -1);
}

TEST(LArc, QuadrantBytesBoxesAndSweeps) {
    struct Case {
        lPOINT s, e;
        uint8_t byte;
        lRECT box;
        double sweep;
    };
    // The low four bits mark the axis points passed strictly between the ends: 1 for right, 2 for
    // bottom, 4 for left, 8 for top. From (10, 0) clockwise to (0, 10) the arc passes bottom and
    // left, hence 6. A quarter from axis to axis passes none and is 0.
    const Case cases[] = {
        {{0, 10}, {10, 0}, 0, {0, 0, 10, 10}, PI / 2},
        {{0, 10}, {0, -10}, 1, {0, -10, 10, 10}, PI},
        {{-10, 0}, {10, 0}, 8, {-10, 0, 10, 10}, PI},
        {{10, 0}, {10, 0}, 0, {10, 0, 10, 0}, 0},
        {{10, 0}, {0, 10}, 6, {-10, -10, 10, 10}, 3 * PI / 2},
        // Same quadrant, end counter-clockwise of start: all the way round.
        {{8, 6}, {6, 8}, 15, {-10, -10, 10, 10}, 2 * PI - std::atan2(8, 6) + std::atan2(6, 8)},
    };
    for (const Case& c : cases) {
        const lARC a = arc(c.s, c.e);
        EXPECT_EQ(a.quadrants, c.byte) << c.s.x << "," << c.s.y;
        EXPECT_EQ(a.bounding_box(), c.box) << c.s.x << "," << c.s.y;
        EXPECT_NEAR(a.sweep_angle(), c.sweep, 1e-12);
    }
    EXPECT_EQ(arc({1, 5}, {-1, 5}).quadrants, 7);
    const lARC circle = lARC::make_circle({5, 5}, -10);
    // All four axis bits plus the full circle bit, 15 + 16. The negative radius passed in is
    // stored as 10.
    EXPECT_EQ(circle.quadrants, 31);
    EXPECT_EQ(circle.radius, 10);
    EXPECT_DOUBLE_EQ(circle.sweep_angle(), 2 * PI);
    EXPECT_EQ(circle.bounding_box(), lRECT(-5, -5, 15, 15));
}

TEST(LArc, MidPoints) {
    EXPECT_EQ(arc({0, 10}, {10, 0}).mid_point(), lPOINT(7, 7));
    EXPECT_EQ(arc({0, 10}, {0, -10}, {100, 0}).mid_point(), lPOINT(110, 0));
    EXPECT_EQ(lARC::make_circle({5, 5}, 10).mid_point(), lPOINT(-5, 5));
}

TEST(LArc, AxisPointsAndSplit) {
    lPOINT pts[8];
    const lARC circle = lARC::make_circle({0, 0}, 10);
    // With true the first point is repeated at the end to close the ring, hence five rather than
    // four.
    ASSERT_EQ(circle.axis_points(pts, true), 5);
    const lPOINT expected[] = {{10, 0}, {0, -10}, {-10, 0}, {0, 10}, {10, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pts[i], expected[i]);
    EXPECT_EQ(circle.axis_points(pts, false), 4);

    const auto [first, last] = arc({-6, 8}, {6, -8}).split_points();
    // Four points: the start, two axis points and the end. last is one past them but can still be
    // read, as it holds an invalid point as terminator.
    ASSERT_EQ(last - first, 4);
    EXPECT_EQ(first[1], lPOINT(0, 10));
    EXPECT_EQ(first[2], lPOINT(10, 0));
    EXPECT_EQ(*last, lPOINT::invalid());

    std::list<lARC> pieces;
    circle.split_at_quadrants(pieces);
    ASSERT_EQ(pieces.size(), 4u);
    for (const lARC& p : pieces) {
        EXPECT_EQ(p.quadrants, 0);
        EXPECT_EQ(p.radius, 10);
    }
    pieces.clear();
    arc({0, 10}, {10, 0}).split_at_quadrants(pieces);
    EXPECT_EQ(pieces.size(), 1u);
}

TEST(LArc, CompareAndRadii) {
    const lARC a = arc({0, 10}, {10, 0});
    lARC b = a;
    EXPECT_TRUE(a.same_as(b));
    EXPECT_EQ(compare_arcs(a, b), 0);
    b.centre = {1, 0};
    EXPECT_EQ(compare_arcs(a, b), -1);
    const lARC skew = arc({0, 10}, {11, 0});
    EXPECT_TRUE(skew.ends_at_different_radii());
    // The ends are 10 and 11 from the centre; the larger is stored, and same_radius() tolerates
    // the one unit against a.
    EXPECT_EQ(skew.radius, 11);
    EXPECT_EQ(skew.radius_mismatch(), 1);
    EXPECT_TRUE(skew.same_radius(a));
    // The sign compares the point's distance with the radius: (3, 4) is 5 away, less than 10.
    EXPECT_EQ(a.compare_radius(3, 4), -1);
    EXPECT_EQ(a.compare_radius(6, 8), 0);
    EXPECT_FALSE(a.is_major());
    EXPECT_TRUE(arc({10, 0}, {0, 10}).is_major());
    EXPECT_NEAR(a.height(), 10 - std::sqrt(50), 1e-12);
}

TEST(LArc, Extend) {
    lARC a = arc({0, 10}, {10, 0});
    // The added length is shared between both ends: 15.7 in all is 7.85 each, or 45 degrees at
    // radius 10. The arc now passes top and right, 8 + 1 = 9.
    EXPECT_TRUE(a.extend(10 * PI / 2));
    EXPECT_EQ(a.start, lPOINT(-7, 7));
    EXPECT_EQ(a.end, lPOINT(7, -7));
    EXPECT_EQ(a.quadrants, 9);
    lARC b = arc({0, 10}, {10, 0});
    // The quarter is only about 15.7 long, so 20 cannot be taken off. Adding 100 exceeds the
    // circumference of 62.8 and closes the circle.
    EXPECT_FALSE(b.extend(-20));
    EXPECT_TRUE(b.extend(100));
    EXPECT_TRUE(b.is_full_circle());
}

TEST(LArc, RotateQuarters) {
    lARC a = arc({0, 10}, {10, 0}, {5, 0});
    // One counter-clockwise quarter about the origin, turning the centre as well as the offsets.
    a.rotate_quarters(1);
    EXPECT_EQ(a.centre, lPOINT(0, 5));
    EXPECT_EQ(a.start, lPOINT(-10, 0));
    EXPECT_EQ(a.end, lPOINT(0, 10));
    EXPECT_EQ(a.quadrants, 0);
}

TEST(lARC, ANegativeRadiusHasNoBox) {
    // The radius of a corrupt arc could be INT32_MIN; negating it for the box overflowed.
    lARC a;
    a.radius = INT32_MIN;
    a.quadrants = ARC_FULL_CIRCLE;
    EXPECT_EQ(a.bounding_box(), lRECT());
    // This value could be negated without overflow, yet any negative radius has to give the
    // default box.
    a.radius = -5;
    EXPECT_EQ(a.bounding_box(), lRECT());
}

} // namespace
