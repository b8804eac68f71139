/*
 * Turns a style number into a span writer and a line writer stored in a drawing record, and holds
 * the rasters that styles 0 to 2 write. A line writer takes its segment from the global
 * g_draw_clip, clips it to the window in place, then either splits it into one span per row or
 * hands it to the frame's pen. The raster spans all end in raster_span, which trims them and
 * counts the work. Callers therefore fill g_draw_clip before each line.
 */
#include "view/DrawStyles.h"

#include "geometry/orientation.h"
#include "view/LayerPipeline.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

MonoBitmap g_element_raster;
MonoBitmap g_stamp_raster;
uint64_t g_raster_work = 0;
uint64_t g_raster_work_limit = 0;

void raster_span(MonoBitmap& raster, int32_t row, int32_t a, int32_t b, bool on) {
    if (!raster.has_buffer() || row < 0 || row >= raster.rows())
        return;
    a = std::max(a, 0);
    b = std::min(b, raster.padded_width() - 1);
    if (a > b)
        return;
    uint8_t* p = raster.row_to_set(row);
    const int32_t first = a >> 3;
    const int32_t last = b >> 3;
    // Charged before any pixel is written, so the span that passes the limit changes none. The
    // flat 64 makes many tiny spans count as well; a limit of 0 turns the check off.
    g_raster_work += uint64_t(last - first) + 64;
    if (g_raster_work_limit != 0 && g_raster_work > g_raster_work_limit)
        raise_abort_drawing();
    const uint8_t lead = g_lead_masks[a & 7];
    const uint8_t trail = g_trail_masks[b & 7];
    // With both ends in one byte the masks must be combined: for pixels 2..4, applying them one
    // after the other would also change pixels outside the span.
    if (first == last) {
        const uint8_t m = lead & trail;
        p[first] = on ? uint8_t(p[first] | m) : uint8_t(p[first] & ~m);
        raster.invalidate_used_rows();
        return;
    }
    p[first] = on ? uint8_t(p[first] | lead) : uint8_t(p[first] & ~lead);
    // Most spans of a large panel are a few pixels wide: no call for the empty middle.
    if (last - first > 1)
        std::memset(p + first + 1, on ? 0xFF : 0x00, size_t(last - first - 1));
    p[last] = on ? uint8_t(p[last] | trail) : uint8_t(p[last] & ~trail);
    raster.invalidate_used_rows();
}

namespace {

void span_set_element(int32_t row, int32_t a, int32_t b) {
    raster_span(g_element_raster, row, a, b, true);
}
void span_set_stamp(int32_t row, int32_t a, int32_t b) {
    raster_span(g_stamp_raster, row, a, b, true);
}
void span_clear_stamp(int32_t row, int32_t a, int32_t b) {
    raster_span(g_stamp_raster, row, a, b, false);
}

void span_frame(int32_t row, int32_t a, int32_t b, int mix) {
    RgbFrame* dc = g_draw_callbacks.dc;
    if (!dc)
        return;
    dc->pen_mix = mix;
    // Spans include b, so the end passed on is one past the last pixel.
    dc->hline(row, a, b + 1);
}
void span_frame_xor(int32_t row, int32_t a, int32_t b) {
    span_frame(row, a, b, R2_XORPEN);
}
void span_frame_copy(int32_t row, int32_t a, int32_t b) {
    span_frame(row, a, b, R2_COPYPEN);
}

// Serves styles 1 and 2: span_a decides whether pixels are set or cleared. It is read from
// g_draw_callbacks, whichever record the style was set on.
void line_spans() {
    if (!clip_segment_to_window())
        return;
    segment_spans(g_draw_clip.x1, g_draw_clip.y1, g_draw_clip.x2, g_draw_clip.y2,
                  g_draw_callbacks.span_a);
}

void line_element() {
    if (!clip_segment_to_window())
        return;
    segment_spans(g_draw_clip.x1, g_draw_clip.y1, g_draw_clip.x2, g_draw_clip.y2, span_set_element);
}

void line_frame() {
    RgbFrame* dc = g_draw_callbacks.dc;
    if (!dc || !clip_segment_to_window())
        return;
    dc->pen_mix = g_draw_callbacks.style == 3 ? R2_XORPEN : R2_COPYPEN;
    dc->line(g_draw_clip.x1, g_draw_clip.y1, g_draw_clip.x2, g_draw_clip.y2);
}

} // namespace

