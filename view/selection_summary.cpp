/*
 * Folds the selected elements into one record in a single walk: the callback receives the groups
 * one by one, counts and measures their items, and narrows the shared g_element_value to what the
 * items agree on. The summary and that global are filled together, so a new call overwrites the
 * common value of the one before.
 */
#include "view/selection_summary.h"

#include "database/ELEMENT_VALUE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/element_walks.h"

namespace {

// The later element's differing parts blanked in the common value.
void merge_into_common(const ELEMENT_VALUE& v) {
    ELEMENT_VALUE& common = g_element_value;
    if (common.slot != v.slot)
        common.slot = NO_SLOT;
    if (common.layer != v.layer)
        common.layer = 0;
    // The nets are compared without their low six bits: 130 and 135 both shift to 2 and agree,
    // while 200 shifts to 3 and sets the marker.
    if (common.attribute != k_summary_several_nets && (common.attribute >> 6) != (v.attribute >> 6))
        common.attribute = k_summary_several_nets;
}

} // namespace

bool selection_summary_visit(REGION* region, void* context) {
    if (!region || !region->is_leaf())
        return true;
    SELECTION_SUMMARY& summary = *static_cast<SELECTION_SUMMARY*>(context);
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        const DBP element{region, item};
        ++summary.counts.n[region->kind];
        if (region->kind == KIND_PATH)
            summary.path_length += static_cast<PATH_ITEM*>(item)->path.length();
        ELEMENT_VALUE later;
        const ELEMENT_VALUE* v = &later;
        if (summary.first.empty()) {
            summary.first = element;
            g_element_value.load(element);
            // The first element is measured from the common value just loaded, which is still
            // unblanked here.
            v = &g_element_value;
        } else {
            later.load(element);
            merge_into_common(later);
        }
        if (region->kind == KIND_TRACE || region->kind == KIND_ARC)
            summary.trace_length += v->length();
    }
    return true;
}

SELECTION_SUMMARY summarize_selection() {
    SELECTION_SUMMARY summary;
    g_element_value.reset();
    walk_selected_layers(selection_summary_visit, &summary);
    return summary;
}
