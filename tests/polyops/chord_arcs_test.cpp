// Chords to arcs: runs of chords fitted by one arc, runs that must be split, zig-zags, and the
// merging of nearly collinear straights.

#include "geometry/EDGE_CHAIN.h"
#include "polyops/chord_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

lPOLY open_polyline(const std::vector<lPOINT>& pts) {
    lPOLY p(pts.data(), int(pts.size()));
    p.flags |= POLY_OPEN;
    p.recount();
    return p;
}

// 16 chords of the quarter circle of radius 10000 about the origin (chord midpoints about 12
// units inside the circle).
std::vector<lPOINT> quarter_arc_chords() {
    std::vector<lPOINT> pts;
    for (int k = 0; k <= 16; ++k) {
        const double a = PI / 2 * k / 16;
        pts.push_back({int32_t(std::llround(10000 * std::cos(a))),
                       int32_t(std::llround(10000 * std::sin(a)))});
    }
    return pts;
}

int arcs_in(const lPOLY& p) {
    int n = 0;
    EDGE_CHAIN chain(p, true);
    for (const lPOLY_EDGE& e : chain.edges)
        n += e.is_arc() ? 1 : 0;
    return n;
}

TEST(ChordArcs, SixteenChordsBecomeOneArc) {
    lPOLY p = open_polyline(quarter_arc_chords());
    EXPECT_GE(fit_arcs(p, 25, false), 13); // 17 vertices become the arc's few
    ASSERT_EQ(arcs_in(p), 1);
    EDGE_CHAIN chain(p, true);
    for (const lPOLY_EDGE& e : chain.edges)
        if (e.is_arc()) {
            EXPECT_NEAR(e.radius, 10000, 15);
            EXPECT_TRUE(e.is_ccw());
        }
}

TEST(ChordArcs, AVertexFarOffTheCircleSplitsTheRun) {
    std::vector<lPOINT> pts = quarter_arc_chords();
    pts[8].x -= 42; // about 60 units toward the centre
    pts[8].y -= 42;
    lPOLY p = open_polyline(pts);
    fit_arcs(p, 25, false);
    EXPECT_NE(arcs_in(p), 1);
}

TEST(ChordArcs, ZigZagIsNeverAnArc) {
    std::vector<lPOINT> pts;
    for (int k = 0; k <= 10; ++k)
        pts.push_back({k * 1000, (k % 2) ? 300 : 0});
    lPOLY p = open_polyline(pts);
    EXPECT_EQ(fit_arcs(p, 25, false), 0);
    EXPECT_EQ(arcs_in(p), 0);
}

TEST(ChordArcs, ClosedRingOfChordsGetsArcs) {
    std::vector<lPOINT> pts;
    for (int k = 0; k < 64; ++k) {
        const double a = 2 * PI * k / 64;
        pts.push_back({int32_t(std::llround(10000 * std::cos(a))),
                       int32_t(std::llround(10000 * std::sin(a)))});
    }
    lPOLY p(pts.data(), int(pts.size()));
    const int saved = fit_arcs(p, 25, false);
    EXPECT_GT(saved, 40);
    EXPECT_GT(arcs_in(p), 0);
    EXPECT_NEAR(std::fabs(p.area()), PI * 1e8, 1e8 * 0.01);
}

struct MergeCase {
    const char* name;
    double degrees;
    int32_t leg;
    int expected;
};

class MergeStraights : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeStraights, Angle) {
    // Two legs meeting at the given angle, as part of a closed ring with two more corners.
    const MergeCase& c = GetParam();
    const double a = c.degrees * PI / 180;
    const lPOINT v{c.leg, 0};
    const lPOINT e{int32_t(std::llround(c.leg + c.leg * std::cos(a))),
                   int32_t(std::llround(c.leg * std::sin(a)))};
    const lPOINT pts[] = {{0, 0}, v, e, {e.x, 5 * c.leg}, {0, 5 * c.leg}};
    lPOLY p(pts, 5);
    EXPECT_EQ(merge_collinear_straights(p, 1000), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeStraights,
                         ::testing::Values(MergeCase{"Below2Degrees", 1.9, 10000, 1},
                                           MergeCase{"Above2Degrees", 2.1, 10000, 0},
                                           MergeCase{"BothShort", 1.0, 2000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
