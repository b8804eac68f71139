#pragma once
// One crossing of a horizontal line with a polygon edge: the point, the polygon and the word
// index of the edge's start vertex (for a crossing at a vertex, the edge leaving it).

#include "foundation/geometry_types.h"

#include <cstdint>

class lPOLY;

struct INTERSECTION {
    lPOINT point;
    const lPOLY* polygon = nullptr;
    int32_t index = 0;
};
