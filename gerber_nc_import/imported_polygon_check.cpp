#include "gerber_nc_import/imported_polygon_check.h"

#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "polyops/self_crossing_split.h"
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
    // The repair takes the rings apart at their crossings and regroups the pieces under the
    // even-odd rule, which for rings without nested loops (a bow-tie) is also their non-zero
    // area. The non-zero repair of rings that wind twice is not built: say so.
    if (g_import_options.well_forming_method == 1)
        show_status("Self-intersecting polygon at (%s) repaired by the even-odd rule: the "
                    "non-zero fill repair is not built in this program yet",
                    point_to_text(where.x, where.y, " ", true).GetString());
    lPOLYGROUP_CHAIN repaired;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        lPOINT unused;
        lPOLYGROUP_CHAIN pieces;
        if (first_self_crossing(*g, unused))
            pieces = clean_up_group(*g);
        else
            pieces.push_back(new lPOLYGROUP(*g));
        while (lPOLYGROUP* piece = pieces.pop_front())
            repaired.push_back(piece);
    }
    chain = std::move(repaired);
    return true;
}
