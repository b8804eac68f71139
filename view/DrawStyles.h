#pragma once
// Drawing styles: what the span and line writers of the drawing record do. The element walk draws
// through the record, so the same walk paints one-bit rasters or pen lines on a colour frame.
//
// Styles: 0 set pixels of the element raster (the first raster), lines by run slices;
//         1 set pixels of the stamp raster (the second raster), lines as spans;
//         2 clear pixels of the stamp raster, lines as spans;
//         3 one-pixel-high pen lines on the record's frame in XOR mix, lines with the pen;
//         4 the same with the plain pen.
// Spans are inclusive at both ends; rows outside a raster, and columns beyond its padded width,
// are never written. Line writers draw g_draw_clip after clipping it to the window.

#include "view/RenderState.h"

#include <cstdint>

class MonoBitmap;

extern MonoBitmap g_element_raster;
extern MonoBitmap g_stamp_raster;

// Stores the style; for 0..4 also sets both span writers and the line writer. Returns the
// previous style.
uint32_t set_draw_style(DRAW_RECORD& record, uint32_t style);

// Sets (on) or clears pixels a..b of one row of a raster. Adds its work to g_raster_work; may
// throw ABORT_DRAWING (see g_raster_work_limit).
void raster_span(MonoBitmap& raster, int32_t row, int32_t a, int32_t b, bool on);

// The work of the span writers since it was last set to 0: the bytes each span touched plus 64
// for the span itself. With g_raster_work_limit not 0, the span that passes the limit abandons
// the drawing (ABORT_DRAWING, caught where the drawing started); the bitmap renderer sets the
// limit, so that no file can keep it drawing for long.
extern uint64_t g_raster_work;
extern uint64_t g_raster_work_limit;

// A segment between two pixels already inside the window, one span per row: a flat segment by
// run slices (Bresenham's run-length form), a steep one by single pixels.
void segment_spans(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SpanWriter span);

// The two diagonals of the box (x - w, y - h)..(x + w, y + h) through the record's line writer;
// false, drawing nothing, when the box lies outside the window.
bool draw_cross_marker(DRAW_RECORD& record, int32_t x, int32_t y, int32_t w, int32_t h);
