/*
 * Draws arcs into the one-bit g_element_raster and checks the result pixel by pixel against
 * geometry worked out here. draw() puts an arc into the globals g_current_arc and g_arc_pen, from
 * which draw_thick_arc() takes its input, and px() and count_in() read the picture back. The
 * fixture sets up view, raster and pen for each test and restores them afterwards. Nothing in
 * draw() clears the raster, so a test that draws twice must clear it in between or the pictures
 * add up. Hand-picked arcs come first, then seeded random ones.
 */
#include "view/ThickArcs.h"

#include "geometry/lARC.h"

#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The centre of the 64 by 48 raster. The largest random arc, radius 20 with half pen 3, reaches 23
// pixels out, to rows 1 and 47, so it still fits.
constexpr int32_t CX = 32;
constexpr int32_t CY = 24;

class ThickArcsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first change, because TearDown() puts exactly this state back.
        saved_ = save_view_state();
        // The window gets the greatest pixel coordinates, 63 and 47, while the raster below gets
        // the counts 64 and 48.
        set_window_size(63, 47);
        set_view_scale(1.0, 1.0);
        g_element_raster.set_size(64, 48);
        g_element_raster.clear();
        set_draw_style(g_draw_callbacks, 0);
    }
    void TearDown() override {
        g_element_raster.release();
        apply_view_state(saved_);
        g_arc_pen = ArcPen();
    }
    // An arc around (CX, CY) at scale 1, ends relative to the centre with y up.
    static bool draw(int32_t radius, lPOINT start, lPOINT end, uint8_t quadrants,
                     int32_t half_pen) {
        CurrentArc& a = g_current_arc;
        a.centre_px = {CX, CY};
        a.start_rel = start;
        a.end_rel = end;
        // Pixel rows grow downwards, so y is subtracted: the end (0, 15) becomes pixel (32, 9).
        a.start_px = {CX + start.x, CY - start.y};
        a.end_px = {CX + end.x, CY - end.y};
        a.radius = radius;
        a.quadrants = quadrants;
        g_arc_pen.half_width = g_arc_pen.half_height = half_pen;
        g_arc_pen.width = uint32_t(2 * half_pen);
        // A half pen of 0 clears has_width, which selects the plain outline.
        g_arc_pen.has_width = half_pen > 0;
        // The tests expect true for a wide arc with two separate ends, and false for a full
        // circle, a zero-width pen or a band that misses the window.
        return draw_thick_arc();
    }
    static bool px(int32_t x, int32_t y) { return g_element_raster.get_pixel(x, y); }
    // Set pixels in the quadrant strictly away from both axes by more than `margin`.
    static int count_in(int q, int margin) {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Quadrants count clockwise from the upper right: 0 upper right, 1 lower right, 2
                // lower left, 3 upper left. Pixels within `margin` of an axis belong to none,
                // which leaves out what the pen spills across an axis.
                const bool right = x > CX + margin, left = x < CX - margin;
                const bool upper = y<CY - margin, lower = y> CY + margin;
                const bool in = (q == 0 && right && upper) || (q == 1 && right && lower) ||
                                (q == 2 && left && lower) || (q == 3 && left && upper);
                n += in && px(x, y);
            }
        return n;
    }
    VIEW_STATE saved_;
};

} // namespace

TEST_F(ThickArcsTest, FullCircleIsTheWholeRingWithoutCaps) {
    // Start and end coincide. Both full-circle calls pass 31, the four quadrant bits plus 16.
    EXPECT_FALSE(draw(15, {15, 0}, {15, 0}, 31, 2));
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(count_in(q, 3), 20) << q;
    EXPECT_FALSE(px(CX, CY));
    EXPECT_TRUE(px(CX + 15, CY));
    EXPECT_FALSE(px(CX + 9, CY)) << "inside the band's hole";
    EXPECT_EQ(g_draw_callbacks.span_a, g_draw_callbacks.span_b);
}

TEST_F(ThickArcsTest, QuarterArcStaysInItsQuadrant) {
    // Clockwise from the top (0, 15) to the right (15, 0): quadrant 0 only.
    EXPECT_TRUE(draw(15, {0, 15}, {15, 0}, 0, 2));
    // The quarter band covers about pi/4 * (17^2 - 13^2), or 94 pixels, before the margin is taken
    // off, so 40 is a loose lower bound.
    EXPECT_GT(count_in(0, 3), 40);
    EXPECT_EQ(count_in(1, 3), 0);
    EXPECT_EQ(count_in(2, 3), 0);
    EXPECT_EQ(count_in(3, 3), 0);
    // 15 / sqrt(2) rounds to 11, and (11, 11) is 15.6 from the centre, inside the band from 13 to
    // 17. The point (3, 3) would be set only if the sector were filled.
    const int32_t d = int32_t(std::lround(15 / std::sqrt(2.0)));
    EXPECT_TRUE(px(CX + d, CY - d));
    EXPECT_FALSE(px(CX + 3, CY - 3));
}

