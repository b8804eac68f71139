#pragma once
// The undo payloads of the layer-stack changes: layers combined (kind 7, the set that was
// combined), separated (kind 8, the ranges the separation made, as their first and last layers)
// and made positive (kind 10, the set converted). The commands also record every layer they
// change as element images, so Undo gives back exactly the parts there were; a step holds one
// payload, so these payloads carry, after their sets, the image of every layer descriptor as it
// was before (names, states, board layers, types), which Undo writes back. Undo then reports
// "%s re-separated", "%s re-combined" and "%s restored to negative". User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

// Records the payload in the open step (nothing when no step records).
void undo_record_layer_change(int type, const LAYER_CHOOSER_BASE& first,
                              const LAYER_CHOOSER_BASE* second = nullptr);
