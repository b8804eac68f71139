/*
 * Checks the conversion between a polygon, stored as a flat array of words, and an EDGE_CHAIN, a
 * list of edges that is easier to edit. Building a chain from a polygon gives one edge per side,
 * or joins neighbouring arcs of one circle when asked to; load_edge_chain writes the edges back
 * and splits arcs into quarters again. The tests in between edit chains directly: they drop short
 * edges and spikes, merge pieces, and cut a ring open. The last ones require that the way there
 * and back, and a double reversal, restore the exact words.
 */
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "support/geometry_lpoly_words.h"
#include "support/geometry_random_polygons.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Begins an arc vertex of seven words: marker, centre x and y, radius, direction (1 clockwise, 3
// counter-clockwise), start x and y. The arc ends at the next vertex's point, or at the first
// vertex for the last arc of a closed polygon. A straight vertex is just x and y.
constexpr int32_t M = ARC_MARKER;

// A full circle of radius 10 about (0, 0) as four clockwise quarter arcs.
lPOLY circle_quarters() {
    return poly_from_words({M, 0, 0, 10, 1, -10, 0, M, 0, 0, 10, 1, 0, 10, //
                            M, 0, 0, 10, 1, 10,  0, M, 0, 0, 10, 1, 0, -10});
}

lPOLY_EDGE straight(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

// Comparing raw words is strict: a different first vertex, centre, radius or direction makes the
// polygons unequal even where the outline is the same.
std::vector<int32_t> words_of(const lPOLY& p) {
    return std::vector<int32_t>(p.coords, p.coords + p.used);
}

} // namespace

TEST(EdgeChain, TooFewVerticesGiveAnEmptyChainAndAnEmptyChainAnEmptyPolygon) {
    lPOLY one = poly_from_words({5, 5});
    EDGE_CHAIN chain(one, false);
    EXPECT_TRUE(chain.empty());
    EDGE_CHAIN open_chain;
    open_chain.open = true;
    // The target starts with three vertices and closed, so the checks show that loading replaces
    // both its old contents and its open state.
    lPOLY out = poly_from_words({0, 0, 10, 0, 10, 10});
    out.load_edge_chain(open_chain, false);
    EXPECT_EQ(out.count, 0);
    EXPECT_TRUE(out.is_open());
}

TEST(EdgeChain, SquareClosedAndOpen) {
    lPOLY square = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EDGE_CHAIN closed(square, false);
    // Closed, the side from the last vertex back to the first counts as an edge: 4 vertices give 4
    // edges. Open, that side is missing and 3 remain.
    EXPECT_EQ(closed.size(), 4u);
    EXPECT_FALSE(closed.open);
    lPOLY open_square = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10}, true);
    EDGE_CHAIN open_chain(open_square, false);
    EXPECT_EQ(open_chain.size(), 3u);
    EXPECT_TRUE(open_chain.open);
    // Also when its last vertex repeats the first.
    lPOLY repeat = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, true);
    EDGE_CHAIN repeat_chain(repeat, false);
    // Five vertices give four edges. The open state comes from the polygon's flag, not from
    // whether the ends coincide.
    EXPECT_EQ(repeat_chain.size(), 4u);
    EXPECT_TRUE(repeat_chain.open);
}

TEST(EdgeChain, FullCircleWithAndWithoutJoiningWritesTheSameQuarters) {
    const lPOLY circle = circle_quarters();
    EDGE_CHAIN pieces(circle, false);
    EDGE_CHAIN joined(circle, true);
    ASSERT_EQ(pieces.size(), 4u);
    ASSERT_EQ(joined.size(), 1u);
    // All five low bits of quadrants are set when a single edge covers the full circle.
    EXPECT_EQ(joined.edges.front().quadrants & 31, 31);
    lPOLY a, b;
    a.load_edge_chain(pieces, false);
    b.load_edge_chain(joined, false);
    EXPECT_EQ(words_of(a), words_of(circle));
    EXPECT_EQ(words_of(b), words_of(circle));
}

