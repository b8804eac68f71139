// Chords to arcs: runs of chords fitted by one arc, runs that must be split, zig-zags, and the
// merging of nearly collinear straights.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/chord_arcs.h"
#include "support/boolean_engine_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

TEST(ChordArcs, AWindowAroundTheMiddleFindsTheArcNeitherHalfHolds) {
    // Two long edges turning at right angles either side of five vertices on a circle of
    // radius 1000, 200 units apart: neither half of the polyline is one arc, and with t = 250
    // the circle's short runs of two edges give no radius sample (a vertex at most t from the
    // run's first), so only the window of two vertices either side of the middle finds it.
    std::vector<lPOINT> pts;
    std::vector<lPOINT> on_circle;
    for (int k = -2; k <= 2; ++k) {
        const double a = PI / 2 - 0.2 * k;
        on_circle.push_back(
            {int32_t(std::llround(1000 * std::cos(a))), int32_t(std::llround(1000 * std::sin(a)))});
    }
    const lPOINT left = on_circle.front(), right = on_circle.back();
    pts.push_back({left.x - 600, left.y - 900});
    pts.push_back({left.x, left.y - 600});
    pts.insert(pts.end(), on_circle.begin(), on_circle.end());
    pts.push_back({right.x, right.y - 600});
    pts.push_back({right.x + 600, right.y - 300});
    lPOLY p = open_polyline(pts);
    ASSERT_EQ(p.count, 9);
    EXPECT_GT(fit_arcs(p, 250, false), 0);
    ASSERT_EQ(arcs_in(p), 1);
    EDGE_CHAIN chain(p, true);
    for (lPOLY_EDGE e : chain.edges)
        if (e.is_arc()) {
            e.from_clockwise_form();
            EXPECT_EQ(e.start_point(), left);
            EXPECT_EQ(e.end_point(), right);
            EXPECT_NEAR(e.radius, 1000, 5);
        }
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

// Points of the arc of radius r about c from angle a0 sweeping `sweep` (radians, positive
// counter-clockwise) in `chords` chords, both ends included.
std::vector<lPOINT> arc_points(lPOINT c, double r, double a0, double sweep, int chords) {
    std::vector<lPOINT> pts;
    for (int k = 0; k <= chords; ++k) {
        const double a = a0 + sweep * k / chords;
        pts.push_back({c.x + int32_t(std::llround(r * std::cos(a))),
                       c.y + int32_t(std::llround(r * std::sin(a)))});
    }
    return pts;
}

// A straight lead-in, the chords of a counter-clockwise arc of radius r about the origin from
// angle 0, and a straight lead-out along the arc's end tangent.
lPOLY leads_and_chords(double r, double degrees, int chords) {
    const double sweep = degrees * PI / 180;
    std::vector<lPOINT> pts{{int32_t(r), -5000}};
    const std::vector<lPOINT> arc = arc_points({0, 0}, r, 0, sweep, chords);
    pts.insert(pts.end(), arc.begin(), arc.end());
    pts.push_back({int32_t(std::llround(r * std::cos(sweep) - 5000 * std::sin(sweep))),
                   int32_t(std::llround(r * std::sin(sweep) + 5000 * std::cos(sweep)))});
    return open_polyline(pts);
}

// A 20000 by 10000 rectangle whose corners are quarter circles of radius 2000 in 8 chords each.
lPOLY chorded_rounded_rectangle() {
    std::vector<lPOINT> pts;
    const lPOINT centres[4] = {{8000, 3000}, {-8000, 3000}, {-8000, -3000}, {8000, -3000}};
    for (int q = 0; q < 4; ++q) {
        const std::vector<lPOINT> arc = arc_points(centres[q], 2000, q * PI / 2, PI / 2, 8);
        pts.insert(pts.end(), arc.begin(), arc.end());
    }
    return lPOLY(pts.data(), int(pts.size()));
}

lPOLY chorded_circle_ring(int n) {
    const std::vector<lPOINT> pts = arc_points({0, 0}, 10000, 0, 2 * PI * (n - 1) / n, n - 1);
    return lPOLY(pts.data(), int(pts.size()));
}

// The arcs of a ring, consecutive pieces of one circle joined.
std::vector<lPOLY_EDGE> arcs_of(const lPOLY& p) {
    std::vector<lPOLY_EDGE> out;
    EDGE_CHAIN chain(p, true);
    for (lPOLY_EDGE e : chain.edges)
        if (e.is_arc()) {
            e.from_clockwise_form();
            out.push_back(e);
        }
    return out;
}

// Arcs that the halving of the fitter leaves in pieces come out whole: neighbouring arcs of one
// circle are joined, the arc is extended over the chords next to it, and two arcs that make up a
// ring become one circle.
struct JOIN_CASE {
    const char* name;
    lPOLY (*make)();
    int t;
    int arcs;       // arcs expected (pieces of one circle counted once)
    int32_t radius; // of every arc
};

void PrintTo(const JOIN_CASE& c, std::ostream* os) {
    *os << c.name;
}

class ChordArcJoining : public ::testing::TestWithParam<JOIN_CASE> {};

TEST_P(ChordArcJoining, ArcsComeOutWhole) {
    const JOIN_CASE& c = GetParam();
    lPOLY p = c.make();
    const double area = p.area();
    EXPECT_GT(fit_arcs(p, c.t, false), 0);
    const std::vector<lPOLY_EDGE> arcs = arcs_of(p);
    EXPECT_EQ(int(arcs.size()), c.arcs);
    for (const lPOLY_EDGE& e : arcs)
        EXPECT_NEAR(e.radius, c.radius, 2 * c.t);
    if (!p.is_open()) {
        EXPECT_NEAR(p.area(), area, std::fabs(area) * 0.002);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChordArcJoining,
    ::testing::Values(JOIN_CASE{"QuarterArcBetweenStraights",
                                [] { return leads_and_chords(10000, 90, 16); }, 25, 1, 10000},
                      JOIN_CASE{"HalfCircleBetweenStraights",
                                [] { return leads_and_chords(10000, 180, 32); }, 25, 1, 10000},
                      JOIN_CASE{"LongArcOfManySmallChords",
                                [] { return leads_and_chords(5000, 120, 60); }, 10, 1, 5000},
                      JOIN_CASE{"ThreeQuartersBetweenStraights",
                                [] { return leads_and_chords(8000, 270, 40); }, 25, 1, 8000},
                      JOIN_CASE{"RoundedRectangleCorners", chorded_rounded_rectangle, 25, 4, 2000},
                      JOIN_CASE{"ChordedCircleIsOneCircle", [] { return chorded_circle_ring(64); },
                                25, 1, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChordArcs, TheFittedArcTakesTheCircleOfAnArcEdgeItSpans) {
    // Ten chords from 0 to 60 degrees whose inner vertices lie 30 units outside the circle of
    // radius 10000 about the origin, then the true arc of that circle on to 90 degrees: the arc
    // over the whole run takes that circle exactly, not the one its samples give.
    std::vector<lPOINT> pts = arc_points({0, 0}, 10000, 0, PI / 3, 10);
    for (size_t k = 1; k + 1 < pts.size(); ++k)
        pts[k] = arc_points({0, 0}, 10030, PI / 3 * double(k) / 10, 0, 1)[0];
    EDGE_CHAIN chain;
    for (size_t k = 0; k + 1 < pts.size(); ++k)
        chain.append_edge(straight_edge(pts[k], pts[k + 1]));
    chain.append_edge(arc_edge_about({0, 0}, pts.back(), {0, 10000}, true));
    chain.open = true;
    lPOLY p;
    p.assign_edge_chain(chain);
    EXPECT_GT(fit_arcs(p, 50, false), 0);
    const std::vector<lPOLY_EDGE> arcs = arcs_of(p);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].centre, (lPOINT{0, 0}));
    EXPECT_EQ(arcs[0].radius, 10000);
    EXPECT_EQ(arcs[0].start_point(), (lPOINT{10000, 0}));
    EXPECT_EQ(arcs[0].end_point(), (lPOINT{0, 10000}));
}

TEST(ChordArcs, ARingOfTrueArcsIsNoChange) {
    // A rounded rectangle whose corners are already arcs: the fitter finds them again and
    // reports nothing changed, the ring untouched.
    EDGE_CHAIN chain;
    const lPOINT centres[4] = {{8000, 3000}, {-8000, 3000}, {-8000, -3000}, {8000, -3000}};
    for (int q = 0; q < 4; ++q) {
        const std::vector<lPOINT> ends = arc_points(centres[q], 2000, q * PI / 2, PI / 2, 1);
        const std::vector<lPOINT> next =
            arc_points(centres[(q + 1) % 4], 2000, (q + 1) * PI / 2, PI / 2, 1);
        chain.append_edge(arc_edge_about(centres[q], ends[0], ends[1], true));
        chain.append_edge(straight_edge(ends[1], next[0]));
    }
    chain.open = false;
    lPOLY p;
    p.assign_edge_chain(chain);
    const lPOLY before = p;
    EXPECT_EQ(fit_arcs(p, 25, false), 0);
    EXPECT_EQ(p.count, before.count);
    EXPECT_EQ(arcs_of(p).size(), 4u);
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

lPOLY ring_of(const std::vector<lPOINT>& pts) {
    return lPOLY(pts.data(), int(pts.size()));
}

bool has_vertex(const lPOLY& p, lPOINT v) {
    bool found = false;
    p.for_each_vertex([&](lPOINT q) { found = found || q == v; });
    return found;
}

// The short-edge passes on small rings: what changes, what the ring keeps and loses.
struct SHORT_EDGE_CASE {
    const char* name;
    std::vector<lPOINT> ring;
    bool combine; // combine_short_straights(limit = t) instead of remove_short_edges
    int t;
    bool no_mitre;
    int changes;
    std::vector<lPOINT> kept, gone;
};

class ShortEdges : public ::testing::TestWithParam<SHORT_EDGE_CASE> {};

TEST_P(ShortEdges, Pass) {
    const SHORT_EDGE_CASE& c = GetParam();
    lPOLY p = ring_of(c.ring);
    const double area = p.area();
    const int n =
        c.combine ? combine_short_straights(p, c.t) : remove_short_edges(p, c.t, c.no_mitre, c.t);
    EXPECT_EQ(n, c.changes);
    for (const lPOINT& v : c.kept)
        EXPECT_TRUE(has_vertex(p, v)) << v.x << "," << v.y;
    for (const lPOINT& v : c.gone)
        EXPECT_FALSE(has_vertex(p, v)) << v.x << "," << v.y;
    EXPECT_NEAR(p.area(), area, 0.01 * std::fabs(area));
}

const std::vector<lPOINT> jog = {{0, 0}, {10000, 0}, {9990, 10}, {9990, 5000}, {0, 5000}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortEdges,
    ::testing::Values(
        SHORT_EDGE_CASE{"TwoShortStraightsBecomeOne",
                        {{0, 0}, {10000, 0}, {10010, 10}, {10000, 20}, {10000, 5000}, {0, 5000}},
                        false,
                        25,
                        true,
                        1,
                        {{10000, 0}},
                        {{10010, 10}}},
        SHORT_EDGE_CASE{"JogCutOutByItsNeighbours",
                        jog,
                        false,
                        25,
                        false,
                        1,
                        {{9990, 0}},
                        {{10000, 0}, {9990, 10}}},
        SHORT_EDGE_CASE{
            "JogStaysWithoutMitre", jog, false, 25, true, 0, {{10000, 0}, {9990, 10}}, {}},
        SHORT_EDGE_CASE{
            "TriangleLeftAlone", {{0, 0}, {10, 0}, {0, 10}}, false, 25, false, 0, {{10, 0}}, {}},
        SHORT_EDGE_CASE{"TinyStraightDropped",
                        {{0, 0}, {10000, 0}, {10003, 2}, {10000, 5000}, {0, 5000}},
                        true,
                        25,
                        false,
                        1,
                        {{10000, 0}},
                        {{10003, 2}}},
        SHORT_EDGE_CASE{"TwoShortCombined",
                        {{0, 0}, {10000, 0}, {10000, 20}, {10010, 40}, {10000, 5000}, {0, 5000}},
                        true,
                        25,
                        false,
                        1,
                        {{10000, 0}, {10010, 40}},
                        {{10000, 20}}},
        SHORT_EDGE_CASE{"LongEdgesStay",
                        {{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}},
                        true,
                        25,
                        false,
                        0,
                        {{10000, 0}, {10000, 5000}},
                        {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortEdges, ShortStraightIsAbsorbedIntoTheArcItMeets) {
    // Half a disc of radius 1000: its bottom in two straights, then a 100-unit straight whose
    // far end lies on the arc's circle, then the arc.
    EDGE_CHAIN chain;
    chain.append_edge(straight_edge({-1000, 0}, {0, 0}));
    chain.append_edge(straight_edge({0, 0}, {1000, 0}));
    chain.append_edge(straight_edge({1000, 0}, {995, 100}));
    chain.append_edge(arc_edge_about({0, 0}, {995, 100}, {-1000, 0}, true));
    chain.open = false;
    lPOLY p;
    p.assign_edge_chain(chain);
    ASSERT_EQ(remove_short_edges(p, 120, true, 120), 1);
    EXPECT_FALSE(has_vertex(p, {995, 100}));
    EXPECT_EQ(arcs_in(p), 1);
    EXPECT_NEAR(std::fabs(p.area()), PI * 1e6 / 2, 2000);
}

// The whole clean-up leaves small rings alone and turns chorded circles into arcs.
TEST(SimplifyPolygon, SmallRingsAreLeftAlone) {
    lPOLY triangle = ring_of({{0, 0}, {10000, 0}, {0, 10000}});
    EXPECT_EQ(simplify_polygon(triangle, 25), 0);
    lPOLY sliver = ring_of({{0, 0}, {10000, 0}, {10000, 50}, {9990, 50}, {0, 50}});
    const int32_t count = sliver.count;
    EXPECT_EQ(simplify_polygon(sliver, 25), 0);
    EXPECT_EQ(sliver.count, count);
}

std::vector<lPOINT> chorded_circle(lPOINT c, double r, int n) {
    std::vector<lPOINT> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * PI * k / n;
        pts.push_back({c.x + int32_t(std::llround(r * std::cos(a))),
                       c.y + int32_t(std::llround(r * std::sin(a)))});
    }
    return pts;
}

TEST(SimplifyPolygon, ChordedCircleBecomesArcs) {
    lPOLY p = ring_of(chorded_circle({0, 0}, 10000, 64));
    EXPECT_GT(simplify_polygon(p, 25), 40);
    EXPECT_GT(arcs_in(p), 0);
    EXPECT_NEAR(std::fabs(p.area()), PI * 1e8, 1e8 * 0.01);
}

TEST(SimplifyGroup, HoleStaysAHole) {
    lPOLY outline(lRECT{-30000, -30000, 30000, 30000});
    outline.orient(false);
    lPOLYGROUP g(outline);
    lPOLY* hole = new lPOLY(ring_of(chorded_circle({0, 0}, 10000, 64)));
    hole->orient(true);
    g.add_hole(hole);
    const double area = g.area();
    EXPECT_GT(simplify_group(g, 25), 0);
    ASSERT_NE(g.holes(), nullptr);
    EXPECT_TRUE(g.holes()->is_clockwise());
    EXPECT_GT(arcs_in(*g.holes()), 0);
    EXPECT_NEAR(g.area(), area, std::fabs(area) * 0.01);
}

TEST(CloseGroupChain, NarrowNotchCloses) {
    EngineGuard engine;
    // A 10000-square with a notch 20 wide and 3000 deep cut into its top.
    lPOLY p = ring_of({{0, 0},
                       {10000, 0},
                       {10000, 10000},
                       {5010, 10000},
                       {5010, 7000},
                       {4990, 7000},
                       {4990, 10000},
                       {0, 10000}});
    p.orient(false);
    lPOLYGROUP_CHAIN chain;
    chain.push_front(new lPOLYGROUP(p));
    close_group_chain(chain, 100);
    ASSERT_FALSE(chain.is_empty());
    EXPECT_NEAR(chain.area(), 1e8, 1e8 * 1e-4);
    EXPECT_TRUE(chain.head->contains_point(5000, 9000));
}

TEST(CloseGroupChain, WidthZeroOrOneOnlySimplifies) {
    EngineGuard engine;
    for (int w : {0, 1}) {
        lPOLY p = ring_of({{0, 0},
                           {10000, 0},
                           {10000, 10000},
                           {5010, 10000},
                           {5010, 7000},
                           {4990, 7000},
                           {4990, 10000},
                           {0, 10000}});
        p.orient(false);
        lPOLYGROUP_CHAIN chain;
        chain.push_front(new lPOLYGROUP(p));
        close_group_chain(chain, w);
        ASSERT_FALSE(chain.is_empty());
        EXPECT_FALSE(chain.head->contains_point(5000, 9000)) << "w " << w;
        EXPECT_NEAR(chain.area(), 1e8 - 20 * 3000, 1) << "w " << w;
    }
}


TEST(ChordArcs, RingWhoseArcBulgesPastEveryVertexSplitsAtTheNearestOne) {
    // A true arc of three quarters of a turn (radius 10000, from -45 to 225 degrees) closed by
    // 16 chords of the last quarter: the box's left and right sides are the arc's bulges, where
    // no vertex lies, so the ring is split at the vertices nearest them (the arc's ends) and the
    // chords still become an arc of the same circle, which with the true arc makes the circle.
    EDGE_CHAIN chain;
    auto at = [](double degrees) {
        const double a = degrees * PI / 180;
        return lPOINT{int32_t(std::llround(10000 * std::cos(a))),
                      int32_t(std::llround(10000 * std::sin(a)))};
    };
    chain.append_edge(arc_edge_about({0, 0}, at(-45), at(225), true));
    for (int k = 0; k < 16; ++k)
        chain.append_edge(straight_edge(at(225 + 90.0 * k / 16), at(225 + 90.0 * (k + 1) / 16)));
    chain.open = false;
    lPOLY p;
    p.assign_edge_chain(chain);
    const double area = PI * 1e8;
    for (bool split_on_y : {false, true}) {
        lPOLY q = p;
        EXPECT_GE(fit_arcs(q, 25, split_on_y), 13) << split_on_y;
        EDGE_CHAIN fitted(q, true);
        for (const lPOLY_EDGE& e : fitted.edges)
            if (e.is_arc())
                EXPECT_NEAR(e.radius, 10000, 15) << split_on_y;
        EXPECT_NEAR(std::fabs(q.area()), area, 1e-4 * area) << split_on_y;
    }
}

} // namespace
