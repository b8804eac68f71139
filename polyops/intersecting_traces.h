#pragma once
// Where straight traces and arcs cross each other: `break_intersecting_traces` cuts every trace or
// arc that another one crosses into pieces at the crossing points, `find_crossing_elements` lists
// the elements that another element crosses at a point other than their own ends. Both only
// compute; the calling command deletes and adds elements with undo (add_edges_as_elements,
// polyops/EDGE.h, and delete_listed_elements).
//
// A crossing of edge Q by edge C is a meeting point (intersect_edges_rounded) that is not an end
// of Q; a full circle is crossed by an edge that meets it only at its own ends, unless such an
// end lies exactly on the circle. Two full circles whose centres are within 2.0 are never split
// against each other; an arc piece whose length rounds below 6 units becomes its chord.
//
// Each call builds and frees its own box trees and sets; user-interface thread only. Exceptions
// (memory) pass to the caller with the inputs as they were.

#include "database/element_visits.h"
#include "polyops/EDGE.h"

#include <list>

// On return `elements` holds exactly the elements that were broken (by item address) and
// `result` their pieces (each keeping its element's group and item). Elements that only touch
// others are left out of both.
void break_intersecting_traces(std::list<EDGE>& result, DBP_LIST& elements);

// On return the list holds the elements that some other element of the list crosses at a point
// that is not one of their own ends, in the order given. With at_neither_end the point must be
// an end of neither element (two strokes crossing; a stroke ending on another is no crossing).
void find_crossing_elements(DBP_LIST& elements, bool at_neither_end = false);

// The pieces of `e` cut at the points where `c` crosses it (none, two or three pieces appended
// to `pieces`); false when `c` does not cut it.
bool split_edge_at_crossings(const EDGE& e, const EDGE& c, std::list<EDGE>& pieces);
