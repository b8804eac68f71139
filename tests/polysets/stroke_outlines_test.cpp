// Stroke outlines of arcs and segments: widths, rings, flat arcs, nearly closed arcs and caps.

#include "geometry/EDGE_CHAIN.h"
#include "polysets/stroke_outlines.h"
#include "support/boolean_engine_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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
    EngineGuard engine;
    const lARC a = arc_of(1000, 85, -265); // 350 degrees clockwise
    lPOLYGROUP narrow, wide;
    arc_stroke_group(narrow, a, 400, 1);
    arc_stroke_group(wide, a, 3000, 1);
    // The narrow pen's caps overlap across the 174-unit gap: an outline closed by the caps
    // where they cross, with a hole, rather than one ring overlapping itself.
    ASSERT_EQ(polygons(narrow), 2);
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

// The distance from q to the clockwise arc about the origin from a0 to a1 degrees.
double distance_to_arc(double qx, double qy, double r, double a0, double a1) {
    auto wrap = [](double d) { return std::fmod(std::fmod(d, 360) + 360, 360); };
    const double theta = std::atan2(qy, qx) * 180 / PI;
    if (wrap(a0 - theta) <= wrap(a0 - a1))
        return std::fabs(std::hypot(qx, qy) - r);
    double best = 1e300;
    for (double a : {a0, a1})
        best = std::min(best, std::hypot(qx - r * std::cos(a * PI / 180),
                                         qy - r * std::sin(a * PI / 180)));
    return best;
}

// Arcs whose chord the pen spans: the outline is the union of the pen's discs along the arc,
// checked on a grid (area and membership away from the boundary).
struct SPECIAL_CASE {
    const char* name;
    int32_t r;
    double a0, a1;
    int32_t w;
    int polygons;       // of the result
    double area_share;  // allowed relative area difference
};

class ArcStrokeSpecial : public ::testing::TestWithParam<SPECIAL_CASE> {};

TEST_P(ArcStrokeSpecial, IsTheUnionOfThePensDiscs) {
    EngineGuard engine;
    const SPECIAL_CASE& c = GetParam();
    const lARC a = arc_of(c.r, c.a0, c.a1);
    lPOLYGROUP g;
    arc_stroke_group(g, a, c.w, 1);
    ASSERT_EQ(polygons(g), c.polygons);
    const double hw = (c.w + 1) / 2;
    const double reach = c.r + hw + 10;
    const double step = reach / 150;
    double inside = 0;
    int wrong = 0;
    for (double x = -reach; x <= reach; x += step)
        for (double y = -reach; y <= reach; y += step) {
            const double d = distance_to_arc(x, y, c.r, c.a0, c.a1);
            if (d <= hw)
                inside += step * step;
            if (std::fabs(d - hw) > 3 * step &&
                (d < hw) != g.contains_point(int32_t(std::llround(x)), int32_t(std::llround(y))))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_NEAR(g.area(), inside, c.area_share * inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcStrokeSpecial,
    ::testing::Values(
        // Three quarters of a circle under a pen almost its size: the outer arc closed across
        // the gap, the inner arc's small hole closed by the caps.
        SPECIAL_CASE{"ThreeQuartersWidePen", 1000, 45, -225, 1900, 2, 0.01},
        // A radius below the half width: one outline, the caps meeting beyond the centre.
        SPECIAL_CASE{"RadiusBelowHalfWidth", 300, 90, 0, 800, 1, 0.01},
        // A tiny radius: the round-ended segment between the ends.
        SPECIAL_CASE{"TinyRadius", 50, 90, 0, 1200, 1, 0.02},
        // Nearly closed arcs whose gap the pen spans: the outer arc closed by the caps, the
        // inner arc closed by them as the hole.
        SPECIAL_CASE{"NearlyClosedNarrowPen", 1000, 85, -265, 400, 2, 0.01},
        SPECIAL_CASE{"NearlyClosedWidePen", 27753, 185, -155, 15700, 2, 0.01}),
    [](const auto& info) { return std::string(info.param.name); });

// Every arc of an arc draw's outline has ends whose distances from its centre round to its
// stored radius, and that radius is the pen's (a cap) or the draw's radius less or plus the
// pen's. An arc whose ends round to different radii is stored with the larger and read two
// ways by the engine, a unit apart: a real copper layer's merge lay 1.4 units beyond its
// oracle's at such a cap. The draws' ends are rounded one by one off their circle, as imported
// draws' are; the sweeps cover the general band and the caps meeting (nearly closed arcs are
// `NearlyClosedArcsFollowTheSweptArea`'s).
TEST(StrokeOutlines, ArcsEndOnTheirStoredRadius) {
    EngineGuard engine;
    int arcs = 0;
    for (const int32_t r : {997, 4000, 27753, 43496})
        for (double a0 = 37; a0 < 360; a0 += 37)
            for (const double sweep : {40.0, 95.0, 170.0, 260.0})
                for (const int32_t w : {101, 1000, 15700}) {
                    const lARC a = arc_of(r, a0, a0 - sweep);
                    const int32_t hw = (w + 1) / 2;
                    for (const uint32_t style : {0u, 1u}) {
                        lPOLYGROUP g;
                        arc_stroke_group(g, a, w, style);
                        for (const lPOLY* p = g.polygons; p; p = p->next)
                            p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                                if (!e.is_arc() || e.is_circle())
                                    return;
                                ++arcs;
                                const std::string where = "r " + std::to_string(r) + " from " +
                                                          std::to_string(a0) + " sweep " +
                                                          std::to_string(sweep) + " w " +
                                                          std::to_string(w) + " style " +
                                                          std::to_string(style);
                                EXPECT_EQ(e.radius_mismatch(), 0) << where;
                                EXPECT_EQ(e.radius, e.max_end_radius()) << where;
                                EXPECT_TRUE(e.radius == hw || e.radius == r + hw ||
                                            e.radius == r - hw || e.radius == w / 2)
                                    << where << ": radius " << e.radius;
                            });
                    }
                }
    EXPECT_GT(arcs, 1000);
}

