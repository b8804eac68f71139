#include "export/cut_polygons.h"

#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/cut_holes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace {
bool passes_a_point_twice(const lPOLY& ring) {
    std::unordered_set<uint64_t> seen;
    for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
        const lPOINT p = ring.vertex_point(i);
        if (!seen.insert((uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y)).second)
            return true;
    }
    return false;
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
