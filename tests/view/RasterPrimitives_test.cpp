/*
 * Draws discs, rings, outlines, thick segments and filled polygons into a 64 x 48 window and
 * checks the pixels they leave. The primitives work through globals: a shape is set first with
 * set_disc, then drawn at a centre through the span writers in g_draw_callbacks, which end in
 * g_element_raster or g_stamp_raster. A ring needs a fixed order: set_hole, hole_start, draw_disc,
 * restore_span_writer. Some tests check chosen pixels and counts; others compare whole rasters,
 * moving a result into a local raster with swap_buffers before the next shape is drawn.
 */
#include "view/RasterPrimitives.h"

#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/ScanConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Element and stamp rasters of 64 x 48 pixels, the element raster drawn by style 0.
class RasterPrimitivesTest : public ::testing::Test {
protected:
    // The window is given by its last column and row, 63 and 47, while the rasters take counts.
    // Even-size mode is switched off here and again in TearDown because it is global and would
    // otherwise carry over into the next test.
    void SetUp() override {
        set_window_size(63, 47);
        for (MonoBitmap* b : {&g_element_raster, &g_stamp_raster}) {
            b->set_size(64, 48);
            b->clear();
        }
        set_draw_style(g_draw_callbacks, 0);
        exact_even_sizes_off();
    }
    void TearDown() override {
        g_element_raster.release();
        g_stamp_raster.release();
        exact_even_sizes_off();
    }
    // Sets the shape only; nothing is drawn until draw_disc or draw_circle_outline gives it a
    // centre. Half sizes a and b exclude the centre pixel, so a disc is 2a + 1 pixels wide.
    static void disc(int32_t a, int32_t b) { set_disc(pixel_radii(a, b)); }
    static bool px(int32_t x, int32_t y) { return g_element_raster.get_pixel(x, y); }
    static int row_count(int32_t y) {
        int n = 0;
        for (int x = 0; x < 64; ++x)
            n += px(x, y);
        return n;
    }
    static int rows_used() {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            n += row_count(y) > 0;
        return n;
    }
};

} // namespace

TEST_F(RasterPrimitivesTest, DiscIsSymmetricAndRound) {
    disc(10, 10);
    draw_disc(30, 20, k_disc_full);
    EXPECT_EQ(row_count(20), 21);
    EXPECT_TRUE(px(20, 20));
    EXPECT_TRUE(px(40, 20));
    EXPECT_TRUE(px(30, 10));
    EXPECT_TRUE(px(30, 30));
    EXPECT_FALSE(px(30, 9));
    EXPECT_FALSE(px(30, 31));
    for (int d = 1; d <= 10; ++d)
        EXPECT_EQ(row_count(20 - d), row_count(20 + d)) << d;
    // Area close to that of a circle of radius 10.5.
    const double area = double(g_element_raster.count_pixels());
    // The centre pixel adds half a pixel to the radius on each side, so the expected area is about
    // 346 pixels, not 314.
    EXPECT_NEAR(area, M_PI * 10.5 * 10.5, 20);
    // Corner pixels of the bounding square stay clear.
    EXPECT_FALSE(px(22, 12));
}

TEST_F(RasterPrimitivesTest, HalfDiscMasks) {
    disc(6, 6);
    draw_disc(20, 20, k_disc_lower);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(row_count(y), 0) << y;
    EXPECT_GT(row_count(25), 0);
    g_element_raster.clear();
    draw_disc(20, 20, k_disc_upper);
    for (int y = 21; y < 48; ++y)
        EXPECT_EQ(row_count(y), 0) << y;
    g_element_raster.clear();
    draw_disc(20, 20, k_disc_right);
    // Both halves include the centre column: right starts at 20 and left ends there.
    EXPECT_TRUE(px(20, 17));
    EXPECT_FALSE(px(19, 17));
    g_element_raster.clear();
    draw_disc(20, 20, k_disc_left);
    EXPECT_TRUE(px(20, 17));
    EXPECT_FALSE(px(21, 17));
}

TEST_F(RasterPrimitivesTest, DiscLargerThanWindowCoversIt) {
    disc(100000, 100000);
    draw_disc(30, 20, k_disc_full);
    EXPECT_EQ(g_element_raster.count_pixels(), 64 * 48);
    // A disc entirely left of the window draws nothing.
    g_element_raster.clear();
    disc(5, 5);
    draw_disc(-6, 20, k_disc_full);
    EXPECT_FALSE(g_element_raster.any_set());
}

