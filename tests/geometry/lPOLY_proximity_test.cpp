#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

lPOLY ring(const std::vector<lPOINT>& pts) {
    return lPOLY(pts.data(), int(pts.size()));
}

// Counter-clockwise: edges at word indices 0 (bottom), 2 (right), 4 (top), 6 (left).
lPOLY square() {
    return ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
}

TEST(PolygonProximity, ClosestBoundaryPointAndDistance) {
    const lPOLY p = square();
    int32_t index = -7;
    EXPECT_EQ(p.closest_boundary_point(130, 40, &index), (lPOINT{100, 40}));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(p.distance_to_point(130, 40), 30u);
    EXPECT_EQ(p.distance_to_point(-3, -4), 5u);
    EXPECT_EQ(p.distance_to_point(50, 50), 50u); // inside: the boundary is measured
    // A tie goes to the first edge.
    p.closest_boundary_point(-5, -5, &index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(lPOLY().closest_boundary_point(1, 1, &index), (lPOINT{0, 0}));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(lPOLY().distance_to_point(1, 1), NO_DISTANCE);
}

TEST(PolygonProximity, OpenPolylineHasNoClosingEdge) {
    lPOLY p = square();
    p.flags |= POLY_OPEN;
    // The left side is the closing edge of the open polyline: it is not measured, so the
    // nearest points are its two ends, sqrt(10^2 + 50^2) away.
    EXPECT_EQ(p.distance_to_point(-10, 50), 51u);
    int32_t index = -7;
    EXPECT_EQ(p.closest_boundary_point(-10, 50, &index), (lPOINT{0, 0}));
    EXPECT_EQ(index, 0);
}

TEST(PolygonProximity, GroupAndChainMeasureHolesToo) {
    auto* g = new lPOLYGROUP(square());
    g->add_hole(new lPOLY(ring({{40, 40}, {40, 60}, {60, 60}, {60, 40}})));
    EXPECT_EQ(g->distance_to_point(50, 50), 10u);
    auto* far = new lPOLYGROUP(ring({{1000, 0}, {1100, 0}, {1100, 100}, {1000, 100}}));
    g->next = far;
    lPOLYGROUP_CHAIN chain(g);
    EXPECT_EQ(chain.distance_to_point(990, 50), 10u);
    EXPECT_EQ(chain.distance_to_point(50, 50), 10u);
    EXPECT_EQ(lPOLYGROUP_CHAIN().distance_to_point(0, 0), NO_DISTANCE);
}

TEST(PolygonProximity, NearestAxisCrossing) {
    const lPOLY p = square();
    int32_t index = -7;
    // The vertical line x = 30 meets the bottom and the top; (30, 20) is nearer the bottom.
    EXPECT_EQ(p.nearest_axis_crossing(0, 30, 20, &index), (lPOINT{30, 0}));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(p.nearest_axis_crossing(1, 30, 80, &index), (lPOINT{0, 80}));
    EXPECT_EQ(index, 6);
    EXPECT_TRUE(p.nearest_axis_crossing(0, 300, 20, &index).is_invalid());
    EXPECT_EQ(index, -1);
}

TEST(PolygonProximity, CoveringEdges) {
    const lPOLY p = square();
    // (50, 150) lies between the perpendiculars of the bottom and the top edges.
    EXPECT_EQ(p.covering_edge_forward(50, 150, 0), 0);
    EXPECT_EQ(p.covering_edge_forward(50, 150, 2), 4);
    EXPECT_EQ(p.covering_edge_forward(50, 150, 6), -1);
    EXPECT_EQ(p.covering_edge_backward(50, 150, 6), 4);
    EXPECT_EQ(p.covering_edge_backward(50, 150, 2), 0);
    EXPECT_EQ(p.covering_edge_backward(150, 150, 6), -1);
}

TEST(PolygonProximity, SideOfBoundary) {
    const lPOLY p = square();
    EXPECT_EQ(p.side_of_boundary(50, 0), 0);
    EXPECT_EQ(p.side_of_boundary(50, 10), -1); // inside: left of the counter-clockwise ring
    EXPECT_EQ(p.side_of_boundary(50, -10), 1); // outside: right of it
    EXPECT_EQ(p.side_of_boundary(110, 50), 1);
    lPOLY cw = square();
    cw.reverse();
    EXPECT_EQ(cw.side_of_boundary(50, 10), 1);
}

} // namespace
