#pragma once
// Our polygons as Clipper paths (libpolyclipping-dev, tests and benchmarks only): coordinates
// scaled by 16, arcs densified to a sagitta of 0.05 unit (a millionth of the radius for arcs of
// more than 50,000 units, which keeps a circle below 2,300 points; the area then differs from
// the arcs' by less than 2e-6 of it).

#include "geometry/lPOLYGROUP.h"
#include "densified_ring.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

inline constexpr double k_densify_sagitta = 0.05;

// The points of a ring with its arcs densified (closing point not repeated).
inline std::vector<dPOINT> densified_ring(const lPOLY& p) {
    return densified_ring(p, k_densify_sagitta, 1e-6);
}

inline ClipperLib::Paths clipper_paths(const lPOLYGROUP* chain) {
    ClipperLib::Paths out;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            ClipperLib::Path path;
            for (const dPOINT& q : densified_ring(*p))
                path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x * 16)),
                                                    ClipperLib::cInt(std::llround(q.y * 16))));
            out.push_back(path);
        }
    return out;
}
