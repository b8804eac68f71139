#pragma once
// Integer points on the circles of integer arcs. An arc whose two rounded ends lie at rounded
// distances from its centre that differ is completed by moving its centre (geometry/lARC), and
// for an arc of about half a turn, whose chord says little about where its centre is, that move
// runs to tens of units. Moving an end by a unit or two onto the circle instead keeps the centre.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

// A circle a vertex should lie on: its rounded distance from the centre is the radius.
struct ARC_CIRCLE {
    lPOINT centre;
    int32_t radius = 0;
};

// The units of radius by which p misses the circles.
int64_t circle_miss(lPOINT p, const std::vector<ARC_CIRCLE>& circles);

// The integer point within `reach` units (per axis) of p that misses the circles by the fewest
// units of radius, the nearest to `exact` among those; p itself when it misses none.
lPOINT point_on_circles(lPOINT p, dPOINT exact, const std::vector<ARC_CIRCLE>& circles,
                        int reach);
