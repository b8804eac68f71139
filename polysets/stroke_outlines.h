#pragma once
// Stroke outlines: the area a round pen sweeps along an arc (arcs stay arcs in the result), the
// ring a pen draws around a circle, and the outline of a segment drawn with a rectangular pen.
// Widths are database units; hw = (w + 1) / 2 throughout. Results are new polygons in the
// caller's group; nothing here throws but std::bad_alloc. User-interface thread only.

#include "geometry/lPOLYGROUP.h"
#include "geometry/whole_points.h"

#include <cstdint>
#include <initializer_list>

class lPOLY_COLLECTOR;

// The area swept by a round pen of width w along the arc, into `out` (emptied first). The low
// byte of flags is the end style: 1 round ends, 0 flat (radial) ends. Nearly flat arcs are
// drawn as straight traces, nearly closed ones whose gap the pen covers as whole rings.
void arc_stroke_group(lPOLYGROUP& out, const lARC& arc, int32_t w, uint32_t flags);
// The special shapes of an arc whose chord the pen spans (at most 2 hw + 1): the caps about its
// ends meet, and the outline is the outer arc closed by the caps at their far crossing (with
// the inner arc closed at the near crossing as a hole when r > hw), or, for a tiny radius, the
// round-ended segment between the ends. An arc whose middle lies beyond that reach (a sweep
// beyond about 240 degrees) is outlined the same way in one piece, the union of its halves'
// bands; where the caps' circles barely meet it is outlined in two halves and united. False
// (nothing added) when the general construction applies: a wider chord, caps that do not
// meet, or a far crossing within the arc's sweep.
bool arc_stroke_special(lPOLYGROUP& group, const lARC& arc, int32_t hw, uint32_t flags);
// A circle polygon of diameter 2r + w and, when 2r - w > 0, one of diameter 2r - w as its hole.
void ring_group(lPOLYGROUP& out, const lARC& circle, int32_t w);
// A full circle of radius diameter / 2 into the group (the outline of an empty group, else a
// hole after it); nothing for a degenerate circle.
void add_circle_polygon(lPOLYGROUP& group, lPOINT centre, int32_t diameter);
// The collected polygon into the group the same way.
void add_collected_polygon(lPOLYGROUP& group, lPOLY_COLLECTOR& collector);
// The outline of the segment drawn with a width x height rectangular pen: six corners.
void rect_pen_stroke(lPOLY& out, const END_PTS& segment, uint32_t width, uint32_t height);
