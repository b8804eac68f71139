// The edge-tree form of the box tree: every edge of a group filed, and the edge passing within
// one unit of a point found (straight edges, arcs, holes, shared vertices; misses just outside).

#include "geometry/BOX_TREE.h"

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"

#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A half disc of radius 1000 over the x axis (arc from (1000, 0) through (0, 1000) to
// (-1000, 0), closed along the axis), with a square hole (200..300) and a diagonal triangle
// hole (-600, 100), (-300, 400), (-300, 100).
lPOLYGROUP half_disc_with_holes() {
    // Two counter-clockwise quarter arcs about the origin, then the diameter back.
    constexpr int32_t M = ARC_MARKER;
    const lPOLY outline = poly_from_words(
        {M, 0, 0, 1000, 3, 1000, 0, M, 0, 0, 1000, 3, 0, 1000, -1000, 0});
    lPOLYGROUP group(outline);
    group.add_hole(new lPOLY(ring_of_points({{200, 200}, {200, 300}, {300, 300}, {300, 200}})));
    group.add_hole(new lPOLY(ring_of_points({{-600, 100}, {-300, 400}, {-300, 100}})));
    return group;
}

enum class EXPECT_EDGE { NONE, STRAIGHT, ARC, ENDS_AT };

struct POINT_CASE {
    std::string name;
    lPOINT point;
    EXPECT_EDGE expect;
    END_PTS ends; // STRAIGHT: the edge's ends in either order; ENDS_AT: p1 is one of its ends
};

bool same_ends(const lPOLY_EDGE& e, const END_PTS& s) {
    return (e.start_point() == s.p1 && e.end_point() == s.p2) ||
           (e.start_point() == s.p2 && e.end_point() == s.p1);
}

class EdgeAtPoint : public ::testing::TestWithParam<POINT_CASE> {};

TEST_P(EdgeAtPoint, FindsTheEdgeWithinOneUnit) {
    const POINT_CASE& c = GetParam();
    const lPOLYGROUP group = half_disc_with_holes();
    BOX_TREE tree;
    tree.from_group_edges(group);
    BOX_TREE_ENTRY* hit = tree.edge_at_point(c.point.x, c.point.y);
    if (c.expect == EXPECT_EDGE::NONE) {
        EXPECT_EQ(hit, nullptr);
        return;
    }
    ASSERT_NE(hit, nullptr);
    const auto& edge = *static_cast<const lPOLY_EDGE*>(hit->item);
    EXPECT_TRUE(edge.is_near_point(c.point, 1.0));
    switch (c.expect) {
    case EXPECT_EDGE::STRAIGHT:
        EXPECT_FALSE(edge.is_arc());
        EXPECT_TRUE(same_ends(edge, c.ends));
        break;
    case EXPECT_EDGE::ARC:
        EXPECT_TRUE(edge.is_arc());
        break;
    case EXPECT_EDGE::ENDS_AT:
        EXPECT_TRUE(edge.has_end_point(c.ends.p1));
        break;
    default:
        break;
    }
}

