// The self-crossing split: edges cut at the ring's own crossings, the directed-edge walk over
// repeated vertices, the recursive split into simple pieces and the clean-up of a group.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/self_crossing_split.h"
#include "support/geometry_lpoly_words.h"
#include "support/self_crossing_rings.h"
#include "support/set_operation_oracles.h"

#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The repair reaches the Boolean engine through the polygon sets' hooks, as in the program.
[[maybe_unused]] const bool engine_ready = (install_boolean_engine(), true);

int occurrences(const lPOLY& p, lPOINT q) {
    int n = 0;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i))
        n += p.vertex_point(i) == q ? 1 : 0;
    return n;
}

std::vector<double> sorted_areas(const std::list<lPOLY>& polys) {
    std::vector<double> a;
    for (const lPOLY& p : polys)
        a.push_back(std::fabs(p.area()));
    std::sort(a.begin(), a.end());
    return a;
}

TEST(SplitAtSelfCrossings, FigureEightGetsTheCrossingTwice) {
    lPOLY p = ring_of_points({{0, 0}, {200, 200}, {200, 0}, {0, 200}});
    EXPECT_TRUE(split_at_self_crossings(p, 0));
    EXPECT_EQ(occurrences(p, {100, 100}), 2);
    EXPECT_EQ(p.count, 6);
}

TEST(SplitAtSelfCrossings, TouchingAtSharedVerticesIsLeftAlone) {
    lPOLY p = poly_from_words({0, 0, 100, 100, 200, 0, 200, 200, 100, 100, 0, 200});
    const std::vector<int32_t> before(p.coords, p.coords + p.used);
    EXPECT_FALSE(split_at_self_crossings(p, 0));
    EXPECT_EQ(std::vector<int32_t>(p.coords, p.coords + p.used), before);
}

TEST(SplitAtSelfCrossings, SimpleSquareIsLeftAlone) {
    lPOLY p = square_ring(0, 0, 100);
    EXPECT_FALSE(split_at_self_crossings(p, 0));
    EXPECT_TRUE(split_at_crossings(p).empty());
}

TEST(SplitAtSelfCrossings, ArcCrossingAnEdgeIsCutOnItsCircle) {
    // A half disc over the x axis whose closing run dips through the arc.
    lPOLY_EDGE arc;
    arc.set_arc_3_points({1000, 0}, {0, 1000}, {-1000, 0});
    lPOLY_COLLECTOR c;
    c.start();
    c.add_point({1000, 0});
    c.add_edge(arc);
    c.add_point({1200, 500});
    lPOLY p;
    c.get(p);
    p.recount();
    ASSERT_TRUE(p.has_arcs());
    EXPECT_TRUE(split_at_self_crossings(p, 0));
    // Every vertex of the cut ring lies on the circle or is one of the straight corners.
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i)) {
        const lPOINT v = p.vertex_point(i);
        const double r = std::hypot(double(v.x), double(v.y));
        EXPECT_TRUE(std::fabs(r - 1000) <= 1.5 || v == lPOINT(1200, 500) || v.y == 0)
            << v.x << "," << v.y;
    }
}

struct LOOP_CASE {
    std::string name;
    std::vector<lPOINT> ring;
    int loops; // 0: nothing to split; -1: some loops, their number not fixed
};

class SelfIntersectionLoops : public ::testing::TestWithParam<LOOP_CASE> {};

