#pragma once
// Shared by the polygon fuzz targets: a polygon that comes back from an operation must be a
// well-formed vertex array (or empty); anything else stops the run.

#include "geometry/lPOLY.h"

#include <cstdlib>

inline void check_well_formed(const lPOLY& p) {
    if (p.used == 0)
        return;
    if (!p.coords || lPOLY::count_vertices_checked(p.coords, p.used) < 0)
        std::abort();
}