TEST(EdgeChain, CounterClockwiseHalfCircleBecomesTwoQuarterVertices) {
    lPOLY_EDGE half;
    // The arc runs from (100, 0) through (0, 100) to (-100, 0). Writing it back splits it at the
    // top, so the two edges become three vertices: two quarters and the start of the straight
    // side.
    half.set_arc_3_points({100, 0}, {0, 100}, {-100, 0});
    ASSERT_TRUE(half.is_ccw());
    EDGE_CHAIN chain;
    chain.push_back(half);
    chain.push_back(straight({-100, 0}, {100, 0}));
    lPOLY p;
    p.load_edge_chain(chain, false);
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(words_of(p),
              (std::vector<int32_t>{M, 0, 0, 100, 3, 100, 0, M, 0, 0, 100, 3, 0, 100, -100, 0}));
}

TEST(EdgeChain, ZeroLengthEdgesVanish) {
    EDGE_CHAIN chain;
    chain.push_back(straight({0, 0}, {10, 0}));
    // Starts and ends at (10, 0). Written out, it would repeat that point as a vertex of its own.
    chain.push_back(straight({10, 0}, {10, 0}));
    chain.push_back(straight({10, 0}, {10, 10}));
    chain.push_back(straight({10, 10}, {0, 0}));
    lPOLY p;
    p.load_edge_chain(chain, false);
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{0, 0, 10, 0, 10, 10}));
}

TEST(EdgeChain, RemoveShortEdges) {
    EDGE_CHAIN zero;
    zero.push_back(straight({0, 0}, {10, 0}));
    zero.push_back(straight({10, 0}, {10, 0}));
    zero.push_back(straight({10, 0}, {11, 10}));
    zero.push_back(straight({11, 10}, {0, 0}));
    // With a limit of 0 only the edge without length goes, and the other three stay.
    zero.remove_short_edges(0);
    EXPECT_EQ(zero.size(), 3u);
    // Triangle with one edge of length 3: the shorter neighbour takes over the gap.
    EDGE_CHAIN tri;
    tri.push_back(straight({0, 0}, {100, 0}));
    tri.push_back(straight({100, 0}, {100, 3}));
    tri.push_back(straight({100, 3}, {0, 0}));
    // Only the middle edge is shorter than 5. Its neighbours measure 100 and about 100.04, so the
    // first one is extended and now ends at (100, 3), which keeps the ring connected.
    tri.remove_short_edges(5);
    ASSERT_EQ(tri.size(), 2u);
    EXPECT_EQ(tri.edges.front().end_point(), (lPOINT{100, 3}));
}

TEST(EdgeChain, FlattenAndMergeArcPieces) {
    // An arc exactly 10 high becomes its chord; two collinear edges merge.
    lPOLY_EDGE arc;
    arc.set_arc_3_points({-40, 0}, {0, 10}, {40, 0});
    ASSERT_TRUE(arc.is_arc());
    ASSERT_NEAR(arc.height(), 10.0, 0.5);
    EDGE_CHAIN chain;
    chain.push_back(straight({-80, 0}, {-40, 0}));
    chain.push_back(straight({-40, 0}, {-20, 0}));
    // The two edges lie on one line, so they become a single edge from (-80, 0) to (-20, 0).
    chain.flatten();
    EXPECT_EQ(chain.size(), 1u);
    EDGE_CHAIN quarters(circle_quarters(), false);
    // Gives the same single edge as building the chain with joining switched on.
    quarters.merge_arc_pieces();
    ASSERT_EQ(quarters.size(), 1u);
    EXPECT_EQ(quarters.edges.front().quadrants & 31, 31);
    EDGE_CHAIN tall;
    lPOLY_EDGE low;
    low.set_arc_3_points({-1000, 0}, {0, 10}, {1000, 0});
    tall.push_back(low);
    tall.flatten();
    ASSERT_EQ(tall.size(), 1u);
    // An arc stays an arc only when it is more than 10 high. This one is built to be about 10
    // high, so the expectation uses its computed height and holds on either side of the limit.
    EXPECT_EQ(tall.edges.front().is_arc(), low.height() > 10.0);
}