// The loops are simple and, taken together even-odd, cover what the ring covers even-odd.
TEST_P(SelfIntersectionLoops, GiveSimpleLoopsOfTheEvenOddArea) {
    const LOOP_CASE& c = GetParam();
    const lPOLY p = ring_of_points(c.ring);
    const std::vector<int32_t> before(p.coords, p.coords + p.used);
    const std::list<lPOLY> loops = split_self_intersections(p, 10);
    EXPECT_EQ(std::vector<int32_t>(p.coords, p.coords + p.used), before);
    if (c.loops >= 0)
        ASSERT_EQ(int(loops.size()), c.loops);
    else
        ASSERT_GE(loops.size(), 2u);
    if (loops.empty())
        return;
    lPOLYGROUP_CHAIN all;
    for (const lPOLY& loop : loops) {
        EXPECT_FALSE(loop.has_crossings(false));
        all.push_front(new_poly_group(new lPOLY(loop)));
    }
    lPOLYGROUP ring(p);
    const double expected = clipper_area(&ring, nullptr, SET_UNION, ClipperLib::pftEvenOdd);
    const double got = clipper_area(all.head, nullptr, SET_UNION, ClipperLib::pftEvenOdd);
    // Corners at the junctions are opened by a few units.
    EXPECT_NEAR(got, expected, 100.0 * double(loops.size()) + 1e-6 * expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelfIntersectionLoops,
    ::testing::Values(
        LOOP_CASE{"Square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0},
        LOOP_CASE{"BowTie", {{0, 0}, {200, 200}, {200, 0}, {0, 200}}, 2},
        // Five points joined in star order: an outer and an inner loop the same way round.
        LOOP_CASE{"Pentagram", {{0, 1000}, {588, -809}, {-951, 309}, {951, 309}, {-588, -809}}, 2},
        // A ring wound twice round: an outer loop and an inner loop.
        LOOP_CASE{"DoubleWinding", k_double_winding_ring, 2},
        // A spike that runs out across the ring's own edge and back.
        LOOP_CASE{"SpikeThroughEdge",
                  {{0, 0},
                   {1000, 0},
                   {1000, 1000},
                   {0, 1000},
                   {0, 600},
                   {500, 600},
                   {500, 1400},
                   {600, 1400},
                   {600, 400},
                   {0, 400}},
                  -1}),
    [](const ::testing::TestParamInfo<LOOP_CASE>& info) { return info.param.name; });

TEST(SplitCrossingLoops, NoRepeatedVertexGivesNothing) {
    EXPECT_TRUE(split_crossing_loops(square_ring(0, 0, 100)).empty());
}

TEST(SplitIntoSimplePieces, BowTieGivesTwoTriangles) {
    lPOLY p = ring_of_points({{0, 0}, {200, 200}, {200, 0}, {0, 200}});
    std::list<lPOLY> out;
    int32_t depth = SIMPLE_PIECES_DEPTH;
    split_into_simple_pieces(out, p, depth);
    const std::vector<double> a = sorted_areas(out);
    ASSERT_EQ(a.size(), 2u);
    // The corners at the crossing are opened by a few units.
    EXPECT_NEAR(a[0], 10000, 10);
    EXPECT_NEAR(a[1], 10000, 10);
}

TEST(SplitIntoSimplePieces, SimplePolygonMovesAcross) {
    lPOLY p = square_ring(0, 0, 100);
    std::list<lPOLY> out;
    int32_t depth = SIMPLE_PIECES_DEPTH;
    split_into_simple_pieces(out, p, depth);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::fabs(out.front().area()), 10000.0);
    EXPECT_EQ(p.used, 0);
    EXPECT_EQ(depth, SIMPLE_PIECES_DEPTH);
}

struct OVERLAP_CASE {
    std::string name;
    int32_t small_x0; // the small square-ish piece: x from small_x0 to small_x0 + 500
    int groups;
    double area; // of all groups together
};

class CleanUpOverlap : public ::testing::TestWithParam<OVERLAP_CASE> {};

// A hole crossing its outline is cut out of it, whether 80 % or only 60 % of it lies inside
// (kept beside the outline as a group of its own, the part outside would become material).
TEST_P(CleanUpOverlap, CutsOutACrossingHole) {
    const OVERLAP_CASE& c = GetParam();
    lPOLYGROUP g(square_ring(0, 0, 1000));
    g.add_hole(new lPOLY(ring_of_points(
        {{c.small_x0, 200}, {c.small_x0 + 500, 200}, {c.small_x0 + 500, 600}, {c.small_x0, 600}})));
    const lPOLYGROUP_CHAIN out = clean_up_group(g);
    EXPECT_EQ(out.count(), c.groups);
    EXPECT_NEAR(out.area(), c.area, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanUpOverlap,
                         ::testing::Values(OVERLAP_CASE{"EightyPercent", -100, 1, 840000},
                                           OVERLAP_CASE{"SixtyPercent", -200, 1, 880000}),
                         [](const ::testing::TestParamInfo<OVERLAP_CASE>& info) {
                             return info.param.name;
                         });

TEST(CleanUpGroup, SimpleGroupComesBackAsItIs) {
    lPOLYGROUP g(square_ring(0, 0, 1000));
    g.add_hole(new lPOLY(square_ring(100, 100, 200)));
    const lPOLYGROUP_CHAIN out = clean_up_group(g);
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(out.area(), 1000000 - 40000, 1.0);
}

TEST(CleanUpGroup, BowTieOutlineGivesTwoGroups) {
    lPOLYGROUP g(ring_of_points({{0, 0}, {200, 200}, {200, 0}, {0, 200}}));
    const lPOLYGROUP_CHAIN out = resolve_crossings(g);
    EXPECT_EQ(out.count(), 2);
    EXPECT_NEAR(out.area(), 20000, 20.0);
    for (const lPOLYGROUP* r = out.head; r; r = r->next)
        EXPECT_GT(r->outline()->area(), 0);
}

} // namespace

// The polygon validity check behind the Invalid Polygons criterion: which rings fail and the
// first problem point in ring order.
struct VALIDITY_CASE {
    const char* name;
    std::vector<int32_t> outline; // x, y words
    std::vector<int32_t> hole;    // empty: none
    bool invalid;
    lPOINT where;
};

class FirstSelfCrossing : public ::testing::TestWithParam<VALIDITY_CASE> {};

TEST_P(FirstSelfCrossing, FindsTheFirstProblemPoint) {
    const VALIDITY_CASE& c = GetParam();
    lPOLYGROUP group(poly_from_words(c.outline));
    if (!c.hole.empty())
        group.add_hole(new lPOLY(poly_from_words(c.hole)));
    lPOINT where(-1, -1);
    EXPECT_EQ(first_self_crossing(group, where), c.invalid);
    EXPECT_EQ(where, c.invalid ? c.where : lPOINT(-1, -1));
    // The entry point the selection criterion calls goes to the same check.
    lPOINT through_hook(-1, -1);
    EXPECT_EQ(find_self_crossing(group, through_hook), c.invalid);
    EXPECT_EQ(through_hook, where);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, FirstSelfCrossing,
    ::testing::Values(
        VALIDITY_CASE{"Square", {0, 0, 100, 0, 100, 100, 0, 100}, {}, false, {}},
        VALIDITY_CASE{"FigureEight", {0, 0, 200, 200, 200, 0, 0, 200}, {}, true, {100, 100}},
        VALIDITY_CASE{"TouchesAtAVertex",
                      {0, 0, 100, 100, 200, 0, 200, 200, 100, 100, 0, 200},
                      {},
                      true,
                      {100, 100}},
        VALIDITY_CASE{
            "VertexOnAnotherEdge", {0, 0, 200, 0, 200, 200, 100, 0, 0, 200}, {}, true, {100, 0}},
        VALIDITY_CASE{"SimpleWithSimpleHole",
                      {0, 0, 300, 0, 300, 300, 0, 300},
                      {100, 100, 200, 100, 200, 200, 100, 200},
                      false,
                      {}},
        VALIDITY_CASE{"CrossingHole",
                      {0, 0, 300, 0, 300, 300, 0, 300},
                      {100, 100, 200, 200, 200, 100, 100, 200},
                      true,
                      {150, 150}}),
    [](const auto& info) { return std::string(info.param.name); });
