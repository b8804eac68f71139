#pragma once
// A closed polygon read as a circle: a whole-circle edge, or chords that stay within a band
// about the circle through the middle of the polygon's box. Pure function, any thread.

#include "geometry/lPOLY.h"

#include <cstdint>

// Centre and diameter, the centre invalid when the polygon is not a circle.
struct CIRCLE_FIT {
    int32_t x = INVALID_COORD;
    int32_t y = INVALID_COORD;
    int64_t d = 0;
};
// Centre := the box's middle, d := ((x2 - x1) + (y2 - y1)) / 2 (formed in 64 bits); with
// t = 2 max(tolerance, 3) every vertex and edge midpoint must lie within the circle of diameter
// d + t and, when d > t, outside the circle of diameter d - t.
CIRCLE_FIT polygon_as_circle(const lPOLY& a, uint32_t tolerance);
