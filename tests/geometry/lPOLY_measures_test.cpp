/*
 * Checks measures of whole rings and walks along their boundaries against values worked out by
 * hand. Rings are built from flat word lists: a plain vertex takes two words, and a vertex that
 * starts an arc has a five-word header before its point. Vertex and edge indices are offsets into
 * those words, so the second edge of a plain ring is edge 2. Area is signed, positive for
 * counter-clockwise rings, and many cases run in both senses to show what depends on the sense and
 * what does not.
 */
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lpEDGE_PTR.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// The same square from the same first vertex in opposite senses.
const std::vector<int32_t> kSquareCcw = {0, 0, 10, 0, 10, 10, 0, 10};
const std::vector<int32_t> kSquareCw = {0, 0, 0, 10, 10, 10, 10, 0};

} // namespace

TEST(Measures, SquareAreaSignAndCentroid) {
    EXPECT_DOUBLE_EQ(poly_from_words(kSquareCcw).area(), 100.0);
    EXPECT_DOUBLE_EQ(poly_from_words(kSquareCw).area(), -100.0);
    EXPECT_EQ(poly_from_words(kSquareCcw).centroid(), lPOINT(5, 5));
    EXPECT_DOUBLE_EQ(poly_from_words(kSquareCcw).perimeter(), 40.0);
    // Matches 4 * PI * area / perimeter^2: 400 * PI / 1600 = PI / 4, and a circle gives 1.
    EXPECT_NEAR(poly_from_words(kSquareCcw).roundness(0.0), PI / 4, 1e-12);
    // The second argument makes the polyline open, so the closing side of 10 is not counted.
    EXPECT_DOUBLE_EQ(poly_from_words(kSquareCcw, true).perimeter(), 30.0);
}

TEST(Measures, CircleFromQuadrantPieces) {
    lPOLY c(1000, -2000, 20); // radius 10, built clockwise
    EXPECT_NEAR(c.area(), -100 * PI, 1e-9);
    EXPECT_NEAR(c.perimeter(), 20 * PI, 1e-9);
    EXPECT_NEAR(c.roundness(0.0), 1.0, 1e-12);
    EXPECT_EQ(c.centroid(), lPOINT(1000, -2000));
    lPOLY cw = c;
    cw.reverse(); // now counter-clockwise
    EXPECT_NEAR(cw.area(), 100 * PI, 1e-9);
}

// The straight edge is the diameter from (7000,5000) to (13000,5000), and two quarter arcs return
// over (10000,8000). 4r / (3 pi) is 1273.2, so the expected centroid is (10000,6273).
TEST(Measures, HalfDiscCentroidIsExact) {
    // Counter-clockwise half disc of radius 3000 above the x axis, away from the origin.
    lPOLY p = poly_from_words({7000, 5000, ARC_MARKER, 10000, 5000, 3000, 3, 13000, 5000,
                               ARC_MARKER, 10000, 5000, 3000, 3, 10000, 8000});
    EXPECT_NEAR(p.area(), PI * 3000.0 * 3000.0 / 2, 1e-3);
    // The centroid of a half disc lies 4r / (3 pi) above the diameter.
    EXPECT_EQ(p.centroid(), lPOINT(10000, 5000 + int32_t(std::lround(4 * 3000 / (3 * PI)))));
}

// Rings with arcs of a half turn and more: the arc's part of the area follows its own sense and
// sweep (the centre lies on the chord of a half circle, and on the bulge's side of a longer arc).
struct ArcAreaCase {
    const char* name;
    std::vector<int32_t> words;
    // Signed: negative for a clockwise ring.
    double area;
    // Rounded to whole units and independent of sense; a half disc of radius 100 has its centroid
    // at 42.44, stored as 42.
    lPOINT centroid;
};

