#pragma once
// The small rules the selections share: the selection modes of the scripted and tool selections
// (mode < 0 removes from the selection, 0 starts a new one, > 0 adds to it), the count text of
// the selection, and the layer predicates that build their layer sets. UI thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

// The table a selection in this mode searches: 1 (the selected elements) when removing, else 0;
// a new selection first deselects everything.
int selection_mode_prepare(int mode);
// "<n> elements selected" for every selected element over all layers.
CString selected_count_text();

// The layer is active (its Visible state bit).
bool layer_is_active(int layer);
// The layer is negative or scratch (state bits 1 or 3).
bool layer_is_negative_or_scratch(int layer);
// With the all-layers scope layer_is_active, else the test that the layer is the current one
// and active.
LAYER_CHOOSER_BASE::PREDICATE layer_scope_predicate(bool all_layers);