TEST_F(RasterPrimitivesTest, EvenSizesCoverExactlyTheirPixels) {
    exact_even_sizes_on();
    set_view_scale(1, 1);
    set_pixel_size(10, 10);
    // A half size alone gives an odd width, such as 2 * 5 + 1 = 11. The even flags, kept for each
    // axis, let a size of 10 cover exactly 10 pixels; the odd height 7 further down needs none.
    EXPECT_EQ(g_pixel_size.x_even, 1);
    set_disc(g_pixel_size);
    draw_disc(30, 20, k_disc_full);
    EXPECT_EQ(rows_used(), 10);
    int widest = 0;
    for (int y = 0; y < 48; ++y)
        widest = std::max(widest, row_count(y));
    EXPECT_EQ(widest, 10);
    set_pixel_size(10, 7);
    EXPECT_EQ(g_pixel_size.x_even, 1);
    EXPECT_EQ(g_pixel_size.y_even, 0);
}

TEST_F(RasterPrimitivesTest, RingLeavesItsHoleClear) {
    disc(12, 12);
    PIXEL_SIZE hole;
    hole.half_width = hole.half_height = 6;
    set_hole(hole);
    // hole_start must come after set_hole and before the disc, which is then drawn with the same
    // call as a full one; the hole is cut by the span writer put in place meanwhile.
    // restore_span_writer has to follow, or later shapes would be cut as well.
    ASSERT_TRUE(hole_start(30, 20));
    draw_disc(30, 20, k_disc_full);
    restore_span_writer();
    EXPECT_FALSE(px(30, 20));
    EXPECT_FALSE(px(34, 20));
    EXPECT_FALSE(px(30, 25));
    EXPECT_TRUE(px(39, 20));
    EXPECT_TRUE(px(30, 10));
    EXPECT_TRUE(px(21, 20));
    EXPECT_TRUE(px(30, 31));
    EXPECT_EQ(g_draw_callbacks.span_a, g_draw_callbacks.span_b);
}

TEST_F(RasterPrimitivesTest, RingWhoseHoleHoldsTheWindowDrawsNothing) {
    disc(10000, 10000);
    PIXEL_SIZE hole;
    hole.half_width = hole.half_height = 9000;
    set_hole(hole);
    // False tells the caller to leave the disc out, since the hole covers the whole window. The
    // writer is restored even so.
    EXPECT_FALSE(hole_start(30, 20));
    restore_span_writer();
}

TEST_F(RasterPrimitivesTest, CircleOutlineIsOnePixelThick) {
    disc(10, 10);
    draw_circle_outline(30, 20);
    EXPECT_TRUE(px(20, 20));
    EXPECT_TRUE(px(40, 20));
    EXPECT_TRUE(px(30, 10));
    EXPECT_TRUE(px(30, 30));
    EXPECT_FALSE(px(30, 20));
    EXPECT_FALSE(px(25, 20));
    EXPECT_FALSE(px(30, 15));
    // Row 20 crosses the outline only at columns 20 and 40. The count bounds below bracket the
    // circumference, 2 * pi * 10 or about 63; a filled disc would have about 346.
    EXPECT_EQ(row_count(20), 2);
    // Roughly the circumference, far less than the area.
    EXPECT_LT(g_element_raster.count_pixels(), 90);
    EXPECT_GT(g_element_raster.count_pixels(), 55);
    // No restore call is needed here: the outline routine puts the span writer back itself.
    EXPECT_EQ(g_draw_callbacks.span_a, g_draw_callbacks.span_b);
}

TEST_F(RasterPrimitivesTest, BoxesAndRects) {
    // fill_box takes left, right, top, bottom and fill_rect left, top, right, bottom, all
    // inclusive, so both calls cover column 5 of rows 2 to 4, 3 pixels. Under style 1 writer A
    // goes to the stamp raster, which shows which path each call took.
    set_draw_style(g_draw_callbacks, 1);
    // A single column goes into the element raster directly; a rect goes through writer A.
    fill_box(5, 5, 2, 4);
    EXPECT_EQ(g_element_raster.count_pixels(), 3);
    EXPECT_FALSE(g_stamp_raster.any_set());
    fill_rect(lRECT(5, 2, 5, 4));
    EXPECT_EQ(g_stamp_raster.count_pixels(), 3);
    set_draw_style(g_draw_callbacks, 0);
    g_element_raster.clear();
    fill_box(-10, 100, 40, 60);
    EXPECT_EQ(g_element_raster.count_pixels(), 64 * 8);
    g_element_raster.clear();
    fill_box(64, 70, 0, 5);
    fill_rect(lRECT(0, 48, 5, 50));
    EXPECT_FALSE(g_element_raster.any_set());
}

