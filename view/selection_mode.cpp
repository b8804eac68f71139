/*
 * Turns the mode's sign into the element table to search and the scope into a layer test. Mode 0
 * deselects before the caller searches, so elements selected until then can be found again in
 * table 0.
 */
#include "view/selection_mode.h"

#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "view/selection_state.h"

int selection_mode_prepare(int mode) {
    if (mode < 0)
        return 1;
    if (mode == 0)
        select_all(false);
    return 0;
}

CString selected_count_text() {
    return selection_change_text(0, count_selected_elements(), false, false);
}

bool layer_is_active(int layer) {
    // The range test comes first, so no number outside 0 to 255 indexes the descriptors.
    return layer >= 0 && layer <= 255 && LAYER_DESCRIPTORS[layer].is_visible();
}

bool layer_is_negative_or_scratch(int layer) {
    return layer >= 0 && layer <= 255 &&
           (LAYER_DESCRIPTORS[layer].state & (LAYER_NEGATIVE | LAYER_SCRATCH)) != 0;
}

namespace {
bool current_and_active(int layer) {
    return layer == g_selection_state.layer && layer_is_active(layer);
}
} // namespace

// The scope is fixed when the predicate is chosen, but the current layer is read at each test.
LAYER_CHOOSER_BASE::PREDICATE layer_scope_predicate(bool all_layers) {
    return all_layers ? layer_is_active : current_and_active;
}
