#pragma once
// Whether the copper of one element covers a point: the per-element test of the list of elements
// overlapping the crosshair. The element's box with its aperture is tested first; then its outline
// groups (polyops/element_outlines.h) decide, a point on the boundary counting as covered. An
// element without outline (an aperture of size 0) covers only what it draws: a pad its position,
// a trace the points of its segment and an arc the points of its curve, each within the pick
// tolerance, never the whole infinite line or pie sector. Components cover nothing.
//
// element_covers_cursor is the walk callback form: it reads the element g_element_value and the
// point g_overlap_point, and for a covering element appends the element's line to g_overlap_list
// (with the net word of the walk's current item) and counts it in g_hit_count. User-interface
// thread only; allocation failure throws std::bad_alloc.

#include "foundation/geometry_types.h"

#include <cstdint>

class ITEM_LIST;
struct ELEMENT_VALUE;

extern ITEM_LIST* g_overlap_list;
extern int32_t g_hit_count;
extern lPOINT g_overlap_point;
// The pick tolerance of elements without area, database units.
extern int32_t g_overlap_tolerance;

// The test itself (the point absolute; the value's offset applies to its geometry).
bool element_outline_covers(const ELEMENT_VALUE& value, lPOINT point, int32_t tolerance);
// The walk callback described above.
void element_covers_cursor();