TEST(Measures, AreaOfArcsOfAHalfTurnAndMore) {
    constexpr int32_t M = ARC_MARKER;
    const double disc = PI * 100.0 * 100.0;
    // In the three-quarter disc the missing quarter's centroid is 42.44 out on each axis, which
    // shifts the rest by a third of that the other way: (-14,14). In the last case a clockwise arc
    // in a counter-clockwise ring dips into the square, so its half disc is subtracted.
    const ArcAreaCase cases[] = {
        {"two half circles, counter-clockwise",
         {M, 0, 0, 100, 3, 100, 0, M, 0, 0, 100, 3, -100, 0}, disc, {0, 0}},
        {"two half circles, clockwise", {M, 0, 0, 100, 1, -100, 0, M, 0, 0, 100, 1, 100, 0},
         -disc, {0, 0}},
        {"half disc on its diameter, counter-clockwise",
         {-100, 0, M, 0, 0, 100, 3, 100, 0}, disc / 2, {0, 42}},
        {"lower half disc on its diameter, clockwise", {M, 0, 0, 100, 1, 100, 0, -100, 0},
         -disc / 2, {0, -42}},
        {"three quarters of a disc, counter-clockwise",
         {0, 0, M, 0, 0, 100, 3, 100, 0, 0, -100}, 0.75 * disc, {-14, 14}},
        {"three quarters of a disc, clockwise", {0, 0, M, 0, 0, 100, 1, 0, -100, 100, 0}, -0.75 * disc,
         {-14, 14}},
        {"quarter disc, counter-clockwise", {0, 0, M, 0, 0, 100, 3, 100, 0, 0, 100}, disc / 4,
         {42, 42}},
        {"square with a half-circle bite, clockwise arc",
         {0, 0, 300, 0, 300, 300, M, 150, 300, 50, 1, 200, 300, 100, 300, 0, 300},
         90000 - PI * 2500 / 2, {150, 144}},
    };
    for (const ArcAreaCase& c : cases) {
        const lPOLY p = poly_from_words(c.words);
        EXPECT_NEAR(p.area(), c.area, 1e-6 * std::abs(c.area)) << c.name;
        EXPECT_EQ(p.centroid(), c.centroid) << c.name;
        lPOLY reversed = p;
        // Reversal may change only the sign, so arcs must flip their sense along with the vertex
        // order.
        reversed.reverse();
        EXPECT_NEAR(reversed.area(), -c.area, 1e-6 * std::abs(c.area)) << c.name;
    }
}

TEST(Measures, GroupNetAreaWhateverTheOrientation) {
    for (bool outline_cw : {false, true})
        for (bool hole_cw : {false, true}) {
            lPOLY outline = poly_from_words(outline_cw ? kSquareCw : kSquareCcw);
            lPOLY hole = poly_from_words({3, 3, 7, 3, 7, 7, 3, 7});
            if (hole_cw)
                hole.reverse();
            lPOLYGROUP g(outline);
            g.add_hole(new lPOLY(hole));
            // 100 - 16 = 84: the hole is subtracted by size, so the signs of the two rings must
            // not matter.
            EXPECT_DOUBLE_EQ(g.area(), 84.0);
            EXPECT_TRUE(g.contains_point(1, 1));
            EXPECT_FALSE(g.contains_point(5, 5));
            EXPECT_TRUE(g.contains_point(3, 5)); // on the hole's edge
        }
}

TEST(Measures, PointsOnEveryEdgeAreContained) {
    for (const auto& w : {kSquareCcw, kSquareCw}) {
        lPOLY p = poly_from_words(w);
        for (lPOINT q : {lPOINT(5, 0), lPOINT(10, 5), lPOINT(5, 10), lPOINT(0, 5), lPOINT(0, 0),
                         lPOINT(10, 10)}) {
            // contains_point() counts the boundary, corners included, as inside; the strict form
            // does not.
            EXPECT_EQ(p.contains_point(q.x, q.y), 1) << q.x << "," << q.y;
            EXPECT_FALSE(p.strictly_contains_point(q.x, q.y));
        }
        EXPECT_EQ(p.contains_point(5, 5), 1);
        EXPECT_TRUE(p.strictly_contains_point(5, 5));
        EXPECT_EQ(p.contains_point(11, 5), 0);
        EXPECT_EQ(p.contains_point(-1, 5), 0);
    }
}

