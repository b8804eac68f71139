#pragma once
// Clipping the active elements to a box. Every pad, trace, arc and (when g_clip_polygons is set)
// polygon of the active layers, selected or not, is cut at the edges of the box; the part on the
// clipped side (inside the box when g_clip_inside is 1, outside when 0) is selected, or deleted
// when the call deletes and replaces. Pieces keep the cut element's layer, sublayer, D code and
// net (polygons their properties); the cut element itself is recorded for undo and deleted. The
// whole call is one undo step.
//
// Before each element is handled the box is adjusted to it: grown by half the aperture's extent
// when the clipped side is selected (so that a pad reaching into the box counts), shrunk by it
// when the clipped side is deleted (so that the replacing pad's edge meets the cut ends).
//
// Module state: the two settings below; user-interface thread only. An abort during the walk is
// reported by the element operation engine; an exception of a polygon operation passes to the
// caller. Either way the elements already cut stay cut, committed with their undo records.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

class lPOLY;

// The box of a ring's edges, arc bulges included (the ring's own box holds its vertices only).
lRECT ring_extent_with_arcs(const lPOLY& ring);

// 1: the parts inside the box are the clipped side; 0: the parts outside. A setting of the edit
// tools, 1 at start. A deleting call uses 1 for that call only.
extern uint8_t g_clip_inside;
// Polygon elements take part only when this is 1 (1 at start).
extern uint8_t g_clip_polygons;

// Clips every active element to the box of the two corners (in any order). deselect_first
// deselects everything first. delete_and_replace deletes the clipped side and, when anything
// was clipped, places a pad with a rectangular aperture of the box's size at the box's centre on
// every layer where something was clipped; its D code is one holding that rectangle from D code
// pad_dcode on, else a new one at the first free number from pad_dcode (10 when below). Reports
// "n elements clipped";
// returns the number clipped, -1 when the operation failed.
int clip_elements_to_box(bool deselect_first, bool delete_and_replace, const END_PTS& corners,
                         int pad_dcode = 0);

// The same with the clipped side given for this call only (inside true: g_clip_inside 1).
int clip_elements_to_box_side(bool deselect_first, bool inside, const END_PTS& corners);

// Splits every active trace, arc and polygon that the segment crosses (deselecting everything
// first): a trace at the crossing point (not at its own ends), an arc at its one or two crossings
// (a full circle needs two), a polygon along the segment when the segment crosses it from side
// to side. The pieces on the two sides alternate between unselected and selected (the first
// unselected); the cut element is recorded for undo and deleted; elements whose box does not
// overlap the segment's box (touching does not count) are not visited. Reports "n elements
// clipped"; returns that number, -1 when the operation failed.
int split_elements_by_line(const END_PTS& line);

// True when the segment's box meets the polygon's box and some edge of the polygon (the closing
// edge and arc edges included) meets the segment.
bool line_crosses_polygon(const lPOLY& poly, const END_PTS& segment);

// The points where the segment meets the polygon's edges (the closing edge included, up to two
// per arc edge), without duplicates, in ascending order (x first, then y); empty when no part of
// the segment lies in the polygon's box. The design's lPOLY::segment_crossings.
std::vector<lPOINT> polygon_segment_crossings(const lPOLY& poly, const END_PTS& segment);
