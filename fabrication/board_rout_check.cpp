/*
 * Gathers copies of the closed rout paths on one layer, those nested in blocks included, and tests
 * them one after another. The compensated path is offset back by the tool radius, and the result
 * is compared with the drawn path by subtracting them in both directions. The first path that
 * fails ends the run with an exception, so "OK" is returned only when the whole list has passed.
 */
#include "fabrication/board_rout_check.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/db_lengths.h"
#include "foundation/exceptions.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/routing_path_offset.h"
#include "polysets/GRP_QT.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

void collect_closed(LIST_HOLDER* holder, std::vector<ROUTING_PATH>& out) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_PATH) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const ROUTING_PATH& p = static_cast<PATH_ITEM*>(i)->path;
                if (p.is_closed())
                    out.push_back(p);
            }
        } else if (r->is_block() && r->block_holder()) {
            // A block keeps its regions in a holder of its own, so nested blocks are reached by
            // recursion.
            collect_closed(r->block_holder(), out);
        }
    }
}

// The first piece of a minus b whose outline's area exceeds the tolerance; false when none.
bool difference_point(const lPOLY& a, const lPOLY& b, double tolerance, lPOINT& at) {
    lPOLYGROUP_CHAIN left, right;
    left.assign_polygon(a);
    right.assign_polygon(b);
    // The result is left in the left chain and shows only where a reaches beyond b, so the caller
    // asks twice with the operands swapped.
    subtract_chains(left, right, false);
    for (const lPOLYGROUP* g = left.head; g; g = g->next)
        if (g->polygons && std::fabs(g->polygons->area()) > tolerance) {
            at = g->polygons->interior_point();
            return true;
        }
    return false;
}

} // namespace

CString board_rout_is_ok(int layer, double tolerance) {
    // The negated comparison also turns away a NaN tolerance.
    if (layer < 1 || layer > 255 || !(tolerance >= 0))
        return "Failed";
    std::vector<ROUTING_PATH> paths;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            collect_closed(s, paths);
    if (paths.empty())
        throw KRV_EXCEPTION("No closed routing paths found");
    for (ROUTING_PATH& path : paths) {
        if (!(path.compensation_flags & k_rout_compensated))
            throw KRV_EXCEPTION("Uncompensated path found");
        // Half the diameter rounded up: 25 gives 13, 24 gives 12.
        const int32_t radius = (path.tool_diameter() + 1) / 2;
        const lPOLY& comp = path.compensated_path();
        if (path.compensation() == 0)
            throw KRV_EXCEPTION("Uncompensated path found");
        // The tool's far side on the drawn path's side: the compensated path offset back.
        ROUTING_PATH centre(comp, path.tool, 0, 0);
        const bool right = path.compensation() == 2;
        std::unique_ptr<lPOLY> boundary =
            offset_routing_path(centre, right ? -radius : radius, false);
        lPOINT at;
        if (!boundary || boundary->count < 3) {
            // The tool leaves nothing of the drawn shape.
            if (right != path.path.is_clockwise())
                throw KRV_EXCEPTION("Invalid outside cut");
            // Here the side agrees with the path's direction (right on a clockwise path, left
            // otherwise), so the whole drawn shape counts as the difference and a point inside it
            // is reported.
            at = path.path.interior_point();
        } else if (!difference_point(path.path, *boundary, tolerance, at) &&
                   !difference_point(*boundary, path.path, tolerance, at)) {
            continue;
        }
        throw KRV_EXCEPTION(format_string("Difference found at %s %s",
                                          format_db_length_d(at.x).GetString(),
                                          format_db_length_d(at.y).GetString()));
    }
    return "OK";
}
