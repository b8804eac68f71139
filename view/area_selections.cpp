#include "view/area_selections.h"

#include "database/DBP.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "view/selections_by_size.h"

#include <memory>

bool polygon_is_invalid(const lPOLYGROUP& group) {
    return group.polygons && group.has_crossings(false);
}

int select_small_area(double area) {
    // The outline cache holds one custom aperture at a time; it is not kept past the command.
    const int n = select_special_by([area](const DBP& e) {
        // An element without area counts as area 0, as current_element_area measures it.
        const std::unique_ptr<lPOLYGROUP_CHAIN> area_of = outline(e);
        return (area_of ? area_of->area() : 0.0) < area;
    });
    free_cached_outline();
    return n;
}

int select_invalid_polygons() {
    return select_special_by([](const DBP& e) {
        return e.kind() == KIND_POLYGON &&
               polygon_is_invalid(static_cast<POLY_ITEM*>(e.item)->group);
    });
}