TEST_F(RasterPrimitivesTest, ThickSegment) {
    EXPECT_TRUE(fill_thick_segment({0, 10}, {20, 10}, 0, 4));
    // A pen height of 4 reaches 2 rows above and below the centre line: rows 8 to 12, five in all,
    // over columns 0 to 20.
    EXPECT_EQ(g_element_raster.count_pixels(), 21 * 5);
    EXPECT_TRUE(px(0, 8));
    EXPECT_TRUE(px(20, 12));
    g_element_raster.clear();
    // A diagonal with a square pen is a parallelogram with no holes along its rows.
    EXPECT_TRUE(fill_thick_segment({10, 10}, {30, 30}, 4, 4));
    for (int y = 10; y <= 30; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 64; ++x)
            if (px(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << y;
        EXPECT_EQ(row_count(y), last - first + 1) << y;
    }
    g_element_raster.clear();
    // Zero pen: a one-pixel line through writer C.
    EXPECT_FALSE(fill_thick_segment({0, 0}, {9, 1}, 0, 0));
    // False does not mean that nothing was drawn: the thin line still sets one pixel in each of
    // columns 0 to 9. The last call below returns false as well, for a segment wholly outside.
    EXPECT_EQ(g_element_raster.count_pixels(), 10);
    // Partly outside: clipped, no pixel outside the raster.
    g_element_raster.clear();
    EXPECT_TRUE(fill_thick_segment({-50, 20}, {200, 25}, 0, 6));
    EXPECT_EQ(row_count(22), 64);
    EXPECT_FALSE(fill_thick_segment({-50, -20}, {-40, -10}, 4, 4));
}

TEST_F(RasterPrimitivesTest, RingClipping) {
    PixelRing out;
    EXPECT_FALSE(clip_ring_to_window({{-10, -10}, {-5, -10}, {-5, -5}, {-10, -5}}, out));
    // A vertex on an edge gives no intersection: the triangle keeps its three vertices.
    ASSERT_TRUE(clip_ring_to_window({{0, 10}, {20, 0}, {20, 20}}, out));
    EXPECT_EQ(out.size(), 3u);
    ASSERT_TRUE(clip_ring_to_window({{-10, 10}, {10, 10}, {10, 20}, {-10, 20}}, out));
    EXPECT_EQ(out, (PixelRing{{0, 10}, {10, 10}, {10, 20}, {0, 20}}));
    // Regression: a clipped outline of more vertices than the old fixed buffer (40000) grows
    // the buffer instead of writing past it.
    PixelRing big;
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        big.push_back({int32_t(std::lround(30 + 40000 * std::cos(t))),
                       int32_t(std::lround(20 + 40000 * std::sin(t)))});
    }
    ASSERT_TRUE(clip_ring_to_window(big, out)) << "a ring holding the window clips to it";
    fill_ring(out);
    EXPECT_EQ(g_element_raster.count_pixels(), 64 * 48);
    g_element_raster.clear();
    // Moved so that its rightmost point is at x = 30.
    for (lPOINT& p : big)
        p.x -= 40000;
    ASSERT_TRUE(clip_ring_to_window(big, out));
    for (const lPOINT& p : out) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 63);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 47);
    }
    fill_ring(big);
    // Near the window the huge circle is almost straight: 27 rows from its centre it falls back by
    // less than 0.01 pixel, so the ring covers columns 0 to 30 in all 48 rows. fill_ring gets the
    // unclipped ring here and has to clip it itself.
    EXPECT_EQ(g_element_raster.count_pixels(), 31 * 48);
}

