/*
 * Owns a report's polygon groups and, on request, puts copies of them into the element store layer
 * by layer, then marks the view dirty.
 */
#include "database/debug_group_drawing.h"

#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "geometry/lPOLYGROUP.h"

POLY_GROUP_DRAWING::POLY_GROUP_DRAWING(std::vector<lPOLYGROUP*> groups)
    : groups_(std::move(groups)) {}

POLY_GROUP_DRAWING::~POLY_GROUP_DRAWING() {
    for (lPOLYGROUP* g : groups_)
        delete g;
}

void POLY_GROUP_DRAWING::draw(int step) const {
    int l = 1;
    for (const lPOLYGROUP* g : groups_) {
        if (l < 1 || l > 255)
            break;
        EL_PLACE{0, l, 0}.add_region(KIND_POLYGON, NO_SLOT);
        // A copy goes in because the destructor still deletes the originals.
        add_polygon_item(new lPOLYGROUP(*g));
        delete_current_region(); // only when the copy was empty
        l += step;
    }
    g_view_dirty = 1;
}