TEST(EdgeChain, SpikesAndListPrimitives) {
    EDGE_CHAIN chain;
    chain.push_back(straight({0, 0}, {10, 0}));
    chain.push_back(straight({10, 0}, {20, 0}));
    chain.push_back(straight({20, 0}, {10, 0})); // out and back
    chain.push_back(straight({10, 0}, {10, 10}));
    // The second and third edges run to (20, 0) and back to (10, 0). Both go, and the remaining
    // two still meet at (10, 0).
    chain.remove_spikes(1);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain.edges.back().start_point(), (lPOINT{10, 0}));
    auto first = chain.edges.begin();
    chain.insert_after(first, straight({10, 0}, {10, 5}));
    EXPECT_EQ(chain.size(), 3u);
    // The list is treated as a ring, so the edge before the head is the tail. That leaves the
    // first edge and the one just inserted, enough for exactly two pops.
    chain.erase_before(chain.edges.begin()); // the head: erases the tail
    EXPECT_EQ(chain.edges.back().end_point(), (lPOINT{10, 5}));
    lPOLY_EDGE out;
    EXPECT_TRUE(chain.pop_front(out));
    EXPECT_TRUE(chain.pop_back(out));
    EXPECT_FALSE(chain.pop_back(out));
    EXPECT_EQ(chain.total_length(), 0.0);
}

TEST(EdgeChain, UndefinedInputsLeaveTheChainAlone) {
    // An empty chain has no open state to compute.
    EDGE_CHAIN empty;
    empty.open = true;
    // False means that nothing was computed, and the flag keeps the value it had.
    EXPECT_FALSE(empty.update_open_flag());
    EXPECT_TRUE(empty.open);
    // A point off the boundary cannot open the ring.
    lPOLY square = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EDGE_CHAIN chain;
    // An edge unrelated to the square, there to show that a failed cut does not clear the chain.
    chain.push_back(straight({0, 0}, {1, 1}));
    EXPECT_FALSE(chain.cut_open_at(square, {5, 5}));
    EXPECT_EQ(chain.size(), 1u);
}

TEST(EdgeChain, CutOpenRunsOnceAroundFromThePoint) {
    lPOLY square = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EDGE_CHAIN chain;
    // The point lies inside the bottom side, which is split in two: 5 + 10 + 10 + 10 + 5 = 40 over
    // five edges, beginning and ending at (5, 0).
    ASSERT_TRUE(chain.cut_open_at(square, {5, 0}));
    // Set by hand so that the update below has something to correct: the ends meet, so the flag
    // must turn false.
    chain.open = true;
    EXPECT_EQ(chain.size(), 5u);
    EXPECT_EQ(chain.edges.front().start_point(), (lPOINT{5, 0}));
    EXPECT_EQ(chain.edges.back().end_point(), (lPOINT{5, 0}));
    EXPECT_DOUBLE_EQ(chain.total_length(), 40.0);
    EXPECT_TRUE(chain.update_open_flag());
    EXPECT_FALSE(chain.open);
}

TEST(EdgeChain, FromPointsAndSplitArcToChain) {
    std::list<lPOINT> pts{{0, 0}, {10, 0}, {10, 0}, {10, 10}};
    EDGE_CHAIN closed = EDGE_CHAIN::from_points(pts, false);
    // from_points uses up the caller's list. The repeated (10, 0) yields no edge, so three
    // distinct points close into three edges.
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(closed.size(), 3u);
    lPOLY_EDGE half;
    half.set_arc_3_points({100, 0}, {0, 100}, {-100, 0});
    EDGE_CHAIN pieces = split_arc_to_chain(half);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces.open);
    EXPECT_EQ(pieces.edges.front().start_point(), (lPOINT{100, 0}));
    EXPECT_EQ(pieces.edges.front().end_point(), (lPOINT{0, 100}));
    EXPECT_EQ(pieces.edges.back().end_point(), (lPOINT{-100, 0}));
    // Going east and then north turns left; east and then south turns right.
    EXPECT_TRUE(joint_turns_left(straight({0, 0}, {10, 0}), straight({10, 0}, {10, 10})));
    EXPECT_FALSE(joint_turns_left(straight({0, 0}, {10, 0}), straight({10, 0}, {10, -10})));
}

