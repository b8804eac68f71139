#pragma once
// Our polygons as Clipper paths (libpolyclipping-dev, tests and benchmarks only): coordinates
// scaled by 16, arcs densified to a sagitta of 0.05 unit (a millionth of the radius for arcs of
// more than 50,000 units, which keeps a circle below 2,300 points; the area then differs from
// the arcs' by less than 2e-6 of it).

#include "geometry/lPOLYGROUP.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

inline constexpr double k_densify_sagitta = 0.05;

// The points of a ring with its arcs densified (closing point not repeated).
inline std::vector<dPOINT> densified_ring(const lPOLY& p) {
    std::vector<dPOINT> pts;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i)) {
        const lPOINT a = p.vertex_point(i);
        pts.push_back(dPOINT(a.x, a.y));
        if (!p.is_arc_vertex(i))
            continue;
        const lPOINT b = p.vertex_point(p.next_vertex_index(i));
        const double cx = p.coords[i + 1], cy = p.coords[i + 2], r = p.coords[i + 3];
        const bool ccw = (p.coords[i + 4] & ARC_VERTEX_CCW) != 0;
        const double a0 = std::atan2(a.y - cy, a.x - cx), a1 = std::atan2(b.y - cy, b.x - cx);
        double sweep = ccw ? a1 - a0 : a0 - a1;
        while (sweep < 0)
            sweep += 2 * M_PI;
        if (sweep == 0)
            sweep = 2 * M_PI;
        const double sagitta = std::max(k_densify_sagitta, r * 1e-6);
        const double step = r > sagitta ? 2 * std::acos(1 - sagitta / r) : M_PI;
        const int n = int(std::ceil(sweep / step));
        for (int k = 1; k < n; ++k) {
            const double t = a0 + (ccw ? 1 : -1) * sweep * k / n;
            pts.push_back(dPOINT(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
    }
    return pts;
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