TEST(Measures, ArcContainment) {
    lPOLY c(0, 0, 200); // radius 100
    EXPECT_EQ(c.contains_point(0, 0), 1);
    EXPECT_EQ(c.contains_point(70, 70), 1);
    // (71,71) is 100.41 from the centre and (70,70) is 98.99, so the curve itself decides, not a
    // chord or the box.
    EXPECT_EQ(c.contains_point(71, 71), 0);
    EXPECT_EQ(c.contains_point(100, 0), 1);
    // 60, 80, 100 is a right triangle, so this point lies exactly on the arc.
    EXPECT_FALSE(c.strictly_contains_point(60, 80));
    EXPECT_TRUE(c.strictly_contains_point(-60, -79));
}

TEST(Measures, KeepLargestAndSmallest) {
    lPOLYGROUP_CHAIN chain;
    chain.push_back(new lPOLYGROUP(poly_from_words(kSquareCcw)));
    chain.push_back(new lPOLYGROUP(poly_from_words({20, 0, 30, 0, 30, 10, 20, 10})));
    lPOLYGROUP* first = chain.head;
    // Both groups have area 100; on a tie the earlier one stays.
    chain.keep_largest();
    ASSERT_EQ(chain.count(), 1);
    EXPECT_EQ(chain.head, first);

    lPOLYGROUP_CHAIN two;
    two.push_back(new lPOLYGROUP(poly_from_words({0, 0, 100, 0, 100, 100})));
    two.push_back(new lPOLYGROUP(poly_from_words(kSquareCcw)));
    // Copied before keep_smallest() discards the triangle, so the copy must own its groups.
    lPOLYGROUP_CHAIN copy = two;
    two.keep_smallest();
    EXPECT_DOUBLE_EQ(two.area(), 100.0);
    // Unlinks the triangle (area 5000) and hands it to the caller, who has to delete it.
    lPOLYGROUP* big = copy.detach_largest();
    ASSERT_NE(big, nullptr);
    EXPECT_DOUBLE_EQ(big->area(), 5000.0);
    EXPECT_EQ(copy.count(), 1);
    delete big;
}

TEST(Measures, BoundaryPathLength) {
    lPOLY p = poly_from_words(kSquareCcw);
    // From (5,0) on edge 0 to (10,5) on edge 2: 5 + 5.
    EXPECT_DOUBLE_EQ(p.boundary_path_length({5, 0}, 0, {10, 5}, 2, 100.0), 10.0);
    // The other way round: 30.
    EXPECT_DOUBLE_EQ(p.boundary_path_length({10, 5}, 2, {5, 0}, 0, 100.0), 30.0);
    // The shorter way round counts: 10 here, though going forward from (10,5) takes 30. Distance
    // is along the boundary, since the straight line of 7.07 would pass the limit of 9 below.
    EXPECT_TRUE(p.boundary_points_close({10, 5}, 2, {5, 0}, 0, 11.0));
    EXPECT_FALSE(p.boundary_points_close({10, 5}, 2, {5, 0}, 0, 9.0));
}

TEST(Walk, PerimeterFractionsOnSquares) {
    for (const auto& w : {kSquareCcw, kSquareCw}) {
        lPOLY p = poly_from_words(w);
        // Fractions start at (10,10) and run counter-clockwise whichever way the ring is stored.
        // (0,5) is 15 along out of 40, hence 0.375.
        EXPECT_EQ(p.vertex_point(p.perimeter_start()), lPOINT(10, 10));
        int32_t idx = -1;
        EXPECT_EQ(p.point_at_fraction(0.25, idx, 0), lPOINT(0, 10));
        EXPECT_EQ(p.point_at_fraction(0.5, idx, 0), lPOINT(0, 0));
        EXPECT_EQ(p.point_at_fraction(1.0, idx, 0), lPOINT(10, 10));
        EXPECT_NEAR(p.fraction_of_point(0, 5), 0.375, 1e-12);
    }
    EXPECT_DOUBLE_EQ(poly_from_words(kSquareCcw).fraction_of_point(10, 10), 0.0);
}

TEST(Walk, ZeroPerimeterDoesNotHang) {
    // The perimeter is zero, so a fraction has no length to divide by; both calls must still
    // return.
    lPOLY p = poly_from_words({5, 5, 5, 5, 5, 5});
    int32_t idx = -1;
    EXPECT_EQ(p.point_at_fraction(0.5, idx, 0), lPOINT(5, 5));
    EXPECT_DOUBLE_EQ(p.fraction_of_point(5, 5), 0.0);
}