TEST(EdgeChain, CircleFromRadius) {
    lPOLY c = lPOLY::from_circle(100, 50, 9.5);
    ASSERT_EQ(c.count, 4);
    EXPECT_TRUE(c.is_circle());
    // The box is 20 wide and high, so the radius of 9.5 was rounded up to 10.
    EXPECT_EQ(c.box, (lRECT{90, 40, 110, 60}));
}

// Polygon -> chain -> polygon gives the same polygon, with or without joined arcs, and
// reversing twice gives the original words.
struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    std::string name;
    std::vector<int32_t> words;
    bool open;
};

class EdgeChainRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(EdgeChainRoundTrip, ChainAndBackAndReverseTwice) {
    const lPOLY p = poly_from_words(GetParam().words, GetParam().open);
    // With joining, neighbouring quarters become one edge and must be split again at the same
    // points to give back the same words.
    for (bool join : {false, true}) {
        EDGE_CHAIN chain(p, join);
        lPOLY back;
        back.load_edge_chain(chain, false);
        EXPECT_EQ(words_of(back), words_of(p)) << (join ? "joined" : "pieces");
        EXPECT_EQ(back.is_open(), p.is_open());
    }
    lPOLY r = p;
    r.reverse();
    // An arc is stored with its start point and direction, and reversing has to change both.
    if (p.has_arcs())
        EXPECT_NE(words_of(r), words_of(p));
    r.reverse();
    EXPECT_EQ(words_of(r), words_of(p));
}

// The arcs of these shapes are already divided at the axis points of their circles, which is where
// writing a chain splits them; an undivided half circle would come back with more words than it
// had.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EdgeChainRoundTrip,
    ::testing::Values(
        RoundTripCase{"triangle", {0, 0, 10, 0, 5, 8}, false},
        RoundTripCase{"open_polyline", {0, 0, 10, 0, 10, 10, 20, 10}, true},
        RoundTripCase{"circle",
                      {M, 0, 0, 10, 1, -10, 0, M, 0, 0, 10, 1, 0, 10,
                       M, 0, 0, 10, 1, 10,  0, M, 0, 0, 10, 1, 0, -10},
                      false},
        RoundTripCase{
            "ccw_half_disc", {M, 0, 0, 100, 3, 100, 0, M, 0, 0, 100, 3, 0, 100, -100, 0}, false},
        RoundTripCase{"stadium",
                      {0,   -5, M, 100, 0, 5, 3, 100, -5, M, 100, 0, 5, 3, 105, 0,
                       100, 5,  M, 0,   0, 5, 3, 0,   5,  M, 0,   0, 5, 3, -5,  0},
                      false},
        RoundTripCase{"open_arc_path",
                      {0, 0, M, 20, 0, 10, 3, 10, 0, M, 20, 0, 10, 3, 20, -10, 30, 0, 40, 0},
                      true}),
    [](const auto& info) { return info.param.name; });

TEST(EdgeChainRoundTrip, RandomPolygonsWithArcs) {
    std::mt19937 rng(7);
    const std::vector<lPOINT> dirs = lattice_circle_points(5525);
    for (int k = 0; k < 40; ++k) {
        const lPOLY p = random_star_polygon(rng, {1000 * k, -300 * k}, 5525, dirs, true);
        ASSERT_GT(p.count, 8);
        for (bool join : {false, true}) {
            EDGE_CHAIN chain(p, join);
            lPOLY back;
            back.load_edge_chain(chain, false);
            // The text is compared ahead of the words because a mismatch is easier to read there.
            ASSERT_EQ(back.to_text(), p.to_text()) << k << (join ? " joined" : " pieces");
            ASSERT_EQ(words_of(back), words_of(p)) << k << (join ? " joined" : " pieces");
        }
        lPOLY r = p;
        r.reverse();
        r.reverse();
        ASSERT_EQ(words_of(r), words_of(p)) << k;
    }
}
