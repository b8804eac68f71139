#pragma once
// The outline simplification of rout paths: Douglas-Peucker over every run of straight edges
// within a tolerance (database units); arc edges, their end points and the first vertex stay.

#include "geometry/lPOLY.h"

#include <cstdint>

// True when vertices were removed (the polygon is then rebuilt, keeping its open flag).
bool simplify_outline(lPOLY& poly, int32_t tolerance);
