#pragma once
// The closest-element search: every element of the operation layers at the smallest distance
// from a point is kept as a candidate, and a repeated pick at the same place steps through those
// ties in the order layer, sublayer number, kind, D-code slot. Pads, traces and arcs are searched
// here; polygons, routing paths and components wait for their outline distances and are not
// candidates yet. Process-wide state, UI thread only.

#include "database/DBP.h"
#include "geometry/distance.h"
#include "geometry/geometry_types.h"

#include <cstdint>
#include <vector>

struct ELEMENT_VALUE;

struct CLOSEST_CANDIDATE {
    DBP element;
    lPOINT offset; // the step-and-repeat copy the element was met in
};
extern std::vector<CLOSEST_CANDIDATE> g_closest_candidates;
// The search reports through the process-wide nearest-query record of geometry/distance.h
// (g_nearest_distance, g_query_point).

// Tables: 4 unselected and selected, 0 unselected only, 1 selected only. Walk mode bits: 1 enter
// step-and-repeat and text blocks, 2 include scratch sublayers, 4 include negative layers.
// `limit` keeps farther candidates out (0xFFFFFFFF for none).
void find_closest_element(const lPOINT& point, uint32_t limit, int tables, int walk_mode);
// Loads one candidate into `out` (null when there is none): with a previous value of another
// kind than none, the candidate after the previous one in the tie order, else the first.
const CLOSEST_CANDIDATE* choose_closest_candidate(ELEMENT_VALUE& out,
                                                  const ELEMENT_VALUE* previous);
// Point to segment: the distance to the segment when the foot of the perpendicular lies on it
// (the point itself for a zero-length segment), else 0xFFFFFFFF.
uint32_t distance_to_segment(const END_PTS& segment, int32_t x, int32_t y);
// Point to arc: |distance to the centre - radius| when the point lies in the clockwise sweep (any
// point for a full circle), else 0xFFFFFFFF.
uint32_t distance_to_arc(const lARC& arc, int32_t x, int32_t y);
// The nearest of the arc's start, the axis points it passes and its end (a full circle: its four
// axis points).
uint32_t distance_to_arc_points(const lARC& arc, int32_t x, int32_t y);
