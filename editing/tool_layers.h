#pragma once
// The layers the shared operation pages return: the destination layer of the last layer page
// with a destination list (0: "Same", each result on the layer of its source) and the padmaster
// layer of the last padmaster page. Zero at start, kept until the program ends; not settings.
// Transfer and Replicate of the selection keep their last destination in the same
// g_destination_layer (declared for them in app/selection_edit_commands.h). User-interface thread
// only.

#include "view/plated_hole_sum.h" // g_padmaster_layer, kept with the padmaster search

#include <cstdint>

extern int32_t g_destination_layer;

// The padmaster layer a padmaster page proposes: the first active layer with data typed as a pad
// or drill layer, else as a soldermask layer, else the current layer when it is active, else the
// first active layer with data; `current` when there is none.
int32_t proposed_padmaster_layer(int32_t current);