TEST(Walk, PointAtDistance) {
    lPOLY p = poly_from_words(kSquareCcw);
    int32_t idx = -1;
    // A full lap of 40 is out of reach on this ring and yields the invalid point.
    EXPECT_TRUE(p.point_at_distance(40.0, {0, 0}, 0, true, 0.0, idx).is_invalid());
    EXPECT_EQ(p.point_at_distance(15.0, {0, 0}, 0, true, 0.0, idx), lPOINT(10, 5));
    EXPECT_EQ(idx, 2);
    // Walking backward from (0,0) starts on edge 6, which ends there: 10 up the left side, then 5
    // along the top, which is edge 4.
    EXPECT_EQ(p.point_at_distance(15.0, {0, 0}, 6, false, 0.0, idx), lPOINT(5, 10));
    EXPECT_EQ(idx, 4);

    lPOLY open = poly_from_words({0, 0, 10, 0, 10, 10}, true);
    // 5 + 10 = 15 lands exactly on the open end and is still valid; 16 runs past it.
    EXPECT_EQ(open.point_at_distance(15.0, {5, 0}, 0, true, 0.0, idx), lPOINT(10, 10));
    EXPECT_TRUE(open.point_at_distance(16.0, {5, 0}, 0, true, 0.0, idx).is_invalid());
    RING_CURSOR cur{&open, 5, 0, 0};
    cur.advance(15.0, true);
    EXPECT_EQ(lPOINT(cur.x, cur.y), lPOINT(10, 10));
    RING_CURSOR mid{&open, 5, 0, 0};
    // 5 to the corner and 2 up the next edge, so the cursor's index moves on to 2 with it.
    mid.advance(7.0, true);
    EXPECT_EQ(lPOINT(mid.x, mid.y), lPOINT(10, 2));
    EXPECT_EQ(mid.index, 2);
}

TEST(Walk, EdgeVisitsAndSearch) {
    lPOLY open = poly_from_words({0, 0, 10, 0, 10, 10}, true);
    int edges = 0;
    open.for_each_edge([&](const lPOLY_EDGE&, int32_t) { ++edges; });
    // Three open vertices make two edges; no closing edge is visited.
    EXPECT_EQ(edges, 2);
    lPOLY big = poly_from_words({0, 0, 1000, 0, 1000, 1000, 0, 1000});
    // One unit off an edge still finds it, two units do not, and -1 means no edge.
    EXPECT_EQ(big.find_edge_at_point(500, -1), 0);
    EXPECT_EQ(big.find_edge_at_point(1001, 300), 2);
    EXPECT_EQ(big.find_edge_at_point(500, -2), -1);
    EXPECT_EQ(big.first_edge_midpoint(), lPOINT(500, 0));
    lpEDGE_PTR e{&big, 2};
    EXPECT_EQ(e.chord(), lPOINT(0, 1000));
    EXPECT_EQ(e.vertical_sense(), 1);
    EXPECT_NEAR(e.corner_angle(), 90.0, 1e-9);
    VERTEX_CURSOR vc{0, &big};
    int n = 0;
    // next() must visit each vertex once and then return false rather than start another lap.
    while (vc.next())
        ++n;
    EXPECT_EQ(n, 4);
}

TEST(Measures, VerticalSenseFromSkipsHorizontalEdges) {
    const lPOLY square = poly_from_words(kSquareCcw);
    EXPECT_EQ(square.vertical_sense_from(0), 1);  // (10, 0) -> (10, 10) after the bottom edge
    EXPECT_EQ(square.vertical_sense_from(4), -1); // (0, 10) -> (0, 0) after the top edge
}

TEST(Measures, VerticalSenseOfAnAllHorizontalRingStopsAfterOneLap) {
    // Every edge horizontal (a flat sliver): there is no sense to find; the answer is +1.
    const lPOLY flat = poly_from_words({0, 0, 10, 0, 25, 0});
    // The search steps on until an edge rises or falls, so without the one-lap limit it would
    // never end here.
    EXPECT_EQ(flat.vertical_sense_from(0), 1);
    EXPECT_EQ(flat.vertical_sense_from(2), 1);
}
