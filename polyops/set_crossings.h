#pragma once
// Collecting the crossings of a set operation: every pair of edges of the two operands (or of
// one group with itself) whose boxes meet is intersected in reals, and each meeting point
// becomes a raw record of side 0 (`add_crossing`): a proper crossing in `crossings`, or, where
// the two boundaries run along each other from the point on, a coincident record in `events`.
// `prepare_crossings` (polyops/EDGE_CROSSING.h) then makes both sides' views. The operands must
// be indexed (pkPOLY::ensure_index) and must not change while the records exist. No shared
// state; allocation failure throws std::bad_alloc.

#include "polyops/EDGE_CROSSING.h"

#include <cstdint>

class pkPOLY;

// Files one meeting point of the edges `own` (side 0) and `other`: a reference whose edge starts
// within 0.3 of the point moves to the previous edge (the record is then preferred); a record
// whose two references name one edge is dropped. `answer_flags` are the intersection's
// (taken from the near ends, uneven arc radii).
void add_crossing(CROSSING_VIEW& side0, lpEDGE_PTR own, lpEDGE_PTR other, double x, double y,
                  uint8_t answer_flags);
// The raw records of a against b into side0 (cleared first); true when any was filed.
bool collect_crossings(pkPOLY& a, pkPOLY& b, CROSSING_VIEW& side0);
// The raw records of one group against itself: pairs of different polygons as above, and within
// one polygon each unordered pair of different edges once.
bool collect_self_crossings(pkPOLY& group, CROSSING_VIEW& side0);
