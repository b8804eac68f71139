#include "export/cut_polygons.h"

#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/cut_holes.h"

#include <algorithm>
#include <cmath>

void for_each_cut_polygon(const lPOLYGROUP& group, const std::function<void(const lPOLY&)>& fn,
                          int32_t tolerance) {
    if (!group.outline())
        return;
    if (!group.holes()) {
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
