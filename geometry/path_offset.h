#pragma once
// Sideways offsets of rings and polylines made of straight and arc edges, and the outline
// simplification that prepares polylines for them. Coordinates are database units; a positive
// distance moves to the right of the traversal direction. Straight edges move along their
// normal, arcs change radius; where neighbouring offset edges part (a convex corner seen from the
// offset side) a round join about the original vertex fills the gap, where they overlap they are
// cut at their meeting point, and loops the offset leaves behind are removed.

#include "geometry/lPOLY.h"

#include <cstdint>

// A closed ring offset by d; only the largest resulting loop that runs the ring's way remains,
// with the ring's orientation. False (out untouched) when none remains or d is 0.
bool offset_ring(const lPOLY& ring, int32_t d, lPOLY& out);

// An open polyline (or a ring taken as a polyline from its first vertex back to it) offset by d.
// round_corners: convex corners get round joins, else the neighbouring edges are extended to a
// sharp corner (round when the corner would reach farther than 2 |d|). Loops that come closer to
// the polyline than |d| - tolerance are cut out. The result keeps the input's open flag. False
// (out untouched) when fewer than two vertices remain or d is 0.
bool offset_polyline(const lPOLY& poly, int32_t d, bool round_corners, int32_t tolerance,
                     lPOLY& out);

// Douglas-Peucker simplification of every run of straight edges within the tolerance; arc edges,
// their end points and the first vertex stay. True when vertices were removed.
bool simplify_outline(lPOLY& poly, int32_t tolerance);

// Two edges that are not neighbours along the ring meet somewhere.
bool poly_crosses_itself(const lPOLY& poly);
