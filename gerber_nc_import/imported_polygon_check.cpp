#include "gerber_nc_import/imported_polygon_check.h"

#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "polyops/self_crossing_split.h"
#include "polyops/set_operations.h"
#include "view/markers.h"

#include <algorithm>

bool CheckImportedPolygons(lPOLYGROUP_CHAIN& chain, int layer) {
    if (!g_import_options.correct_self_intersections)
        return false;
    lPOINT where;
    bool crossing = false;
    for (const lPOLYGROUP* g = chain.head; g && !crossing; g = g->next)
        crossing = first_self_crossing(*g, where);
    if (!crossing)
        return false;
    GX_MARKER marker;
    marker.kind = 1;
    marker.layer = std::clamp(layer, 0, 255);
    marker.box[0] = marker.box[2] = where.x;
    marker.box[1] = marker.box[3] = where.y;
    marker.outline = chain;
    add_marker(g_marker_list, std::move(marker));
    make_chain_well_formed(chain, g_import_options.well_forming_method == 1);
    return true;
}

void make_chain_well_formed(lPOLYGROUP_CHAIN& chain, bool non_zero) {
    // Each crossing group is filled by the rule asked for: the non-zero rule (inside where the
    // rings wind round a point at all, so a loop wound twice stays filled) or the even-odd rule
    // (the rings taken apart at their crossings and regrouped by containment).
    lPOLYGROUP_CHAIN repaired;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        lPOINT unused;
        lPOLYGROUP_CHAIN pieces;
        if (!first_self_crossing(*g, unused)) {
            pieces.push_back(new lPOLYGROUP(*g));
        } else if (non_zero) {
            lPOLYGROUP alone(*g);
            alone.next = nullptr;
            clean_group_outline(alone, pieces);
        } else {
            pieces = clean_up_group(*g);
        }
        while (lPOLYGROUP* piece = pieces.pop_front())
            repaired.push_back(piece);
    }
    chain = std::move(repaired);
}
