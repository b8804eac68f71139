#pragma once
// How thin a polygon is and how close the polygons of a set come: each query returns a rounded
// length (unsigned, database units) and leaves the segment that realises it in g_closest_pair
// (geometry/distance.h), where callers pick it up; the next query overwrites it.
//
// - The width of one polygon is the shortest segment across it: across a circle or a rectangle
//   directly, else from a reflex corner (or an inward-bulging arc) to a part of the boundary that
//   is not its neighbour (the narrowest neck), else through its largest inscribed circle.
// - The smallest gap of a polygon set is the least distance between the outlines of two of its
//   groups, found by a dual descent of the set's quadtree pruned by box distance.
//
// Lengths are u32; NO_DISTANCE (0xFFFFFFFF) or the caller's limit stands for none, as stated per
// function. Process-wide state: g_closest_pair, g_nearest_distance and the Voronoi kit (through
// the inscribed circle); user-interface thread only, not reentrant. The coordinate transform is
// saved and restored. Failures: the Voronoi kit's std::runtime_error, std::bad_alloc.

#include "foundation/geometry_types.h"

#include <cstdint>

class lPOLY;
class GRP_QT;

// The segment across a circle (its horizontal diameter) or a rectangle (across its shorter
// side, through its box centre); END_PTS::invalid() for any other polygon.
END_PTS simple_shape_width_segment(const lPOLY& poly);

// The shortest inside connection from a reflex corner or inward arc of the polygon to an edge
// that is not its neighbour, shorter than the limit, whose two ends are not joined along the
// boundary (either way) by a path shorter than 2.5 times its length; invalid when none. The
// first point lies on the found edge.
END_PTS narrowest_neck(const lPOLY& poly, uint32_t limit);

// The width of the polygon when it is below the limit (its segment then in g_closest_pair and
// the width in g_nearest_distance); otherwise the limit.
uint32_t polygon_width(const lPOLY& poly, uint32_t limit);

// The smallest distance between the outlines of two groups of the set (the set's tree is built
// when it is not); NO_DISTANCE for fewer than two groups. The pair goes to g_closest_pair.
uint32_t smallest_gap(GRP_QT& set);
