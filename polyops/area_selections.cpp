/*
 * Selects elements by a test on their geometry, either an area below a limit or a polygon that
 * crosses itself. Both commands hand their test to select_filtered, which joins it to the layer,
 * visibility and filter conditions and returns the engine's result.
 */
#include "polyops/area_selections.h"

#include "database/DBP.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "view/ELEMENT_VALUE.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include <functional>

namespace {

int select_filtered(const std::function<bool(const DBP&)>& accepts) {
    const LAYER_CHOOSER_BASE layers = operation_layer_set();
    return select_by_predicates(
        0,
        [&](const REGION* r) {
            return layers.contains(r->layer()) && r->is_visible() &&
                   region_passes_dcode_filter(g_selection_state, r->kind, r->slot);
        },
        [&](const DBP& e) {
            // The command's own test runs first, so g_element_value, which the filter below reads,
            // is overwritten only for elements that pass it.
            if (!accepts(e))
                return false;
            g_element_value.load_item(e.region->kind, e.item);
            return element_passes_select_filter(g_element_value);
        });
}

} // namespace

bool polygon_is_invalid(const lPOLYGROUP& group) {
    return group.polygons && group.has_crossings(false);
}

int select_small_area(double area) {
    // The outline cache holds one custom aperture at a time; it is not kept past the command.
    const int n = select_filtered([area](const DBP& e) {
        // An element without area counts as area 0, as current_element_area measures it.
        const std::unique_ptr<lPOLYGROUP_CHAIN> area_of = outline(e);
        // The comparison is strict: an element exactly at the limit stays out, and a limit of 0
        // takes no element of area 0.
        return (area_of ? area_of->area() : 0.0) < area;
    });
    free_cached_outline();
    return n;
}

int select_invalid_polygons() {
    return select_filtered([](const DBP& e) {
        // The kind test must stay first, because the cast holds only for polygon elements.
        return e.kind() == KIND_POLYGON &&
               polygon_is_invalid(static_cast<POLY_ITEM*>(e.item)->group);
    });
}