TEST_F(ThickArcsTest, ArcAcrossQuadrantsDrawsTheMiddleOnesWhole) {
    // From the upper left (-9, 12) clockwise through quadrants 3, 0 and 1 to (-9, -12) in 2.
    // Bits: leaves 3, 0 and 1.
    EXPECT_TRUE(draw(15, {-9, 12}, {-9, -12}, 0x0B, 2));
    EXPECT_GT(count_in(0, 3), 40);
    EXPECT_GT(count_in(1, 3), 40);
    // The quadrants of the ends are cut: far less than whole.
    EXPECT_LT(count_in(3, 3), count_in(0, 3));
    EXPECT_LT(count_in(2, 3), count_in(1, 3));
    // (-14, 4) is 14.6 from the centre, so it would be in the band of a full ring; only the sweep
    // excludes it.
    EXPECT_FALSE(px(CX - 14, CY - 4)) << "not swept: left of the start";
    EXPECT_TRUE(px(CX - 5, CY - 14));
}

TEST_F(ThickArcsTest, LongWayInOneQuadrantLeavesAGap) {
    // Starts at (12, 9) and runs clockwise all round to (9, 12): both ends in quadrant 0.
    draw(15, {15, 0}, {15, 0}, 31, 1);
    int whole[4];
    for (int q = 0; q < 4; ++q)
        whole[q] = count_in(q, 3);
    g_element_raster.clear();
    // The gap runs from about 37 to 53 degrees, so some 344 degrees are drawn. Quadrants 1 to 3
    // must match the full ring exactly, and quadrant 0 keeps a piece at each axis.
    EXPECT_TRUE(draw(15, {12, 9}, {9, 12}, 15, 1));
    for (int q = 1; q < 4; ++q)
        EXPECT_EQ(count_in(q, 3), whole[q]) << q;
    EXPECT_LT(count_in(0, 3), whole[0]);
    EXPECT_GT(count_in(0, 3), whole[0] / 2);
    const int32_t d = int32_t(std::lround(15 / std::sqrt(2.0)));
    EXPECT_FALSE(px(CX + d, CY - d)) << "the gap between the ends";
    EXPECT_TRUE(px(CX + 15, CY - 1));
    EXPECT_TRUE(px(CX + 1, CY - 15));
}

TEST_F(ThickArcsTest, ZeroWidthArcIsAnOutlineWithoutCaps) {
    EXPECT_FALSE(draw(15, {0, 15}, {15, 0}, 0, 0));
    EXPECT_TRUE(px(CX + 15, CY));
    EXPECT_TRUE(px(CX, CY - 15));
    EXPECT_FALSE(px(CX + 13, CY - 3));
    EXPECT_EQ(count_in(2, 1), 0);
    // A one-pixel quarter curve goes 15 columns across and 15 rows down, at most 31 pixels even as
    // a staircase.
    EXPECT_LT(g_element_raster.count_pixels(), 40);
}

TEST_F(ThickArcsTest, EndsOnOneRowMakeABar) {
    // The end (5, 10) is only 11.2 from the centre, not 15, so the ends and not the radius must
    // shape the bar: columns 5 to 12 by rows 9 to 11.
    EXPECT_TRUE(draw(15, {5, 10}, {12, 10}, 0, 1));
    EXPECT_EQ(g_element_raster.count_pixels(), 8 * 3);
    EXPECT_TRUE(px(CX + 5, CY - 11));
    EXPECT_TRUE(px(CX + 12, CY - 9));
    g_element_raster.clear();
    EXPECT_TRUE(draw(15, {10, 12}, {10, 5}, 0, 1));
    EXPECT_EQ(g_element_raster.count_pixels(), 3 * 8);
    EXPECT_TRUE(px(CX + 9, CY - 12));
}

TEST_F(ThickArcsTest, RingHoldingTheWindowDrawsNothing) {
    // The centre is in the window and the band 100000 pixels away, so the whole window lies in the
    // ring's hole.
    EXPECT_FALSE(draw(100000, {0, 100000}, {100000, 0}, 0, 2));
    EXPECT_FALSE(g_element_raster.any_set());
}

