/*
 * Sets the Visible flag of the layers in one downward sweep.
 */
#include "view/layer_activation.h"

#include "database/LYDESC.h"

int pick_layers_of_board_layer(int board, bool (*predicate)(int layer), bool keep_unassigned) {
    int lowest = 0;
    for (int layer = 255; layer >= 1; --layer) {
        const int bnum = LAYER_DESCRIPTORS[layer].bnum;
        const bool member = bnum == board && (!predicate || predicate(layer));
        set_layer_flags(layer, member || (keep_unassigned && bnum == 0), LAYER_VISIBLE);
        // Counting down leaves the lowest member here; layers merely kept as unassigned do not
        // count.
        if (member)
            lowest = layer;
    }
    return lowest;
}
