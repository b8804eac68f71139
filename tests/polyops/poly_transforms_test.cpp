/*
 * Builds small polygons from flat word lists, then rotates them or walks their edges and compares
 * the results with values worked out by hand. Rotations act in place, so each expectation depends
 * on the calls before it. The cases cover arcs, a hole, a two-point line and a chain.
 */
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

// Counts in words, not vertices: a straight vertex takes two, an arc seven, marker and start point
// included.
std::vector<int32_t> words_of(const lPOLY& p) {
    return std::vector<int32_t>(p.coords, p.coords + p.used);
}

} // namespace

TEST(PolyTransforms, GroupRotationKeepsArcsAndWholeTurnsChangeNothing) {
    lPOLYGROUP g(poly_from_words(
        {0, 0, M, 100, 50, 50, 3, 100, 0, M, 100, 50, 50, 3, 150, 50, 100, 100, 0, 100}));
    g.add_hole(new lPOLY(poly_from_words({10, 10, 10, 20, 20, 20, 20, 10})));
    const std::vector<int32_t> before = words_of(*g.polygons);
    g.rotate(360);
    g.rotate(0);
    EXPECT_EQ(words_of(*g.polygons), before);
    g.rotate(90);
    EXPECT_EQ(g.polygons->box, (lRECT{-100, 0, 0, 150}));
    EXPECT_TRUE(g.polygons->has_arcs());
    // The 100 x 100 square plus the half disc of radius 50 formed by the two quarter arcs; fabs
    // makes the ring's sense irrelevant.
    EXPECT_NEAR(std::fabs(g.polygons->area()), 100.0 * 100 + 3.14159265 * 2500 / 2, 2.0);
    EXPECT_EQ(g.holes()->box, (lRECT{-20, 10, -10, 20}));
}

TEST(PolyTransforms, ApplyTransformAndChainBoxes) {
    lPOLY p = poly_from_words({0, 0, 100, 0, 100, 50});
    {
        TRANSFORM_STATE saved;
        current_rotation.set_angle_and_apply(180);
        ASSERT_TRUE(p.apply_transform(true));
    }
    EXPECT_EQ(p.box, (lRECT{-100, -50, 0, 0}));
    lPOLY line = poly_from_words({0, 0, 10, 0});
    // Two vertices enclose no area, and the call reports false.
    EXPECT_FALSE(line.apply_transform(true));
    lPOLYGROUP_CHAIN chain;
    chain.head = new lPOLYGROUP(poly_from_words({0, 0, 100, 0, 100, 100, 0, 100}));
    chain.rotate(45, true);
    // The outline carries the box of its rotated former box.
    const lRECT b = chain.head->polygons->box;
    // The square's diagonal, 100 * sqrt(2).
    EXPECT_NEAR(double(b.xmax - b.xmin), 141.4, 1.0);
}

TEST(PolyTransforms, MergedEdgesJoinArcPiecesOfOneCircle) {
    lPOLY half = poly_from_words({M, 0, 0, 10, 1, -10, 0, M, 0, 0, 10, 1, 0, 10, 10, 0});
    int32_t i = 0;
    lPOLY_EDGE e;
    half.next_merged_edge(e, &i);
    EXPECT_TRUE(e.is_arc());
    EXPECT_EQ(e.start_point(), (lPOINT{-10, 0}));
    EXPECT_EQ(e.end_point(), (lPOINT{10, 0}));
    // Both seven-word arcs are consumed, leaving the index at the vertex (10, 0).
    EXPECT_EQ(i, 14);
    half.next_merged_edge_cw(e, &i);
    EXPECT_FALSE(e.is_arc());
    // The closing edge from (10, 0) to (-10, 0) wraps the index to the start.
    EXPECT_EQ(i, 0);
}
