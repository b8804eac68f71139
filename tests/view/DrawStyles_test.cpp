/*
 * Checks the span and line writers that set_draw_style puts into a DRAW_RECORD, by exact bytes,
 * spans and pixels. The writers draw into shared globals: style 0 into the element raster, 1 and 2
 * into the stamp raster, 3 and 4 onto the frame behind g_draw_callbacks.dc. A line takes its end
 * points from g_draw_clip, which must be filled before line_c is called.
 */
#include "view/DrawStyles.h"

#include "geometry/orientation.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Span {
    int32_t y, a, b;
    bool operator==(const Span&) const = default;
};
std::vector<Span> g_spans;
// Keeps the spans in the order they arrive, so comparing the lists checks the order too; g_spans
// must be emptied before each case.
void record_span(int32_t y, int32_t a, int32_t b) {
    g_spans.push_back({y, a, b});
}

class DrawStylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_window_size(63, 31);
        g_element_raster.set_size(64, 32);
        g_element_raster.clear();
        g_stamp_raster.set_size(64, 32);
        g_stamp_raster.clear();
        g_spans.clear();
    }
    void TearDown() override {
        g_element_raster.release();
        g_stamp_raster.release();
        // The frames are locals of the tests, so the pointer must not outlast them.
        g_draw_callbacks.dc = nullptr;
    }
};

} // namespace

TEST_F(DrawStylesTest, SpanMasks) {
    DRAW_RECORD rec;
    set_draw_style(rec, 1);
    rec.span_a(0, 3, 5);
    // The leftmost pixel is a byte's highest bit: pixels 3, 4 and 5 give 0x10 + 0x08 + 0x04 =
    // 0x1C.
    EXPECT_EQ(g_stamp_raster.row(0)[0], 0x1C);
    rec.span_a(1, 6, 17);
    // Pixels 6 to 17 cover three bytes: the last two bits of the first, all of the second and the
    // first two of the third.
    EXPECT_EQ(g_stamp_raster.row(1)[0], 0x03);
    EXPECT_EQ(g_stamp_raster.row(1)[1], 0xFF);
    EXPECT_EQ(g_stamp_raster.row(1)[2], 0xC0);
    // Style 2 clears exactly what style 1 set.
    EXPECT_EQ(set_draw_style(rec, 2), 1u);
    rec.span_a(1, 6, 17);
    rec.span_a(0, 3, 5);
    EXPECT_FALSE(g_stamp_raster.any_set());
    // Rows outside the raster are ignored, not written.
    rec.span_b(-1, 0, 10);
    rec.span_b(32, 0, 10);
    // The call returns the style set before it, here 2, as the earlier one returned 1.
    EXPECT_EQ(set_draw_style(rec, 9), 2u);
    EXPECT_EQ(rec.span_a, rec.span_b);
}

TEST_F(DrawStylesTest, RunSliceSegments) {
    struct Case {
        int32_t x1, y1, x2, y2;
        std::vector<Span> spans;
    };
    // Spans start at the left end whichever end is given first, so 9,1 to 0,0 lists the same spans
    // as 0,0 to 9,1. Columns that do not divide evenly are shared out: 9 over two rows give 4 and
    // 5, 7 over three rows give 2, 3 and 2.
    const Case cases[] = {
        {0, 0, 9, 1, {{0, 0, 4}, {1, 5, 9}}},
        {0, 0, 8, 1, {{0, 0, 3}, {1, 4, 8}}},
        {9, 1, 0, 0, {{0, 0, 4}, {1, 5, 9}}},
        {0, 0, 10, 0, {{0, 0, 10}}},
        {2, 0, 2, 2, {{0, 2, 2}, {1, 2, 2}, {2, 2, 2}}},
        {0, 2, 6, 0, {{2, 0, 1}, {1, 2, 4}, {0, 5, 6}}},
        {0, 0, 1, 3, {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 1, 1}}},
    };
    for (const Case& c : cases) {
        g_spans.clear();
        segment_spans(c.x1, c.y1, c.x2, c.y2, record_span);
        EXPECT_EQ(g_spans, c.spans) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(DrawStylesTest, LinesAreClippedAndOutsideLinesDrawNothing) {
    DRAW_RECORD rec;
    set_draw_style(rec, 0);
    g_draw_clip.x1 = -10;
    g_draw_clip.y1 = 5;
    g_draw_clip.x2 = 100;
    g_draw_clip.y2 = 5;
    rec.line_c();
    // Of the columns -10 to 100 only 0 to 63 are on the raster, which makes 64 pixels.
    EXPECT_EQ(g_element_raster.count_pixels(), 64);
    for (uint32_t style = 0; style <= 4; ++style) {
        RgbFrame frame(64, 32, 0);
        g_draw_callbacks.dc = &frame;
        g_element_raster.clear();
        g_stamp_raster.clear();
        set_draw_style(rec, style);
        // The line passes every row but stays left of column 0, so clamping it to the edge instead
        // of dropping it would show.
        g_draw_clip.x1 = -10;
        g_draw_clip.y1 = -10;
        g_draw_clip.x2 = -1;
        g_draw_clip.y2 = 40;
        rec.line_c();
        EXPECT_FALSE(g_element_raster.any_set()) << style;
        EXPECT_FALSE(g_stamp_raster.any_set()) << style;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(frame.pixel(x, y), 0u) << style;
    }
}

TEST_F(DrawStylesTest, PenStylesDrawOnTheFrame) {
    RgbFrame frame(64, 32, 0);
    frame.pen_colour = 0x00FF00;
    g_draw_callbacks.dc = &frame;
    DRAW_RECORD rec;
    set_draw_style(rec, 3);
    rec.span_a(2, 1, 3);
    rec.span_a(2, 3, 3);
    EXPECT_EQ(frame.pixel(1, 2), 0x00FF00u);
    EXPECT_EQ(frame.pixel(3, 2), 0u) << "XOR twice restores";
    EXPECT_EQ(frame.pixel(4, 2), 0u);
    // Style 4 overwrites where style 3 toggles, so the same span drawn twice stays.
    set_draw_style(rec, 4);
    rec.span_a(4, 0, 0);
    rec.span_a(4, 0, 0);
    EXPECT_EQ(frame.pixel(0, 4), 0x00FF00u);
}

TEST_F(DrawStylesTest, CrossMarker) {
    DRAW_RECORD rec;
    set_draw_style(rec, 0);
    EXPECT_FALSE(draw_cross_marker(rec, -20, 5, 3, 3));
    EXPECT_FALSE(g_element_raster.any_set());
    EXPECT_TRUE(draw_cross_marker(rec, 10, 10, 3, 3));
    EXPECT_TRUE(g_element_raster.get_pixel(7, 7));
    EXPECT_TRUE(g_element_raster.get_pixel(13, 7));
    EXPECT_TRUE(g_element_raster.get_pixel(10, 10));
    EXPECT_TRUE(g_element_raster.get_pixel(7, 13));
    // Two diagonals of 7 pixels share the centre: 7 + 7 - 1 = 13.
    EXPECT_EQ(g_element_raster.count_pixels(), 13);
}
