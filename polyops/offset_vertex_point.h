#pragma once
// The corner of a polygon vertex after moving its two edges sideways: the inner-point searches
// take corners a few units inside a ring this way.

#include "geometry/lPOLY.h"

#include <cstdint>

// The edges that end and that start at vertex i (word index) moved sideways by d (a negative d
// moves them into the ring, whatever its orientation) and intersected: the meeting point nearer
// the end of the first moved edge. When a moved edge shrinks to a point (an arc whose radius
// reaches 0), that point is the answer if it lies within 1.0 of the other moved edge. The
// invalid point when the moved edges do not meet.
lPOINT offset_vertex_point(const lPOLY& poly, int32_t i, int32_t d);