TEST_F(RasterPrimitivesTest, MakeRingDropsDuplicatesAndRuns) {
    PixelRing r{{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    ASSERT_TRUE(make_ring(r, false));
    // Seven points become four: the repeated start and the closing copy of it go, and (5, 0) goes
    // because it lies on the straight run from (0, 0) to (10, 0). A ring that shrinks to one point
    // is refused.
    EXPECT_EQ(r, (PixelRing{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    PixelRing one{{3, 3}, {3, 3}};
    EXPECT_FALSE(make_ring(one, true));
}

TEST_F(RasterPrimitivesTest, DiscsAgreeWithTheEllipseEquation) {
    // Every pixel of a disc lies within half a pixel of the ellipse of semi-axes a + 0.5 and
    // b + 0.5, every pixel well inside is set, and the shape is symmetric on both axes.
    for (int32_t a = 0; a <= 22; a += 3) {
        for (int32_t b = 0; b <= 22; b += 2) {
            if (a == 0 && b == 0)
                continue;
            g_element_raster.clear();
            disc(a, b);
            draw_disc(31, 23, k_disc_full);
            for (int y = 0; y < 48; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const double u = (x - 31) / (a + 0.5);
                    const double v = (y - 23) / (b + 0.5);
                    const double r = std::sqrt(u * u + v * v);
                    const bool set = px(x, y);
                    if (r <= 0.8) {
                        ASSERT_TRUE(set) << a << "x" << b << " at " << x << "," << y;
                    }
                    if (set) {
                        // Measures the corner of the pixel nearest the centre instead of its
                        // middle, so a pixel the ellipse only touches is accepted. In the centre
                        // column the value is negative, and max turns it to 0 before squaring.
                        const double uo = (std::abs(x - 31) - 0.5) / (a + 0.5);
                        const double vo = (std::abs(y - 23) - 0.5) / (b + 0.5);
                        ASSERT_LE(std::max(uo, 0.0) * std::max(uo, 0.0) +
                                      std::max(vo, 0.0) * std::max(vo, 0.0),
                                  1.0)
                            << a << "x" << b << " at " << x << "," << y;
                    }
                    if (x <= 62) {
                        ASSERT_EQ(set, px(62 - x, y)) << a << "x" << b;
                    }
                    if (y <= 46) {
                        ASSERT_EQ(set, px(x, 46 - y)) << a << "x" << b;
                    }
                }
            }
        }
    }
}

TEST_F(RasterPrimitivesTest, RingFillAgreesWithThePolygonScan) {
    // A convex quadrilateral filled by the ring walker and by the even-odd scan differ only
    // along the outline: at most a pixel at each end of a row.
    const PixelRing quads[] = {
        {{5, 5}, {40, 8}, {50, 30}, {10, 40}},
        {{30, 2}, {60, 20}, {31, 45}, {3, 21}},
        {{-20, 10}, {80, 12}, {70, 30}, {-10, 28}},
    };
    for (const PixelRing& q : quads) {
        g_element_raster.clear();
        fill_ring(q);
        MonoBitmap ring;
        ring.set_size(64, 48);
        ring.clear();
        g_element_raster.swap_buffers(ring);
        g_element_raster.clear();
        fill_polygon(lPOLY(q.data(), int(q.size())));
        int64_t missing = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                missing += px(x, y) && !ring.get_pixel(x, y);
        EXPECT_LE(missing, 2 * 48);
        EXPECT_LE(std::abs(ring.count_pixels() - g_element_raster.count_pixels()), 2 * 48);
        // Guards against a pass by two empty rasters, whose differences would be zero.
        EXPECT_GT(ring.count_pixels(), 300);
    }
}

TEST_F(RasterPrimitivesTest, SpansClampToTheWindowAndEllipseOutlines) {
    fill_span(3, -20, 200);
    EXPECT_EQ(row_count(3), 64);
    fill_span(4, 70, 80);
    EXPECT_EQ(row_count(4), 0);
    g_element_raster.clear();
    draw_ellipse_outline(30, 20, 20, 6);
    EXPECT_TRUE(px(10, 20));
    EXPECT_TRUE(px(50, 20));
    EXPECT_TRUE(px(30, 14));
    EXPECT_TRUE(px(30, 26));
    EXPECT_FALSE(px(30, 20));
    EXPECT_FALSE(px(20, 20));
    EXPECT_EQ(rows_used(), 13);
    EXPECT_FALSE(g_arc_pen.has_width);
    EXPECT_EQ(g_draw_callbacks.span_a, g_draw_callbacks.span_b);
    // A point-sized outline sets its one pixel.
    g_element_raster.clear();
    draw_ellipse_outline(5, 5, 0, 0);
    EXPECT_EQ(g_element_raster.count_pixels(), 1);
}

TEST_F(RasterPrimitivesTest, OutlineIsTheBoundaryOfTheDisc) {
    // The outline's pixels are pixels of the filled disc, and every pixel of the disc that has
    // a 4-neighbour outside it belongs to the outline.
    for (int32_t a : {1, 2, 5, 9, 14, 20}) {
        for (int32_t b : {1, 3, 7, 12, 20}) {
            MonoBitmap filled;
            g_element_raster.clear();
            disc(a, b);
            draw_disc(31, 23, k_disc_full);
            filled.set_size(64, 48);
            filled.clear();
            g_element_raster.swap_buffers(filled);
            g_element_raster.clear();
            disc(a, b);
            draw_circle_outline(31, 23);
            auto in = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < 64 && y < 48 && filled.get_pixel(x, y);
            };
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    if (px(x, y)) {
                        ASSERT_TRUE(in(x, y)) << a << "x" << b << " at " << x << "," << y;
                    }
                    // Off-window pixels count as outside through in(), but the largest shape spans
                    // columns 11 to 51 and rows 3 to 43, so no boundary here comes from the window
                    // edge.
                    const bool boundary = in(x, y) && (!in(x - 1, y) || !in(x + 1, y) ||
                                                       !in(x, y - 1) || !in(x, y + 1));
                    if (boundary) {
                        ASSERT_TRUE(px(x, y)) << a << "x" << b << " at " << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(RasterPrimitivesTest, RingIsTheDiscLessItsHole) {
    for (int32_t a : {6, 11, 18}) {
        for (int32_t b : {6, 9, 17}) {
            for (int32_t h : {1, 3, 5}) {
                MonoBitmap outer, inner, ring;
                for (MonoBitmap* m : {&outer, &inner, &ring}) {
                    m->set_size(64, 48);
                    m->clear();
                }
                g_element_raster.clear();
                disc(a, b);
                draw_disc(31, 23, k_disc_full);
                g_element_raster.swap_buffers(outer);
                g_element_raster.clear();
                disc(a - h, b - h);
                draw_disc(31, 23, k_disc_full);
                g_element_raster.swap_buffers(inner);
                g_element_raster.clear();
                disc(a, b);
                // h is the thickness of the ring; the hole has the half sizes of the inner disc
                // drawn above, so both can be compared pixel by pixel. The largest h against the
                // smallest size still leaves a half size of 1.
                set_hole(pixel_radii(a - h, b - h));
                ASSERT_TRUE(hole_start(31, 23));
                draw_disc(31, 23, k_disc_full);
                restore_span_writer();
                g_element_raster.swap_buffers(ring);
                // Rows 0 and 47 are left out because the check below reads the inner disc at y - 1
                // and y + 1.
                for (int y = 1; y < 47; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const bool r = ring.get_pixel(x, y);
                        ASSERT_TRUE(!r || outer.get_pixel(x, y)) << a << "," << b << "," << h;
                        ASSERT_TRUE(!r || !inner.get_pixel(x, y)) << a << "," << b << "," << h;
                        // The hole is cut one row wider than the inner disc at most.
                        const bool near_hole = inner.get_pixel(x, y) || inner.get_pixel(x, y - 1) ||
                                               inner.get_pixel(x, y + 1);
                        if (outer.get_pixel(x, y) && !near_hole) {
                            ASSERT_TRUE(r) << a << "," << b << "," << h << " at " << x << "," << y;
                        }
                    }
            }
        }
    }
}

TEST_F(RasterPrimitivesTest, ExtremeCoordinatesStayBoundedAndSafe) {
    // Zoomed far in, shapes reach far beyond the window: every primitive clips without
    // overflowing, looping for long or allocating beyond the window.
    std::mt19937 rng(7);
    // Two such coordinates can lie 4,000,000,000 apart, more than int32_t holds, so a primitive
    // that subtracts them in 32 bits would overflow. The fixed seed repeats the same sequence in
    // later runs.
    std::uniform_int_distribution<int32_t> coord(-2000000000, 2000000000);
    std::uniform_int_distribution<int32_t> near(-100, 160);
    std::uniform_int_distribution<int32_t> size(0, 1000000000);
    for (int i = 0; i < 3000; ++i) {
        // Even rounds start the segment near the window so that shapes do reach it. Every third
        // pen and every fourth disc may be up to a billion wide, while the others stay small.
        const bool close = i % 2 == 0;
        const lPOINT p1(close ? near(rng) : coord(rng), close ? near(rng) : coord(rng));
        const lPOINT p2(coord(rng), coord(rng));
        const int32_t pen = i % 3 == 0 ? size(rng) : size(rng) % 50;
        fill_thick_segment(p1, p2, pen, pen / 2);
        set_disc(pixel_radii(size(rng) % (i % 4 == 0 ? 1000000000 : 100), size(rng) % 60));
        draw_disc(p1.x, p1.y, k_disc_full);
        fill_ring_clipped({p1, p2, {p2.x, p1.y}});
    }
    // Shapes pile up in the raster without a clear, so this checks their union: something was
    // drawn, and no more than the window's 3072 pixels are counted.
    EXPECT_TRUE(g_element_raster.any_set());
    EXPECT_LE(g_element_raster.count_pixels(), 64 * 48);
}
