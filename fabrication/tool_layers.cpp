/*
 * Proposes a padmaster layer among the active layers with data: the lowest of type 1 or 2, then of
 * type 9 or 10, then the current one, then the lowest of any type, else `current` unchanged.
 */
#include "fabrication/tool_layers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"

int32_t g_destination_layer = 0;

int32_t proposed_padmaster_layer(int32_t current) {
    const auto first_typed = [](int low, int high) {
        for (int l = 1; l < 256; ++l)
            if (is_layer_active_with_data(l) && LAYER_DESCRIPTORS[l].type >= low &&
                LAYER_DESCRIPTORS[l].type <= high)
                return l;
        return 0;
    };
    if (int l = first_typed(1, 2))
        return l;
    if (int l = first_typed(9, 10))
        return l;
    if (current >= 1 && current < 256 && is_layer_active_with_data(current))
        return current;
    for (int l = 1; l < 256; ++l)
        if (is_layer_active_with_data(l))
            return l;
    return current;
}
