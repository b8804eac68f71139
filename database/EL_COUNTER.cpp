/*
 * Keeps the use counts of apertures, tools, shapes and layers in step with the elements. Binding
 * to a group selects its counters and copy weight, and later adds go to those counters until the
 * next bind. Whole groups and lists are counted by recursing through blocks down to the leaf
 * groups.
 */
#include "database/EL_COUNTER.h"

#include "database/REGION.h"
#include "database/aperture_services.h"

#include <algorithm>
#include <cstdint>

ELEMENT_COUNTS g_layer_element_counts[256];
int32_t g_shape_use_count = 0;
EL_COUNTER g_el_counter;

void EL_COUNTER::bind(REGION* region) {
    group = region;
    if (!region || region->is_block())
        return;
    switch (region->kind) {
    case KIND_PAD:
    case KIND_TRACE:
    case KIND_ARC:
    case KIND_PATH:
        main = use_counter(region->kind, region->slot);
        break;
    case KIND_POLYGON:
    case KIND_COMPONENT:
        main = &g_shape_use_count;
        break;
    default:
        main = nullptr;
        break;
    }
    // A layer number outside 0 to 255 leaves this pointer null, and add then skips the layer
    // count.
    int l = region->layer();
    layer = region->kind <= KIND_COMPONENT && l >= 0 && l < 256
                ? &g_layer_element_counts[l].n[region->kind]
                : nullptr;
    // Climbing the enclosing blocks gives the same weight as the active step-and-repeat path
    // would, also for callers that did not push the path.
    weight = region->copy_weight();
}

void update_region_use_counts(REGION* region, bool subtract) {
    if (region->is_leaf()) {
        g_el_counter.bind(region);
        // add multiplies by the weight: 10 items inside a 3 by 2 block count as 60.
        int n = region->item_count();
        g_el_counter.add(subtract ? -n : n);
    } else {
        update_list_use_counts(region->block_holder(), subtract);
    }
}

void update_list_use_counts(LIST_HOLDER* holder, bool subtract) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next)
        update_region_use_counts(r, subtract);
}

void zero_layer_element_counts() {
    for (ELEMENT_COUNTS& c : g_layer_element_counts)
        c.clear();
}
