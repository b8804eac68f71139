/*
 * Tests transformations of single arcs, polygon edges, whole polygons and groups. An arc is stored
 * clockwise whatever way its edge is traversed, so a mirror must swap the stored ends and flip the
 * traversal sense together. Polygons add a cached orientation, which has to be dropped when a
 * mirror reverses it.
 */
#include "geometry/poly_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

TWO_D_TRANSFORMATION mirror_x() {
    TWO_D_TRANSFORMATION t;
    t.m00 = -1;
    return t;
}

// Clockwise quarter arc about (100, 0) from (100, 10) to (110, 0), in clockwise form.
lPOLY_EDGE cw_quarter() {
    lPOLY_EDGE e;
    e.centre = {100, 0};
    e.radius = 10;
    e.start = {0, 10};
    e.end = {10, 0};
    e.flags = EDGE_ARC | EDGE_CW_FORM;
    return e;
}

} // namespace

// The traversal still starts at the image of the old start, (-100, 10), but now runs
// counter-clockwise; the stored arc therefore begins at the other end.
TEST(PolyTransform, MirrorFlipsSenseAndKeepsClockwiseStorage) {
    lPOLY_EDGE e = cw_quarter();
    lPOINT s0 = e.start_point(), e0 = e.end_point();
    TransformEdge(mirror_x(), e);
    EXPECT_TRUE(e.is_ccw());
    EXPECT_TRUE(e.in_cw_form());
    EXPECT_EQ(e.start_point(), lPOINT(-s0.x, s0.y));
    EXPECT_EQ(e.end_point(), lPOINT(-e0.x, e0.y));
    // Clockwise storage: the lARC part runs clockwise, from (-110,0) up to (-100,10).
    EXPECT_EQ(e.start + e.centre, lPOINT(-110, 0));
    EXPECT_EQ(e.end + e.centre, lPOINT(-100, 10));

    lARC a = cw_quarter();
    TransformSegment(mirror_x(), a);
    EXPECT_EQ(a.start + a.centre, lPOINT(-110, 0));
    EXPECT_EQ(a.radius, 10);
    EXPECT_EQ(a.quadrants & 15, 0);
}

// Every point lands on the translation (7, 9), so no radius is left and the edge must become
// straight.
TEST(PolyTransform, ScaleZeroCollapsesAnArc) {
    lPOLY_EDGE e = cw_quarter();
    TWO_D_TRANSFORMATION zero = TWO_D_TRANSFORMATION::scaling(0, 0);
    zero.tx = 7;
    zero.ty = 9;
    TransformEdge(zero, e);
    EXPECT_FALSE(e.is_arc());
    EXPECT_EQ(e.start, lPOINT(7, 9));
    EXPECT_EQ(e.end, lPOINT(7, 9));
}

TEST(PolyTransform, FullCircleStaysACircle) {
    lARC c = lARC::make_circle({10, 10}, 100);
    TransformSegment(TWO_D_TRANSFORMATION::scaling(2, 3), c);
    EXPECT_TRUE(c.is_full_circle());
    EXPECT_EQ(c.centre, lPOINT(20, 30));
    // With unequal factors the radius follows the x scale, 100 * 2, while the centre is scaled on
    // each axis.
    EXPECT_EQ(c.radius, 200);
}

TEST(PolyTransform, PolygonsKeepAreaAndLoseCacheUnderMirror) {
    lPOLY circle(0, 0, 2000);
    double area = circle.area();
    ASSERT_TRUE(circle.is_clockwise());
    lPOLY turned = circle;
    TransformPolygon(TWO_D_TRANSFORMATION::rotation(30), turned);
    EXPECT_TRUE(turned.flags & POLY_ORIENT_KNOWN);
    // Rotated points are rounded to whole units, hence the relative tolerance; the mirror below
    // only changes signs.
    EXPECT_NEAR(turned.area(), area, 1e-3 * std::fabs(area));
    // Arcs are cut again where they cross the axes.
    for (int32_t i = 0; i < turned.used; i += turned.vertex_size(i)) {
        if (!turned.is_arc_vertex(i))
            continue;
        lPOLY_EDGE e = turned.get_edge_cw(i);
        EXPECT_TRUE(signs_compatible(e.start.x, e.start.y, e.end.x, e.end.y));
    }
    lPOLY mirrored = circle;
    TransformPolygon(mirror_x(), mirrored);
    EXPECT_FALSE(mirrored.flags & POLY_ORIENT_KNOWN);
    EXPECT_NEAR(mirrored.area(), -area, 1e-6);
    EXPECT_FALSE(mirrored.is_clockwise());
}

TEST(PolyTransform, GroupIsOrientedAfterwards) {
    std::vector<int32_t> sq = {0, 0, 100, 0, 100, 100, 0, 100};
    lPOLY outline;
    outline.set_coords_checked(sq.data(), 8, "test");
    lPOLYGROUP g(outline);
    TransformGroup(TWO_D_TRANSFORMATION::mirror(true), g);
    // The mirror turns the counter-clockwise square clockwise, so the group has to reverse it
    // again for the area to stay positive.
    EXPECT_FALSE(g.polygons->is_clockwise());
    EXPECT_DOUBLE_EQ(g.area(), 10000.0);
    EXPECT_EQ(g.polygons->box, lRECT(-100, 0, 0, 100));
}
