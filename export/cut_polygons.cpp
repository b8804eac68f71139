#include "export/cut_polygons.h"

#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/cut_holes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Called for every hole-free outline of every export, so it keeps one buffer for the run of
// the process (user-interface thread only) instead of allocating per outline.
bool passes_a_point_twice(const lPOLY& ring) {
    static std::vector<uint64_t> keys;
    keys.clear();
    for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
        const lPOINT p = ring.vertex_point(i);
        keys.push_back((uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y));
    }
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}
} // namespace

void for_each_cut_polygon(const lPOLYGROUP& group, const std::function<void(const lPOLY&)>& fn,
                          int32_t tolerance) {
    if (!group.outline())
        return;
    // An outline without holes goes out as it is, unless it passes a point twice: a hole
    // joined to it there, which is cut open like the others.
    if (!group.holes() && !passes_a_point_twice(*group.outline())) {
        if (group.outline()->count >= 3 && !group.outline()->is_degenerate())
            fn(*group.outline());
        return;
    }
    if (tolerance <= 0)
        tolerance = std::max<int32_t>(1, int32_t(std::lround(0.01 * g_user_unit_factor)));
    lPOLYGROUP_CHAIN pieces;
    pieces.assign_group(group);
    cut_holes(pieces, tolerance);
    for (const lPOLYGROUP* g = pieces.head; g; g = g->next)
        for (const lPOLY* piece = g->outline(); piece; piece = piece->next)
            if (piece->count >= 3 && !piece->is_degenerate())
                fn(*piece);
}