const END_PTS k_base{{1000, 0}, {-1000, 0}};
const END_PTS k_hole_bottom{{300, 200}, {200, 200}};
const END_PTS k_diagonal{{-600, 100}, {-300, 400}};

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeAtPoint,
    ::testing::Values(
        POINT_CASE{"OnStraightEdge", {0, 0}, EXPECT_EDGE::STRAIGHT, k_base},
        // The edge's box (y = 0) does not hold the point: the search frame must reach it.
        POINT_CASE{"OneBelowStraightEdge", {0, -1}, EXPECT_EDGE::STRAIGHT, k_base},
        POINT_CASE{"TwoBelowStraightEdge", {0, -2}, EXPECT_EDGE::NONE, {}},
        POINT_CASE{"OnHoleEdge", {250, 200}, EXPECT_EDGE::STRAIGHT, k_hole_bottom},
        POINT_CASE{"OneInsideHole", {250, 201}, EXPECT_EDGE::STRAIGHT, k_hole_bottom},
        POINT_CASE{"TwoInsideHole", {250, 202}, EXPECT_EDGE::NONE, {}},
        // 0.71 and 1.41 units from the diagonal.
        POINT_CASE{"NearDiagonal", {-449, 250}, EXPECT_EDGE::STRAIGHT, k_diagonal},
        POINT_CASE{"PastToleranceOfDiagonal", {-449, 249}, EXPECT_EDGE::NONE, {}},
        POINT_CASE{"OnArc", {0, 1000}, EXPECT_EDGE::ARC, {}},
        POINT_CASE{"OneOutsideArc", {0, 1001}, EXPECT_EDGE::ARC, {}},
        POINT_CASE{"OneInsideArc", {0, 999}, EXPECT_EDGE::ARC, {}},
        POINT_CASE{"TwoOutsideArc", {0, 1002}, EXPECT_EDGE::NONE, {}},
        POINT_CASE{"SharedVertex", {1000, 0}, EXPECT_EDGE::ENDS_AT, {{1000, 0}, {1000, 0}}},
        POINT_CASE{"HoleCorner", {200, 300}, EXPECT_EDGE::ENDS_AT, {{200, 300}, {200, 300}}},
        POINT_CASE{"Interior", {0, 500}, EXPECT_EDGE::NONE, {}},
        POINT_CASE{"FarOutsideTheTreeBounds", {50000, 50000}, EXPECT_EDGE::NONE, {}}),
    [](const ::testing::TestParamInfo<POINT_CASE>& info) { return info.param.name; });

TEST(EdgeTree, HoldsEveryEdgeAndReplacesAnEarlierFilling) {
    const lPOLYGROUP group = half_disc_with_holes();
    size_t edges = 0;
    for (const lPOLY* p = group.polygons; p; p = p->next)
        p->for_each_edge([&](const lPOLY_EDGE&, int32_t) { ++edges; });
    BOX_TREE tree;
    tree.from_group_edges(group);
    EXPECT_EQ(tree.count(), edges);
    // Filled again from a single square: the half disc's edges are gone.
    const lPOLYGROUP square(square_ring(5000, 5000, 100));
    tree.from_group_edges(square);
    EXPECT_EQ(tree.count(), 4u);
    EXPECT_EQ(tree.edge_at_point(0, 0), nullptr);
    EXPECT_NE(tree.edge_at_point(5050, 5000), nullptr);
}

TEST(EdgeTree, OpenPolylineLeavesOutItsClosingEdge) {
    const lPOLYGROUP group(ring_of_points({{0, 0}, {100, 0}, {100, 100}}));
    lPOLYGROUP open_group(poly_from_words({0, 0, 100, 0, 100, 100}, true));
    BOX_TREE closed_tree, open_tree;
    closed_tree.from_group_edges(group);
    open_tree.from_group_edges(open_group);
    EXPECT_EQ(closed_tree.count(), 3u);
    EXPECT_EQ(open_tree.count(), 2u);
    EXPECT_NE(closed_tree.edge_at_point(50, 50), nullptr);
    EXPECT_EQ(open_tree.edge_at_point(50, 50), nullptr);
}

TEST(EdgeTree, OtherTreesAndEmptyGroupsAnswerNothing) {
    BOX_TREE tree;
    tree.from_group_edges(lPOLYGROUP());
    EXPECT_EQ(tree.count(), 0u);
    EXPECT_EQ(tree.edge_at_point(0, 0), nullptr);
    // A tree whose entries are not its own edges is never read as edges.
    BOX_TREE boxes;
    boxes.init({0, 0, 100, 100}, 1);
    boxes.insert({nullptr, nullptr, lRECT(0, 0, 100, 100)});
    EXPECT_EQ(boxes.edge_at_point(50, 50), nullptr);
}

TEST(EdgeTree, MalformedVertexArrayThrowsAndLeavesTheTreeEmpty) {
    lPOLY bad = square_ring(0, 0, 100);
    bad.used = 3; // half a vertex
    lPOLYGROUP group;
    group.polygons = new lPOLY(bad);
    BOX_TREE tree;
    tree.from_group_edges(lPOLYGROUP(square_ring(0, 0, 100)));
    EXPECT_THROW(tree.from_group_edges(group), KRV_EXCEPTION);
    EXPECT_EQ(tree.count(), 0u);
    EXPECT_EQ(tree.edge_at_point(0, 50), nullptr);
}

} // namespace
