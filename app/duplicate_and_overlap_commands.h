#pragma once
// Select > Special > Duplicate Elements (33474) and View > Info > Elements Overlapping Crosshair
// (33355). Duplicate Elements replaces the selection with the elements that have an equal element
// (same kind, equal aperture, same geometry; polygons and routing paths by their outlines, on the
// same sublayer) on the same layer of the operation layers, one of every set of equal elements
// staying unselected. Both are enabled while the job holds elements.
// User-interface thread only.

#include "app/CommandRouter.h"
#include "database/LAYER_CHOOSER_BASE.h"

inline constexpr unsigned k_cmd_select_duplicates = 33474;
inline constexpr unsigned k_cmd_elements_at_crosshair = 33355;

// Deselects everything, then selects the duplicates layer by layer over the set; the number
// selected (shown in the status line).
int select_duplicate_elements(const LAYER_CHOOSER_BASE& layers);

void register_duplicate_and_overlap_commands(CommandRouter& router);
