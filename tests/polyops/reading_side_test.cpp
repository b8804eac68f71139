// The side of an arc piece's reading that a segment's stretch keeps to, against the reading's
// offsets at many points of the stretch: chords and tangents from a shared end, a segment
// crossing the reading, one dipping into it between two ends outside, one running through the
// gap of a reading of nearly a whole turn whose radius differs at its two ends, and parts of
// stretches.

#include "polyops/reading_side.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct SIDE_CASE {
    const char* name;
    // The arc piece's ends round the origin, x and y of its start then of its end, in the turn
    // `ccw` gives; the segment's, its ends'.
    int64_t arc[4];
    bool ccw;
    int64_t segment[4];
    double u1, u2;
    int side; // the side told
};

void PrintTo(const SIDE_CASE& t, std::ostream* os) {
    *os << t.name;
}

READING_SWEEP reading_sweep_of(const SIDE_CASE& t) {
    const double a0 = std::atan2(double(t.arc[1]), double(t.arc[0]));
    const double a1 = std::atan2(double(t.arc[3]), double(t.arc[2]));
    double total = t.ccw ? a1 - a0 : a0 - a1;
    while (total < 0)
        total += 2 * M_PI;
    return READING_SWEEP{a0,
                         total,
                         std::hypot(double(t.arc[0]), double(t.arc[1])),
                         std::hypot(double(t.arc[2]), double(t.arc[3])),
                         t.ccw,
                         0.0};
}

// The reading's offset at a point (from the centre), NaN outside its sweep, in long doubles.
long double reading_offset_at(const READING_SWEEP& rd, long double x, long double y) {
    long double s = rd.ccw ? std::atan2(y, x) - rd.a0 : rd.a0 - std::atan2(y, x);
    while (s < 0)
        s += 2 * (long double)M_PI;
    while (s >= 2 * (long double)M_PI)
        s -= 2 * (long double)M_PI;
    if (s > rd.total)
        return NAN;
    return std::hypot(x, y) - (rd.ra + (rd.rb - rd.ra) * s / rd.total);
}

constexpr double k_side_noise = 1e-6;

class ReadingSideCases : public ::testing::TestWithParam<SIDE_CASE> {};

TEST_P(ReadingSideCases, ToldSideIsTakenByNoPoint) {
    const SIDE_CASE t = GetParam();
    const READING_SWEEP rd = reading_sweep_of(t);
    const int64_t ax = t.segment[0], ay = t.segment[1];
    const int64_t dx = t.segment[2] - ax, dy = t.segment[3] - ay;
    const int side = side_no_point_takes(rd, ax, ay, dx, dy, t.u1, t.u2, k_side_noise);
    EXPECT_EQ(side, t.side);
    // Every side the stretch's points take, most of them beyond the noise.
    bool inside = false, outside = false;
    constexpr int k_side_points = 200000;
    for (int i = 0; i <= k_side_points; ++i) {
        const long double u = t.u1 + (t.u2 - t.u1) * (long double)i / k_side_points;
        const long double f = reading_offset_at(rd, ax + u * dx, ay + u * dy);
        inside = inside || f < -k_side_noise;
        outside = outside || f > k_side_noise;
    }
    if (side > 0) {
        EXPECT_FALSE(outside);
    }
    if (side < 0) {
        EXPECT_FALSE(inside);
    }
    if (t.side == 0) {
        EXPECT_TRUE(inside && outside) << "a case told neither way takes both sides";
    }
}

// Arc pieces round the origin: a shallow one of radius 5,000 from (3000, 4000) counter-clockwise to
// (-3000, 4000) (or clockwise back), quarter turns of radius 5,000 and 1,000 (some with their far
// end ten units in or out), and a reading of nearly a whole turn (340 degrees from 10 degrees)
// whose radius grows by ten units.
const SIDE_CASE k_side_cases[] = {
    {"ChordOfArc", {3000, 4000, -3000, 4000}, true, {3000, 4000, -3000, 4000}, 0.0, 1.0, 1},
    {"ChordFromOneSharedEnd", {3000, 4000, -3000, 4000}, true, {3000, 4000, 0, 4999}, 0.0, 1.0, 1},
    {"ChordClockwise", {-3000, 4000, 3000, 4000}, false, {-3000, 4000, 3000, 4000}, 0.0, 1.0, 1},
    {"TangentOutsideFromSharedEnd", {5000, 0, 0, 5000}, true, {5000, 0, 5000, 300}, 0.0, 1.0, -1},
    {"TangentBesideShrinkingReading", {5000, 0, 0, 4990}, true, {5000, 0, 5000, 300}, 0.0, 1.0, -1},
    {"TangentBesideGrowingReading", {5000, 0, 0, 5010}, true, {5000, 0, 5000, 300}, 0.0, 1.0, 0},
    {"TangentBackFromItsFarEnd", {5000, 0, 0, 5000}, true, {5000, 300, 5000, 0}, 0.0, 1.0, -1},
    {"CrossingTheReading", {3000, 4000, -3000, 4000}, true, {1000, 4800, 0, 5100}, 0.0, 1.0, 0},
    {"DippingInBetweenEndsOutside", {1000, 0, 0, 1000}, true, {1000, 100, 100, 1000}, 0.0, 1.0, 0},
    {"InsidePartOfDip", {1000, 0, 0, 1000}, true, {1000, 100, 100, 1000}, 0.05, 0.95, 1},
    {"OutsidePartOfDip", {1000, 0, 0, 1000}, true, {1000, 100, 100, 1000}, 0.0, 0.005, -1},
    {"ThroughTheGapOfNearlyATurn", {985, 174, 995, -175}, true, {990, -184, 990, 180}, 0.0, 1.0, 0},
};

INSTANTIATE_TEST_SUITE_P(Pairs, ReadingSideCases, ::testing::ValuesIn(k_side_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
