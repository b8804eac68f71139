/*
 * Pins down the exact results of the basic integer geometry types: rounding, points, segments
 * given by two ends, and boxes. Most tests run small tables of inputs with hand-computed answers,
 * weighted towards halves, the limits of int32_t, the invalid point, zero lengths and empty boxes.
 * Operations that work in place are applied to local copies, so that the inputs remain available
 * for the failure message or later checks. Many expected values follow from one rule checked
 * first, that halves round away from zero.
 */
#include "foundation/geometry_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(RoundToInt, HalvesGoAwayFromZero) {
    struct Case {
        double v;
        int32_t expected;
    };
    // Values out of range and NaN both give INT32_MIN. The last entry gives it as well, but as a
    // proper rounding of -2147483648.4, so the result alone does not tell the two apart.
    const Case cases[] = {{2.5, 3},
                          {-2.5, -3},
                          {2.4999, 2},
                          {-0.5, -1},
                          {0.49, 0},
                          {-0.49, 0},
                          {1e10, INT32_MIN},
                          {-1e10, INT32_MIN},
                          {std::nan(""), INT32_MIN},
                          {2147483646.6, 2147483647},
                          {-2147483648.4, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(round_to_int(c.v), c.expected) << c.v;
}

TEST(DPoint, ToLpointRoundsAndRefusesNonFinite) {
    struct Case {
        dPOINT in;
        lPOINT expected;
    };
    // One unusable coordinate makes the whole point invalid, as with (5, -INF). 3e9 is finite but
    // does not fit in int32_t, so it is refused too.
    const Case cases[] = {
        {{INF, 5}, lPOINT::invalid()},  {{std::nan(""), 5}, lPOINT::invalid()},
        {{2.5, -2.5}, {3, -3}},         {{-0.5, 0.49}, {-1, 0}},
        {{5, -INF}, lPOINT::invalid()}, {{3e9, 0}, lPOINT::invalid()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in.to_lpoint(), c.expected) << c.in.x << "," << c.in.y;
}

TEST(LPoint, MidPointTruncatesTowardZeroWithoutOverflow) {
    struct Case {
        lPOINT a, b, expected;
    };
    // (1 + 2) / 2 = 1.5 becomes 1 and (1 - 4) / 2 = -1.5 becomes -1: midpoints drop the fraction,
    // unlike round_to_int.
    const Case cases[] = {
        {{1, 1}, {2, -4}, {1, -1}},
        {{-3, 0}, {0, 0}, {-1, 0}},
        // The invalid point used to overflow the 32-bit sum.
        {lPOINT::invalid(), lPOINT::invalid(), lPOINT::invalid()},
        {{INT32_MIN, INT32_MIN}, {INT32_MIN, 1}, {INT32_MIN, -1073741823}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mid_point(c.a, c.b), c.expected);
}

TEST(LPoint, VectorLengthIsExactOnAxes) {
    EXPECT_EQ(vector_length({0, -7}), 7u);
    EXPECT_EQ(vector_length({3, 4}), 5u);
    EXPECT_EQ(vector_length({1, 1}), 1u);
    EXPECT_EQ(vector_length_f({-1000000000, 0}), 1e9);
    // This length is 2147483648, one more than int32_t can hold, which is why lengths are
    // unsigned.
    EXPECT_EQ(vector_length({INT32_MIN, 0}), 0x80000000u);
}

TEST(LPoint, SetVectorLength) {
    struct Case {
        lPOINT v;
        uint32_t len;
        bool ensure;
        lPOINT expected;
    };
    // The flag demands a result no shorter than the requested length, by moving the larger
    // coordinate outwards when rounding fell short. (-1, -2) at length 5 rounds to (-2, -4),
    // length 4.47, and becomes (-2, -5). A zero vector has no direction and stays as it is.
    const Case cases[] = {
        {{1, 1}, 1, true, {1, 1}},
        {{10, 0}, 3, false, {3, 0}},
        {{0, 0}, 5, true, {0, 0}},
        {{-10, 0}, 4, true, {-4, 0}},
        // (4.47, 2.24) rounds to (4, 2), length 4.47 < 5: x is pushed out.
        {{2, 1}, 5, true, {5, 2}},
        {{2, 1}, 5, false, {4, 2}},
        {{-1, -2}, 5, true, {-2, -5}},
    };
    for (const Case& c : cases) {
        lPOINT v = c.v;
        set_vector_length(v, c.len, c.ensure);
        EXPECT_EQ(v, c.expected) << c.v.x << "," << c.v.y << " -> " << c.len;
    }
}

TEST(LPoint, OrderingAndNearness) {
    // Points are ordered by x first, and y decides only when x is equal.
    EXPECT_TRUE(lPOINT(1, 5) < lPOINT(2, 0));
    EXPECT_TRUE(lPOINT(1, 0) <= lPOINT(1, 0));
    EXPECT_FALSE(lPOINT(2, 0) <= lPOINT(1, 5));
    EXPECT_EQ(compare_points({1, 2}, {1, 3}), -1);
    EXPECT_EQ(compare_points({1, 3}, {1, 3}), 0);
    // Nearness is measured per axis with the limit included: (3, -3) passes at 3 although it is
    // 4.24 away. points_within_distance below uses the straight-line distance instead.
    EXPECT_TRUE(lPOINT(0, 0).is_near({3, -3}, 3));
    EXPECT_FALSE(lPOINT(0, 0).is_near({4, 0}, 3));
    EXPECT_FALSE(lPOINT(0, 0).is_near(lPOINT::invalid(), 1000));
    EXPECT_TRUE(points_within_distance({0, 0}, {3, 4}, 5.0));
    EXPECT_FALSE(points_within_distance({0, 0}, {3, 4}, 4.99));
    // Odd sizes are rounded up, so 5 gives 3.
    EXPECT_EQ(half_extent(5, 4), lPOINT(3, 2));
    EXPECT_TRUE(same_parity_or_zero(0, 7));
    EXPECT_TRUE(same_parity_or_zero(-3, 5));
    EXPECT_FALSE(same_parity_or_zero(2, 5));
}

TEST(LPoint, SnapAndRotate) {
    lPOINT p(15, -15);
    p.snap_to_square_grid(10);
    EXPECT_EQ(p, lPOINT(20, -20));
    lPOINT q(14, -14);
    // Each axis has its own grid: 14 goes to 10 on a grid of 10, while -14 is -3.5 steps of 4 and
    // rounds away from zero to -16.
    q.snap_to_grid(10, 4);
    EXPECT_EQ(q, lPOINT(10, -16));
    lPOINT r(10, 0);
    r.rotate(std::acos(-1.0) / 2);
    EXPECT_EQ(r, lPOINT(0, 10));
}

TEST(EndPts, SplitCollinear) {
    std::vector<END_PTS> out;
    // The result is 1 when the segments overlap in part and are cut into pieces, 0 when they are
    // the same segment in either direction, and -1 when they share no length.
    EXPECT_EQ(split_collinear({0, 0, 10, 0}, {5, 0, 20, 0}, out), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], END_PTS(0, 0, 5, 0));
    EXPECT_EQ(out[1], END_PTS(5, 0, 10, 0));
    EXPECT_EQ(out[2], END_PTS(10, 0, 20, 0));
    out.clear();
    // Touching at a single point is not an overlap, so nothing is written.
    EXPECT_EQ(split_collinear({0, 0, 10, 0}, {10, 0, 20, 0}, out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(split_collinear({10, 0, 0, 0}, {0, 0, 10, 0}, out), 0);
    ASSERT_EQ(out.size(), 1u);
    // Emptied between cases so that the size check counts the pieces of one call only.
    out.clear();
    // b inside a: the leading piece, b whole, the trailing piece.
    EXPECT_EQ(split_collinear({0, 0, 10, 0}, {2, 0, 6, 0}, out), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], END_PTS(2, 0, 6, 0));
    EXPECT_EQ(out[2], END_PTS(6, 0, 10, 0));
    out.clear();
    EXPECT_EQ(split_collinear({0, 0, 10, 0}, {0, 1, 10, 1}, out), -1);
}

TEST(EndPts, Extend) {
    END_PTS s(0, 0, 10, 0);
    // The amount is shared between both ends, so 4 adds 2 at each. Taking 10 off a length of 10
    // would leave nothing, so the call fails and the segment keeps its ends.
    EXPECT_FALSE(s.extend(-10));
    EXPECT_EQ(s, END_PTS(0, 0, 10, 0));
    EXPECT_TRUE(s.extend(4));
    EXPECT_EQ(s, END_PTS(-2, 0, 12, 0));
    // A zero-length segment has no direction to grow in.
    END_PTS z(5, 5, 5, 5);
    EXPECT_FALSE(z.extend(3));
}

TEST(EndPts, ToDendPtsMarksInvalidX) {
    // Only x becomes infinite, while y is converted as a plain number. The infinite x of the first
    // point is enough for is_none, even though the second point is valid.
    const dEND_PTS d = END_PTS(lPOINT::invalid(), {1, 2}).to_dend_pts();
    EXPECT_EQ(d.p1.x, INF);
    EXPECT_EQ(d.p1.y, 2147483647.0);
    EXPECT_EQ(d.p2.x, 1.0);
    EXPECT_TRUE(d.is_none());
    EXPECT_EQ(d.to_end_pts().p1, lPOINT::invalid());
}

TEST(EndPts, EndRelations) {
    const END_PTS a(0, 0, 10, 0);
    // The answer is a bit mask, 1 for the first end and 2 for the second, so a zero-length segment
    // matches with both bits, 3.
    EXPECT_EQ(a.which_end({0, 0}), 1);
    EXPECT_EQ(a.which_end({10, 0}), 2);
    EXPECT_EQ(END_PTS(1, 1, 1, 1).which_end({1, 1}), 3);
    EXPECT_TRUE(a.same_ends({10, 0, 0, 0}));
    EXPECT_EQ(a.shared_end_bits({10, 0, 5, 5}), 2);
    EXPECT_EQ(a.shared_end_count({10, 0, 0, 0}), 2);

    struct Case {
        END_PTS a, b;
        bool ok;
        END_PTS ea, eb;
    };
    // On success both segments are turned so that the shared point is their second end; the first
    // four cases cover the possible directions. With no shared end, or with a zero-length segment,
    // the call returns false and changes neither.
    const Case cases[] = {
        {{0, 0, 1, 0}, {0, 0, 0, 1}, true, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{0, 0, 1, 0}, {0, 1, 0, 0}, true, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 0, 0, 0}, {0, 0, 0, 1}, true, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 0, 0, 0}, {0, 1, 0, 0}, true, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 0, 2, 0}, {0, 1, 0, 0}, false, {1, 0, 2, 0}, {0, 1, 0, 0}},
        {{1, 0, 0, 0}, {0, 0, 0, 0}, false, {1, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        END_PTS x = c.a, y = c.b;
        EXPECT_EQ(x.orient_to_common_end(y), c.ok);
        EXPECT_EQ(x, c.ea);
        EXPECT_EQ(y, c.eb);
    }
}

TEST(EndPts, Angles) {
    const double pi = std::acos(-1.0);
    // Here the two ends are read as two vectors from the origin. vector_angle gives the unsigned
    // angle between them, while turn_angle goes counter-clockwise from the first to the second and
    // can exceed pi.
    EXPECT_DOUBLE_EQ(END_PTS(1, 0, 0, 1).vector_angle(), pi / 2);
    EXPECT_DOUBLE_EQ(END_PTS(1, 0, -1, -1).vector_angle(), 3 * pi / 4);
    EXPECT_DOUBLE_EQ(END_PTS(1, 0, 0, -1).turn_angle(), 3 * pi / 2);
    // A line has no direction, so opposite directions give the same angle, here in degrees: (-1,
    // 0) gives 0, not 180.
    EXPECT_DOUBLE_EQ(END_PTS(0, 0, -1, 0).line_angle(), 0);
    EXPECT_DOUBLE_EQ(END_PTS(0, 0, 0, -1).line_angle(), 90);
    EXPECT_DOUBLE_EQ(END_PTS(0, 0, -1, -1).line_angle(), 45);
    // Only the directions count, not where the segments lie.
    EXPECT_DOUBLE_EQ(angle_between_segments({0, 0, 1, 0}, {5, 5, 4, 5}), pi);
    EXPECT_EQ(END_PTS(0, 0, 10, 20).y_at(5), 10);
    // The exact value is 0.5, which rounds up to 1.
    EXPECT_EQ(END_PTS(0, 0, 10, 5).y_at(1), 1);
    EXPECT_EQ(END_PTS(0, 0, 10, 20).x_at(5), 3);
}

TEST(LRect, EmptyBoxAndInclude) {
    // The empty box has its minimum above its maximum, so the first included point replaces all
    // four limits without a special case.
    lRECT b = lRECT::empty();
    EXPECT_EQ(b, lRECT(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN));
    b.include_point(3, 4);
    EXPECT_EQ(b, lRECT(3, 4, 3, 4));
    b.include(lRECT::empty());
    EXPECT_EQ(b, lRECT(3, 4, 3, 4));
    EXPECT_TRUE(lRECT::empty().is_disjoint({0, 0, 10, 10}));
    EXPECT_TRUE(lRECT(0, 0, 10, 10).is_disjoint(lRECT::empty()));
    lRECT u = lRECT::empty().union_with({1, 2, 3, 4});
    EXPECT_EQ(u, lRECT(1, 2, 3, 4));
}

TEST(LRect, DisjointnessAndOverlap) {
    const lRECT a(0, 0, 10, 10), touching(10, 0, 20, 10);
    // Boxes that share an edge are not disjoint, though their interiors are.
    EXPECT_FALSE(a.is_disjoint(touching));
    EXPECT_TRUE(a.interiors_disjoint(touching));
    // The gap is 2, and it must be larger than the margin for the boxes to count as apart.
    EXPECT_TRUE(a.is_disjoint_margin({12, 0, 20, 10}, 1));
    EXPECT_FALSE(a.is_disjoint_margin({12, 0, 20, 10}, 2));
    EXPECT_TRUE(a.intersection({20, 20, 30, 30}).is_inverted());

    struct Case {
        lRECT a, b;
        int expected;
    };
    // 0 means no common interior, 1 a partial overlap, 2 that the first box lies within the second
    // and 3 the reverse. Equal boxes give 2.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0}, {{2, 2, 5, 5}, {0, 0, 10, 10}, 2},
        {{0, 0, 10, 10}, {2, 2, 5, 5}, 3},    {{0, 0, 10, 10}, {5, 5, 15, 15}, 1},
        {{5, 5, 15, 15}, {0, 0, 10, 10}, 1},  {{0, 0, 10, 10}, {0, 0, 10, 10}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.classify_overlap(c.b), c.expected);
}

TEST(LRect, SidesCornersAndBoundary) {
    const lRECT b(0, 0, 10, 5);
    struct Case {
        lPOINT p;
        int side;
    };
    // Sides are numbered from y = 0 through x = 10 and y = 5 to x = 0. A corner belongs to the
    // side that starts there, so (10, 0) is on side 1, and an interior point gives -1.
    const Case cases[] = {{{0, 0}, 0},  {{10, 0}, 1}, {{10, 5}, 2}, {{0, 5}, 3}, {{5, 0}, 0},
                          {{10, 2}, 1}, {{5, 5}, 2},  {{0, 2}, 3},  {{5, 2}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(b.side_of_point(c.p), c.side) << c.p.x << "," << c.p.y;
    EXPECT_EQ(b.side(1), END_PTS(10, 0, 10, 5));
    // An index above 3 does not wrap round to a side but gives an all-zero segment.
    EXPECT_EQ(b.side(7), END_PTS(0, 0, 0, 0));
    lPOINT c[4];
    b.corners(c, true);
    EXPECT_EQ(c[1], lPOINT(10, 0));
    EXPECT_EQ(c[3], lPOINT(0, 5));
    EXPECT_TRUE(b.on_boundary({10, 3}));
    EXPECT_FALSE(b.on_boundary({5, 3}));
    // Halves are truncated, so a width of 5 spans -2 to 2. A negative height gives a box inverted
    // in y.
    EXPECT_EQ(lRECT::centred(5, -3), lRECT(-2, 1, 2, -1));
    lRECT m(-7, 3, 2, -9);
    // Each axis takes the larger absolute value of its two limits, so the result need not be a
    // corner of the box: 7 from -7 and 9 from -9.
    EXPECT_EQ(m.max_abs_corner(), lPOINT(7, 9));
    lRECT r(0, 0, 10, 10);
    // The limits become -0.5 and 10.5 and round away from zero, so here the box grows by a whole
    // unit on each side.
    r.inflate_real(0.5);
    EXPECT_EQ(r, lRECT(-1, -1, 11, 11));
}

} // namespace
