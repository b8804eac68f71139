#pragma once
// The points of a ring with its arcs replaced by chords, for the cross-checks against other
// geometry libraries (tests and benchmarks only).

#include "geometry/lPOLY.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The ring's points, closing point not repeated. Each arc becomes chords whose sagitta is at most
// max(sagitta, radius * relative_sagitta); an arc that ends where it starts is a full circle.
inline std::vector<dPOINT> densified_ring(const lPOLY& p, double sagitta,
                                          double relative_sagitta = 0) {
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
        const double s = std::max(sagitta, r * relative_sagitta);
        const double step = r > s ? 2 * std::acos(1 - s / r) : M_PI;
        const int n = int(std::ceil(sweep / step));
        for (int k = 1; k < n; ++k) {
            const double t = a0 + (ccw ? 1 : -1) * sweep * k / n;
            pts.push_back(dPOINT(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
    }
    return pts;
}