uint32_t set_draw_style(DRAW_RECORD& record, uint32_t style) {
    const uint32_t previous = record.style;
    record.style = style;
    SpanWriter span = nullptr;
    LineWriter line = nullptr;
    switch (style) {
    case 0:
        span = span_set_element;
        line = line_element;
        break;
    case 1:
        span = span_set_stamp;
        line = line_spans;
        break;
    case 2:
        span = span_clear_stamp;
        line = line_spans;
        break;
    case 3:
        span = span_frame_xor;
        line = line_frame;
        break;
    case 4:
        span = span_frame_copy;
        line = line_frame;
        break;
    default:
        // The number is already stored, but the record keeps the writers it had.
        return previous;
    }
    record.span_a = record.span_b = span;
    record.line_c = line;
    return previous;
}

void segment_spans(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SpanWriter span) {
    // Going left to right keeps a <= b in each span; raster_span drops a reversed one.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int32_t dx = x2 - x1;
    const int32_t dy = std::abs(y2 - y1);
    const int32_t step = y2 >= y1 ? 1 : -1;
    if (dy == 0) {
        span(y1, x1, x2);
        return;
    }
    if (dx >= dy) {
        // Run slices: every row gets one run of q or q + 1 pixels, the first and the last row
        // half runs, so the line is symmetric about its middle.
        const int32_t q = dx / dy;
        // Example: (0, 0) to (10, 3) gives q = 3, r = 1, first = last = 2 and a starting error of
        // -2. The error then goes to 0 (run of 3) and to 2 (run of 4), so the rows get 2, 3, 4 and
        // 2 pixels: 11 in all, ending exactly at x = 10.
        const int32_t r = dx % dy;
        const int32_t adj_up = 2 * r;
        const int32_t adj_down = 2 * dy;
        int32_t error = r - 2 * dy;
        int32_t first = q / 2 + 1;
        const int32_t last = first;
        // An even q with no remainder has one pixel too many for two equal halves, so the first
        // row gives it up: dx = 4, dy = 2 yields runs of 1, 2 and 2. Otherwise the line would end
        // one pixel past x2.
        if (adj_up == 0 && (q & 1) == 0)
            --first;
        if (q & 1)
            error += dy;
        int32_t x = x1;
        int32_t y = y1;
        span(y, x, x + first - 1);
        x += first;
        y += step;
        for (int32_t i = 0; i < dy - 1; ++i) {
            int32_t run = q;
            error += adj_up;
            if (error > 0) {
                ++run;
                error -= adj_down;
            }
            span(y, x, x + run - 1);
            x += run;
            y += step;
        }
        span(y, x, x + last - 1);
        return;
    }
    // Steep: one pixel per row, the column advanced by the Bresenham decision.
    int32_t error = 2 * dx - dy;
    int32_t x = x1;
    for (int32_t y = y1;; y += step) {
        span(y, x, x);
        if (y == y2)
            break;
        // A tie (error 0) stays in the column: dx = 2, dy = 4 visits columns 0, 0, 1, 1, 2.
        if (error > 0) {
            ++x;
            error -= 2 * dy;
        }
        error += 2 * dx;
    }
}

bool draw_cross_marker(DRAW_RECORD& record, int32_t x, int32_t y, int32_t w, int32_t h) {
    // 64-bit sums keep a large half-size from overflowing before the window test.
    const int64_t x1 = int64_t(x) - w;
    const int64_t x2 = int64_t(x) + w;
    const int64_t y1 = int64_t(y) - h;
    const int64_t y2 = int64_t(y) + h;
    if (x2 < 0 || y2 < 0 || x1 > g_clip_size.w || y1 > g_clip_size.h || !record.line_c)
        return false;
    g_draw_clip.x1 = int32_t(x1);
    g_draw_clip.y1 = int32_t(y2);
    g_draw_clip.x2 = int32_t(x2);
    g_draw_clip.y2 = int32_t(y1);
    record.line_c();
    // Clipping the first diagonal may have moved its ends, so all four values are set again. The
    // result is true even if both diagonals miss the window inside an overlapping box.
    g_draw_clip.x1 = int32_t(x1);
    g_draw_clip.y1 = int32_t(y1);
    g_draw_clip.x2 = int32_t(x2);
    g_draw_clip.y2 = int32_t(y2);
    record.line_c();
    return true;
}