// Arc draws whose outline must follow the pen's swept area: every edge, sampled along its
// course, lies within a unit of the boundary (a unit for the caps about the draw's rounded ends),
// and every arc is stored on one of the draw's circles (about the draw's centre or an end) with
// ends that round onto its radius. An open row shows a fault not mended yet: it expects the
// fault, so a mend shows up as a failing row whose mark is to be removed.
struct DRAW_CASE {
    const char* name;
    int32_t r;
    double a0, sweep;
    int32_t w;
    uint32_t style;
    bool open = false;
};

// How far an arc draw's outline strays from the pen's swept area: the worst distance of its
// edges, sampled 17 times along each, from the swept area's boundary (flat ends: from the band's
// arcs, away from the ends' rays, which the radial edges lie on), and its arcs that are uneven
// (ends rounding to different radii) or about no centre of the draw.
struct OUTLINE_FAULTS {
    double worst = 0;
    lPOINT worst_at{};
    int uneven = 0;
    std::string arcs_off;
};

OUTLINE_FAULTS outline_faults(const lPOLYGROUP& g, const lARC& a, double r, double a0, double a1,
                              int32_t hw, uint32_t style) {
    OUTLINE_FAULTS f;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            const lPOINT s = e.start_point(), t = e.end_point();
            double as = 0, sweep = 0;
            if (e.is_arc()) {
                if (e.radius_mismatch() != 0 ||
                    (e.centre != a.centre && e.centre != a.start_abs() &&
                     e.centre != a.end_abs())) {
                    ++f.uneven;
                    f.arcs_off += " (" + std::to_string(e.centre.x) + ", " +
                                  std::to_string(e.centre.y) + ") radius " +
                                  std::to_string(e.radius) + " mismatch " +
                                  std::to_string(e.radius_mismatch()) + ";";
                }
                as = std::atan2(double(s.y) - e.centre.y, double(s.x) - e.centre.x);
                const double at = std::atan2(double(t.y) - e.centre.y, double(t.x) - e.centre.x);
                sweep = std::remainder(at - as, 2 * PI);
                if (e.is_ccw() && sweep < 0)
                    sweep += 2 * PI;
                if (!e.is_ccw() && sweep > 0)
                    sweep -= 2 * PI;
            }
            for (int k = 0; k <= 16; ++k) {
                const double q = k / 16.0;
                double x = s.x + (double(t.x) - s.x) * q, y = s.y + (double(t.y) - s.y) * q;
                if (e.is_arc()) {
                    x = e.centre.x + e.radius * std::cos(as + sweep * q);
                    y = e.centre.y + e.radius * std::sin(as + sweep * q);
                }
                const double d = style == 1 ? std::fabs(distance_to_arc(x, y, r, a0, a1) - hw)
                                            : std::min(std::fabs(std::hypot(x, y) - r - hw),
                                                       std::fabs(std::hypot(x, y) - r + hw));
                const bool on_end_ray =
                    style == 0 &&
                    (std::fabs(std::remainder(std::atan2(y, x) * 180 / PI - a0, 360)) < 0.2 ||
                     std::fabs(std::remainder(std::atan2(y, x) * 180 / PI - a1, 360)) < 0.2);
                if (!on_end_ray && d > f.worst) {
                    f.worst = d;
                    f.worst_at = lPOINT{int32_t(std::llround(x)), int32_t(std::llround(y))};
                }
            }
        });
    return f;
}