TEST_F(ThickArcsTest, RandomArcsStayOnTheirCurveAndCoverIt) {
    // Every pixel lies within the pen (plus rounding) of the arc's curve, and the middle of the
    // band is set along the whole sweep away from the ends.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    std::uniform_int_distribution<int32_t> radius(6, 20);
    std::uniform_int_distribution<int32_t> pen(0, 3);
    for (int n = 0; n < 400; ++n) {
        const int32_t R = radius(rng);
        const int32_t p = pen(rng);
        const double ts = angle(rng);
        // The sweep lies between 0.2 and about 6.17 radians, just short of a full turn. On small
        // radii the rounded ends can still coincide, and such arcs are skipped below.
        const double sweep = 0.2 + angle(rng) * 0.95;
        const double te = ts - sweep; // clockwise
        lARC arc;
        arc.start = {int32_t(std::lround(R * std::cos(ts))),
                     int32_t(std::lround(R * std::sin(ts)))};
        arc.end = {int32_t(std::lround(R * std::cos(te))), int32_t(std::lround(R * std::sin(te)))};
        arc.radius = R;
        if (arc.start == arc.end)
            continue;
        arc.update_quadrants();
        g_element_raster.clear();
        draw(R, arc.start, arc.end, arc.quadrants, p);
        // Angles are taken again from the rounded ends, since those are what is drawn; ts and te
        // can be off by a good part of a pixel.
        const double as = std::atan2(arc.start.y, arc.start.x);
        double span = as - std::atan2(arc.end.y, arc.end.x);
        while (span <= 0)
            span += 2 * M_PI;
        // Measures clockwise from the start and brings the result into 0 to 2 pi, so a sweep
        // across the atan2 jump at pi is handled as well.
        auto in_sweep = [&](double t) {
            double d = as - t;
            while (d < 0)
                d += 2 * M_PI;
            while (d >= 2 * M_PI)
                d -= 2 * M_PI;
            return d <= span;
        };
        const double tol = p + 2.0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (!px(x, y))
                    continue;
                const double u = x - CX, v = CY - y;
                const double r = std::hypot(u, v);
                // Nearness to an end counts whatever the angle, as the pen reaches past the ends;
                // nearness to the circle counts only inside the sweep.
                double dist = std::min(std::hypot(u - arc.start.x, v - arc.start.y),
                                       std::hypot(u - arc.end.x, v - arc.end.y));
                if (in_sweep(std::atan2(v, u)))
                    dist = std::min(dist, std::abs(r - R));
                ASSERT_LE(dist, tol)
                    << "arc " << n << " R " << R << " pen " << p << " start (" << arc.start.x << ","
                    << arc.start.y << ") end (" << arc.end.x << "," << arc.end.y << ") q "
                    << int(arc.quadrants) << " pixel " << x << "," << y;
            }
        if (p == 0)
            continue;
        // At radius 20 a full turn in 200 steps moves 0.63 pixels at a time, so a gap of one pixel
        // is not stepped over.
        for (int k = 0; k <= 200; ++k) {
            const double t = as - span * k / 200.0;
            const double ex = R * std::cos(t), ey = R * std::sin(t);
            if (std::min(std::hypot(ex - arc.start.x, ey - arc.start.y),
                         std::hypot(ex - arc.end.x, ey - arc.end.y)) <= p + 2)
                continue;
            const int32_t x = CX + int32_t(std::lround(ex));
            const int32_t y = CY - int32_t(std::lround(ey));
            ASSERT_TRUE(px(x, y)) << "arc " << n << " R " << R << " pen " << p << " start ("
                                  << arc.start.x << "," << arc.start.y << ") end (" << arc.end.x
                                  << "," << arc.end.y << ") q " << int(arc.quadrants) << " gap at "
                                  << x << "," << y;
        }
    }
}

TEST_F(ThickArcsTest, HugeArcsFarAwayAreSafe) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> big(-1000000000, 1000000000);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    for (int n = 0; n < 500; ++n) {
        // The added 1 rules out a radius of 0.
        const int32_t R = std::abs(big(rng)) + 1;
        const double ts = angle(rng), te = ts - 0.1 - angle(rng) * 0.9;
        lARC arc;
        arc.start = {int32_t(std::lround(R * std::cos(ts))),
                     int32_t(std::lround(R * std::sin(ts)))};
        arc.end = {int32_t(std::lround(R * std::cos(te))), int32_t(std::lround(R * std::sin(te)))};
        arc.radius = R;
        if (arc.start == arc.end)
            continue;
        arc.update_quadrants();
        CurrentArc& a = g_current_arc;
        // Centres placed so that the curve passes near the window, or anywhere.
        const int64_t cx =
            n % 2 ? int64_t(CX) - int64_t(std::lround(R * std::cos(ts + 0.05))) : int64_t(big(rng));
        const int64_t cy =
            n % 2 ? int64_t(CY) + int64_t(std::lround(R * std::sin(ts + 0.05))) : int64_t(big(rng));
        // The sums are formed in 64 bits and then narrowed. Centre and end are each about
        // 1000000000 at most, so their sum stays below the int32_t limit of 2147483647.
        a.centre_px = {int32_t(cx), int32_t(cy)};
        a.start_rel = arc.start;
        a.end_rel = arc.end;
        a.start_px = {int32_t(cx + arc.start.x), int32_t(cy - arc.start.y)};
        a.end_px = {int32_t(cx + arc.end.x), int32_t(cy - arc.end.y)};
        a.radius = R;
        a.quadrants = arc.quadrants;
        // Half pens run from 0 to 6. As 7 is odd, each of them meets both ways of placing the
        // centre.
        g_arc_pen.half_width = g_arc_pen.half_height = n % 7;
        g_arc_pen.width = uint32_t(2 * (n % 7));
        g_arc_pen.has_width = n % 7 != 0;
        draw_thick_arc();
        EXPECT_EQ(g_draw_callbacks.span_a, g_draw_callbacks.span_b);
    }
    EXPECT_LE(g_element_raster.count_pixels(), 64 * 48);
}
