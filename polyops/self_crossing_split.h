#pragma once
// Self-crossing split: polygons that cross or touch themselves taken apart into simple ones.
//
// `lPOLY::split_at_self_crossings` cuts every edge at the points where other edges of the same
// polygon meet it, so that each crossing becomes a vertex the ring passes twice.
// `lPOLY::split_crossing_loops` then walks the ring's directed edges, leaving every repeated
// vertex by the sharpest left turn, so that the loops it closes are simple (they may still
// touch each other at the junctions, where their corners are opened). Taken by containment,
// outline inside outline is a hole, the loops cover what the ring covers under the even-odd
// rule. `split_into_simple_pieces` repeats the two up to a depth; `clean_up_group` turns a
// whole group (outline and holes) into valid groups through the grouping of
// polyops/group_polygons.h and the Boolean engine (polyops/set_operations.h).
//
// These are free functions taking the polygon or group first (not members of the geometry
// records, whose headers nearly every file includes). Inputs are only read unless a function says
// otherwise; a failure (KRV_EXCEPTION for a malformed vertex array, std::runtime_error from the
// Boolean engine, std::bad_alloc) leaves the input as it was. Process-wide state: the end snap
// tolerance of the edge intersection is 0.65 during a split and restored afterwards, also when
// an exception passes. User-interface thread only.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <list>

class lPOLYGROUP;

// Every edge cut where other edges of the polygon meet it, the ring rebuilt from the pieces in
// order and normalised: true when some edge was cut (otherwise the polygon is unchanged). A
// crossing becomes a vertex the ring passes twice. The mode is accepted for callers that pass
// one and changes nothing.
bool split_at_self_crossings(lPOLY& poly, uint32_t mode);
inline bool tidy(lPOLY& poly, uint32_t mode) {
    return split_at_self_crossings(poly, mode);
}
// The cut copy in a list; empty when nothing was cut.
std::list<lPOLY> split_at_crossings(const lPOLY& poly);
// The loops of the directed-edge walk over the ring's repeated vertices: every repeated vertex
// left by the sharpest left turn, the way back along the edge just walked never taken while
// another exists, loops that close early split off (corners at their junction opened). Empty
// when no vertex repeats (or fewer than 4 vertices).
std::list<lPOLY> split_crossing_loops(const lPOLY& poly);
// Empty when the ring does not cross or touch itself; otherwise the loops of the cut copy, or
// the cut copy alone when the walk gives none. The tolerance goes to the cut as its mode.
std::list<lPOLY> split_self_intersections(const lPOLY& poly, uint32_t tolerance);
inline std::list<lPOLY> split_self_crossing(const lPOLY& poly, uint32_t tolerance) {
    return split_self_intersections(poly, tolerance);
}
inline std::list<lPOLY> split_self_intersecting_polygon(const lPOLY& poly, uint32_t tolerance) {
    return split_self_intersections(poly, tolerance);
}
// The simple pieces of a copy (split_into_simple_pieces from depth 5), degenerate ones left out.
std::list<lPOLY> split_into_simple(const lPOLY& poly);
// The pinch splitter of collected boundaries (polyops/pinch_split.cpp): the loops traced through
// the ring's repeated points; counter-clockwise loops joined into one outer polygon (or into the
// clockwise loop whose box holds them), the clockwise loops opened at their pinch points and
// chained behind it through `next` (heap records: the caller frees them with free_poly_chain).
// A counter-clockwise loop that shares no vertex within 3 units with the loop it would join is
// an element of its own. Without an outer polygon, the clockwise loops are the elements. Empty
// when no vertex repeats. `ordered` starts at clockwise turns and leaves each junction by the
// first exit counter-clockwise of the way back (else by the exit nearest the way back).
std::list<lPOLY> split_pinches(const lPOLY& poly, bool ordered);

// Appends the simple pieces of `poly` to `out` (the polygon itself, its coordinates moved out,
// when it has nothing to split). depth starts at 5; while it is above 0 after a split each
// piece that is not thin (5 units, 4 vertices) is split again and thin pieces are dropped; at
// depth 0 the pieces go to `out` as they are.
void split_into_simple_pieces(std::list<lPOLY>& out, lPOLY& poly, int32_t& depth);

// The polygon validity check: the first point, in ring order (outline, then holes), where a
// ring of the group passes twice (a repeated vertex) or crosses or touches itself (an edge met by
// another edge of the same ring away from their shared ends). False, `where` untouched, when
// every ring is simple. Rings of fewer than 3 vertices count as simple.
bool first_self_crossing(const lPOLYGROUP& group, lPOINT& where);

// The valid groups of a group whose polygons cross themselves or each other: every polygon
// split into simple pieces; the outline's pieces grouped (mode 5) and each group lying more than
// 70 % inside the largest one cut out of it; then the holes' pieces (even-odd among themselves,
// so where holes overlap the overlap is material) cut out of the result. A copy of the group
// when the outline leaves no piece.
lPOLYGROUP_CHAIN clean_up_group(const lPOLYGROUP& group);
inline lPOLYGROUP_CHAIN resolve_crossings(const lPOLYGROUP& group) {
    return clean_up_group(group);
}

// The depth at which split_into_simple_pieces starts.
constexpr int32_t SIMPLE_PIECES_DEPTH = 5;