class ArcDrawOutline : public ::testing::TestWithParam<DRAW_CASE> {};

TEST_P(ArcDrawOutline, FollowsTheSweptArea) {
    EngineGuard engine;
    const DRAW_CASE& c = GetParam();
    const double a1 = c.a0 - c.sweep;
    const lARC a = arc_of(c.r, c.a0, a1);
    const int32_t hw = (c.w + 1) / 2;
    lPOLYGROUP g;
    arc_stroke_group(g, a, c.w, c.style);
    ASSERT_NE(g.polygons, nullptr);
    const OUTLINE_FAULTS f = outline_faults(g, a, c.r, c.a0, a1, hw, c.style);
    if (c.open) {
        EXPECT_TRUE(f.uneven > 0 || f.worst > 1.0) << "mended: remove the row's open mark";
        return;
    }
    EXPECT_LE(f.worst, 1.0) << "at (" << f.worst_at.x << ", " << f.worst_at.y << ")";
    EXPECT_EQ(f.uneven, 0) << "arcs about" << f.arcs_off;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcDrawOutline,
    ::testing::Values(
        // The clean-up made the end cap's 18-unit piece below the axis a chord, which the outer
        // arc then swallowed, refitted about (0, -1) with radius 1,496, a circle of no part of
        // the draw.
        DRAW_CASE{"CapPieceSwallowedByTheOuterArc", 997, 222, 40, 1000, 1},
        // The outer arc's last piece past the axis (a 209-unit chord of radius 1,497) and the
        // inner arc's (139 units of radius 497) were made chords by the clean-up: 3.7 and 4.9
        // units off the swept area.
        DRAW_CASE{"ArcPiecesPastAnAxisMadeChords", 997, 30, 38, 1000, 1},
        DRAW_CASE{"ArcPiecesPastAnAxisMadeChordsFlatEnds", 997, 30, 38, 1000, 0},
        // Nearly closed arcs whose caps overlap across the gap were outlined in two halves and
        // united by the engine, whose rounded crossings left the outer arc (radius 35,603) and
        // the caps (7,850) with ends at two radii. The second also has caps' crossings with no
        // whole point within half a unit of both circles.
        DRAW_CASE{"NearlyClosedHalvesUnitedOuterArc", 27753, 37, 340, 15700, 1},
        DRAW_CASE{"NearlyClosedHalvesUnitedCaps", 27753, 185, 340, 15700, 1},
        // An inner radius of 19: the ends' rounding puts the caps' near crossing behind an
        // inner end, and caps closing the hole there would run the long way round, cutting out
        // a quarter of the area; the halves' union outlines it.
        DRAW_CASE{"NearlyClosedHoleCrossingBehindAnEnd", 3527, 229.69, 348.37, 7016, 1},
        // The caps' circles (radius 7,850, centres 2,736 apart) have no whole point within half
        // a unit of both near their far crossing: the meeting (-416, 3950) was rounded onto
        // one cap's circle only, the other cap stored with radius 7,851.
        DRAW_CASE{"CapsMeetingOffBothCircles", 4000, 296, 40, 15700, 1},
        // An inner radius of 1: the hole's caps ran the long way round from the inner arc's
        // ends to the near crossing behind them, a hole of a quarter of the pen's area.
        DRAW_CASE{"HoleCapsTheLongWayRound", 4351, 176.51, 331, 8699, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArcStrokeSpecial, WideChordIsLeftToTheGeneralOutline) {
    lPOLYGROUP g;
    EXPECT_FALSE(arc_stroke_special(g, arc_of(1000, 90, 0), 50, 1));
    EXPECT_EQ(g.polygons, nullptr);
    // The caps meet, but beyond the arc's middle within its sweep: general too.
    EXPECT_FALSE(arc_stroke_special(g, arc_of(1000, 90, 0), 800, 1));
}

// Nearly closed arc draws (340 degrees) over radii, start angles, pens and both end styles: where
// the pen's caps overlap across the gap the outline is the outer arc closed by the caps, with the
// inner arc closed by them as its hole; every arc ends on its stored radius and about one of the
// draw's centres, and the outline follows the swept area within a unit.
TEST(StrokeOutlines, NearlyClosedArcsFollowTheSweptArea) {
    EngineGuard engine;
    int draws = 0, faulty = 0;
    double worst = 0;
    for (const int32_t r : {997, 4000, 27753, 43496})
        for (double a0 = 0; a0 < 360; a0 += 37)
            for (const int32_t w : {101, 1000, 15700})
                for (const uint32_t style : {0u, 1u}) {
                    const double a1 = a0 - 340;
                    const lARC a = arc_of(r, a0, a1);
                    const int32_t hw = (w + 1) / 2;
                    lPOLYGROUP g;
                    arc_stroke_group(g, a, w, style);
                    ASSERT_NE(g.polygons, nullptr);
                    ++draws;
                    // A pen of 15 times the gap's length draws the whole ring, which is not the
                    // swept area; caps that meet beyond the centre are round with either style.
                    const bool ring = g.outline()->is_circle();
                    const OUTLINE_FAULTS f =
                        outline_faults(g, a, r, a0, a1, hw, r > hw ? style : 1u);
                    if (!ring)
                        worst = std::max(worst, f.worst);
                    const bool bad = f.uneven != 0 || (!ring && f.worst > 1.0);
                    faulty += bad;
                    EXPECT_FALSE(bad) << "r " << r << " from " << a0 << " w " << w << " style "
                                      << style << ": " << f.worst << " at (" << f.worst_at.x << ", "
                                      << f.worst_at.y << "), uneven" << f.arcs_off;
                }
    EXPECT_EQ(draws, 240);
    EXPECT_EQ(faulty, 0);
    EXPECT_LE(worst, 1.0);
}

} // namespace

// An arc as the fit stores it: the radius is the longer end's length rounded, the other end's
// rounded length within a unit of it. Here one end is 1.1 units short in reals (a single-quadrant
// arc of a 5 mil trace, its centre moved onto the chord's bisector and rounded): its copper was
// dropped, the stroke judged invalid, while the raster drew it.
TEST(StrokeOutlines, AnArcWithAnEndWithinARoundedUnitOfItsRadiusIsStroked) {
    lARC a;
    a.centre = {1740109, 1076863};
    a.start = {91, -7463};  // 7463.55 long
    a.end = {-7009, -2563}; // 7462.90 long
    a.radius = 7464;
    a.update_quadrants();
    lPOLYGROUP g;
    arc_stroke_group(g, a, 5000, 1);
    ASSERT_NE(g.outline(), nullptr);
    // A point of the band halfway along the arc, 1.3 mil out from its inner edge.
    const double mid = (std::atan2(-7463.0, 91.0) + std::atan2(-2563.0, -7009.0)) / 2;
    EXPECT_TRUE(g.contains_point(int32_t(1740109 + 6264 * std::cos(mid)),
                                 int32_t(1076863 + 6264 * std::sin(mid))));
}
