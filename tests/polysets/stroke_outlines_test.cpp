// Stroke outlines of arcs and segments: widths, rings, flat arcs, nearly closed arcs and caps.

#include "geometry/EDGE_CHAIN.h"
#include "polysets/stroke_outlines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// The clockwise arc about the origin from angle a0 to angle a1 (degrees, a0 > a1).
lARC arc_of(int32_t r, double a0, double a1) {
    lARC a;
    a.centre = {0, 0};
    a.radius = r;
    a.start = {int32_t(std::llround(r * std::cos(a0 * PI / 180))),
               int32_t(std::llround(r * std::sin(a0 * PI / 180)))};
    a.end = {int32_t(std::llround(r * std::cos(a1 * PI / 180))),
             int32_t(std::llround(r * std::sin(a1 * PI / 180)))};
    a.update_quadrants();
    return a;
}

int polygons(const lPOLYGROUP& g) {
    int n = 0;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        ++n;
    return n;
}

TEST(StrokeOutlines, ZeroWidthGivesNothing) {
    lPOLYGROUP g;
    arc_stroke_group(g, arc_of(1000, 90, 0), 0, 1);
    EXPECT_EQ(g.polygons, nullptr);
}

TEST(StrokeOutlines, FullCircleIsARing) {
    const lARC circle = lARC::make_circle({0, 0}, 100);
    lPOLYGROUP g;
    arc_stroke_group(g, circle, 20, 1);
    ASSERT_EQ(polygons(g), 2);
    EXPECT_EQ(g.outline()->box, (lRECT{-110, -110, 110, 110}));
    EXPECT_EQ(g.holes()->box, (lRECT{-90, -90, 90, 90}));
    lPOLYGROUP wide;
    arc_stroke_group(wide, circle, 250, 1);
    EXPECT_EQ(polygons(wide), 1);
}

TEST(StrokeOutlines, FlatArcIsAStraightTrace) {
    // Radius 10000, a chord of about 490: height about 3.
    lARC a = arc_of(10000, 91.4, 88.6);
    ASSERT_LT(a.height(), 4.0);
    lPOLYGROUP flat, round;
    arc_stroke_group(flat, a, 100, 0);
    arc_stroke_group(round, a, 100, 1);
    ASSERT_EQ(polygons(flat), 1);
    EXPECT_FALSE(flat.outline()->has_arcs());
    EXPECT_TRUE(round.outline()->has_arcs());
}

TEST(StrokeOutlines, NearlyClosedArcBecomesARingOnlyForAWidePen) {
    const lARC a = arc_of(1000, 85, -265); // 350 degrees clockwise
    lPOLYGROUP narrow, wide;
    arc_stroke_group(narrow, a, 400, 1);
    arc_stroke_group(wide, a, 3000, 1);
    ASSERT_EQ(polygons(narrow), 1);
    EXPECT_EQ(polygons(wide), 1);
    EXPECT_TRUE(wide.outline()->is_circle());
    EXPECT_FALSE(narrow.outline()->is_circle());
}

TEST(StrokeOutlines, RadiusEqualToTheHalfWidthCloses) {
    lPOLYGROUP g;
    arc_stroke_group(g, arc_of(50, 90, 0), 100, 1);
    ASSERT_EQ(polygons(g), 1);
    EXPECT_GT(g.outline()->area(), 0);
}

TEST(StrokeOutlines, QuarterArcEnds) {
    const lARC a = arc_of(1000, 90, 0);
    lPOLYGROUP flat, round;
    arc_stroke_group(flat, a, 100, 0);
    arc_stroke_group(round, a, 100, 1);
    ASSERT_EQ(polygons(flat), 1);
    ASSERT_EQ(polygons(round), 1);
    // Flat: radial ends from radius 950 to 1050; the band's area is a quarter annulus.
    EXPECT_NEAR(flat.outline()->area(), PI / 4 * (1050.0 * 1050 - 950.0 * 950), 50);
    EXPECT_EQ(flat.outline()->box, (lRECT{0, 0, 1050, 1050}));
    // Round: half-circle caps of radius 50 about the ends add a disc.
    EXPECT_NEAR(round.outline()->area(), PI / 4 * (1050.0 * 1050 - 950.0 * 950) + PI * 2500, 50);
    EXPECT_EQ(round.outline()->box, (lRECT{-50, -50, 1050, 1050}));
}

TEST(StrokeOutlines, RectangularPen) {
    lPOLY p;
    rect_pen_stroke(p, END_PTS({0, 0}, {1000, 1000}), 100, 50);
    EXPECT_EQ(p.count, 6);
    EXPECT_EQ(p.box, (lRECT{-50, -25, 1050, 1025}));
}

} // namespace
