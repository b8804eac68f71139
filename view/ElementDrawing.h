#pragma once
// Drawing of the element kinds through the span writer of the drawing record (so the same code
// paints the element raster or the stamp): flashes of any aperture, traces and arcs stroked with
// their aperture, polygons with holes, and the kind-dispatched drawing of one element group with
// its step-and-repeat offset. Shapes are mapped with the view's mapping (db_to_screen_f) and
// filled at pixel centres: pixel (i, j) is set when the point (i, j) of the mapped plane lies
// inside the shape (even-odd over all rings of one shape). Everything is clipped to the window.
// User-interface thread only: the drawing state is process-wide.

#include "foundation/geometry_types.h"

#include <vector>

struct APERTURE;
struct REGION;
struct ITEM_LINK;
struct lARC;
class lPOLYGROUP;
class ROUTING_PATH;

// Rings in window pixels (real coordinates, y down), each closed implicitly.
using PixelRings = std::vector<std::vector<dPOINT>>;

// Even-odd fill of the rings through fill_span, rows clipped to the window.
void fill_pixel_rings(const PixelRings& rings);
// True draws every shape the long way: each trace's outline point by point from its angles
// (otherwise kept per direction and aperture), and every shape through the general even-odd
// scan, also a single ring that rises and falls only once (one span a row, otherwise a shortcut).
// The shortcuts give the same pixels; for tests that hold them to the long way. False by default.
extern bool g_draw_without_shortcuts;
// Arcs and circles chorded to within 0.002 pixel of the true edge on both sides, so that a pixel
// is filled exactly when its centre lies inside but within that of the edge (the raster checks,
// which measure gaps to within a pixel on their renders; set for the length of a render).
extern bool g_exact_arcs;
// Appends a circle of radius r pixels around c, with enough vertices that no chord strays more
// than a twentieth of a pixel from the circle (with g_exact_arcs, as that says).
void add_pixel_circle(PixelRings& rings, const dPOINT& c, double r);

// The aperture's shape at a database position. Clear parts of a shape clear only what the same
// flash drew (the shape is built on the stamp and then added); a shape that is all clear draws
// nothing. Apertures without a shape draw nothing.
void draw_flash(const APERTURE& aperture, const lPOINT& position);
// A straight trace: rectangular apertures sweep their rectangle, all others a disc of the
// aperture's width.
void draw_trace(const APERTURE& aperture, const END_PTS& segment);
// An arc stroked with a disc of the aperture's width (round ends).
void draw_arc(const APERTURE& aperture, const lARC& arc);
// A polygon with its holes (arc edges followed closely).
void draw_polygon_group(const lPOLYGROUP& group);
// The boundary of every polygon of the group as one-pixel lines (arc edges followed closely),
// through the drawing record's line writer; moved like draw_polygon_group.
void outline_polygon_group(const lPOLYGROUP& group);
// Window pixels to the line writer: the segment a-b, cut to the window first.
void draw_pixel_line(const dPOINT& a, const dPOINT& b);
// A routing path as the area its tool sweeps: every edge of the compensated path (and the lead
// edges when a lead is set) stroked with a disc of the tool's diameter, at least one pixel wide.
// With zero-width drawing (k_draw_zero_width) the edges are centre lines instead, and the tool's
// circle and a tick along its entry direction mark the start. Computes the path's cached
// compensated path when needed.
void draw_routing_path(ROUTING_PATH& path);

// Draws every element of a leaf group (pads, traces, arcs, polygons, routing paths, components)
// moved by offset; kinds without a drawing here (blocks) are skipped. Returns false for those.
bool draw_region_elements(const REGION& region, const lPOINT& offset);
// Draws one item of a leaf group with the group's aperture, moved by offset; false for kinds
// without a drawing here.
bool draw_region_item(const REGION& region, const APERTURE* aperture, ITEM_LINK* item,
                      const lPOINT& offset);
