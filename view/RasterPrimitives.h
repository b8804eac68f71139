#pragma once
// The pixel primitives every element drawer reduces its shapes to: clipped spans and boxes, discs
// and ellipses with quarter and half masks, rings (a disc minus an inner ellipse), one-pixel
// ellipse outlines, the quadrilateral of a thick segment, and the fill of a convex vertex ring
// clipped to the window. All write rows through the span writers of the drawing record, so the
// same primitive paints the element raster, paints or clears the stamp, or draws on a frame.
//
// Coordinates are pixels; the clip window is [0, W] x [0, H] (g_clip_size); spans are inclusive.
// The disc and hole state is process-wide: one disc is drawn at a time, on the UI thread.

#include "foundation/geometry_types.h"
#include "view/RenderState.h"

#include <cstdint>
#include <vector>

// Receives every row of a disc drawn through the plain, donut or outline writer, with k the
// hole's half width on that row (-1 when the row is not cut); writes through span writer B.
using RingSpanWriter = void (*)(int32_t row, int32_t x1, int32_t x2, int32_t k);
extern RingSpanWriter g_ring_span_writer;
// The default ring writer: the span minus the open interval (hx - k, hx + k) around the hole's
// centre column hx.
void ring_span_minus_interior(int32_t row, int32_t x1, int32_t x2, int32_t k);

// Set when set_hole or start_outline_spans replaced span writer A; the next element start (or
// restore_span_writer) puts B back.
extern bool g_hole_span_pending;
void restore_span_writer();

// The pen of arcs and traces drawn as rings.
struct ArcPen {
    int32_t half_width = 0;  // pixels
    int32_t half_height = 0; // pixels
    uint32_t width = 0;      // database units
    bool has_width = false;
};
extern ArcPen g_arc_pen;

// Disc masks.
constexpr int k_disc_full = 0;
constexpr int k_disc_right = 1;
constexpr int k_disc_lower = 2;
constexpr int k_disc_left = 4;
constexpr int k_disc_upper = 8;

void fill_span(int32_t row, int32_t x1, int32_t x2);
// Box x1..x2 by y1..y2 clamped to the window; a single column goes straight into the element
// raster.
void fill_box(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
void fill_rect(const lRECT& box);

void set_disc(const PIXEL_SIZE& size);
void draw_disc(int32_t x, int32_t y, int mask);
// The centre row and the row offsets of the disc's stepping, for the ring writers.
int32_t disc_x_offset();
int32_t disc_previous_x_offset();

void set_hole(const PIXEL_SIZE& size);
// Starts the hole at (x, y); false when the window lies inside the hole.
bool hole_start(int32_t x, int32_t y);
void start_outline_spans(int32_t x, int32_t y);
// Centre column of the hole (or outline).
int32_t hole_centre_x();
void draw_circle_outline(int32_t x, int32_t y);
void draw_ellipse_outline(int32_t x, int32_t y, int32_t rx, int32_t ry);

// A vertex ring in pixels, in ring order (the last vertex joins the first).
using PixelRing = std::vector<lPOINT>;

// The quadrilateral covered by moving a pen offset (ox, oy) from p1 to p2; degenerate cases go
// to line writer C and answer false.
bool fill_thick_segment(const lPOINT& p1, const lPOINT& p2, int32_t ox, int32_t oy);
// Sutherland-Hodgman against the window; false (out untouched or empty) when nothing remains.
// The result may have more vertices than the input: it grows as needed.
bool clip_ring_to_window(const PixelRing& ring, PixelRing& out);
// Removes consecutive duplicates, a closing duplicate and horizontal runs (and, with
// simplify_steps, single horizontal steps); false when fewer than 2 vertices remain.
bool make_ring(PixelRing& points, bool simplify_steps);
// Fills a y-monotone ring row by row between the outermost pixels of its edges.
void fill_ring(const PixelRing& ring);
void fill_ring_clipped(const PixelRing& ring);
