#pragma once
// The copper area (an index into the groups) whose boundary passes within 2 units of the point,
// the nearest when several do; -1 for none. The real-board gap tests find the two areas a
// finding joins with it.

#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <vector>

inline int area_near_point(const std::vector<const lPOLYGROUP*>& groups, const lPOINT& p) {
    int best = -1;
    uint32_t best_d = 3;
    for (size_t i = 0; i < groups.size(); ++i) {
        const lRECT& b = groups[i]->outline()->box;
        if (p.x < int64_t(b.xmin) - 3 || p.x > int64_t(b.xmax) + 3 || p.y < int64_t(b.ymin) - 3 ||
            p.y > int64_t(b.ymax) + 3)
            continue;
        for (const lPOLY* poly = groups[i]->polygons; poly; poly = poly->next) {
            int32_t k = 0;
            for (int32_t n = 0; n < poly->count; ++n, k = poly->next_vertex_index(k)) {
                const uint32_t d = distance_to_edge(p, poly->get_edge(k));
                if (d < best_d) {
                    best_d = d;
                    best = int(i);
                }
            }
        }
    }
    return best;
}
