/*
 * Keeps the shared destination layer and proposes a padmaster layer by trying choices in a fixed
 * order.
 */
#include "editing/tool_layers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"

int32_t g_destination_layer = 0;

int32_t proposed_padmaster_layer(int32_t current) {
    if (int l = first_layer_of_types(k_lt_pad, k_lt_dri))
        return l;
    if (int l = first_layer_of_types(k_lt_msu, k_lt_msl))
        return l;
    // The range test comes first, so a current layer of 0 is never looked up.
    if (current >= 1 && current < 256 && is_layer_active_with_data(current))
        return current;
    for (int l = 1; l < 256; ++l)
        if (is_layer_active_with_data(l))
            return l;
    return current;
}
