#pragma once
// Closest points between edges: a segment and an arc, two arcs, a point and an arc. Arcs are in
// clockwise form. Each computation leaves its pair of points in `g_edge_pair` (geometry/distance.h)
// and answers the rounded distance (unsigned, half away from zero): edges that meet give 0 and a
// zero-length pair at the meeting point; otherwise every end and every common-normal pair is
// measured in reals, so the distance is the true one rounded.

#include "foundation/geometry_types.h"
#include "geometry/lARC.h"

#include <cstdint>

// Pair {p, the arc's nearest point}; the radius (and the start) for a point at the centre.
uint32_t point_to_arc(const lPOINT& p, const lARC& arc);
// Pair {point of the segment, point of the arc}.
uint32_t segment_arc_closest(const END_PTS& seg, const lARC& arc);
// Pair {point of a, point of b}.
uint32_t arc_arc_closest(const lARC& a, const lARC& b);
// Sets `g_edge_pair` to the points where the line of centres (dx, dy) = b.centre - a.centre meets
// each circle: A's point toward B (away from B with mode bit 0), B's point away from A (toward A
// with mode bit 1).
void centre_line_pair(const lARC& a, const lARC& b, int64_t dx, int64_t dy, double length,
                      int mode);
bool point_in_both_sweeps(const lARC& a, const lARC& b, const lPOINT& p);
