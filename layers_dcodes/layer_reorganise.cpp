/*
 * Plans renumberings of layers as maps and applies them, and retypes layers from their names. A
 * map holds the new number at the index of the old one, with 0 for a layer that has no new place.
 * The map functions change no layer; compact_layers and order_layers_by_board_layer pass their map
 * to permute_layers with a set of layers to be emptied.
 */
#include "layers_dcodes/layer_reorganise.h"
#include "layers_dcodes/polarity_layers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_file_names.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"

#include <algorithm>
#include <vector>

std::array<uint8_t, 256> compact_layers_map(int first, int last, int* removed) {
    std::array<uint8_t, 256> map{};
    *removed = 0;
    last = std::min(last, 255);
    int free = first_empty_layer_from(first);
    if (free == 0 || free > last)
        return map;
    int empties = 0;
    bool moves = false;
    // With 1, 2 and 5 loaded and last 5, free starts at 3: layers 3 and 4 are counted as empty and
    // 5 maps to 3, so *removed becomes 2. Layers 1 and 2 keep 0 in the map.
    for (int l = free; l <= last; ++l) {
        if (!layer_has_data(l)) {
            ++empties;
            continue;
        }
        map[static_cast<size_t>(l)] = static_cast<uint8_t>(free++);
        moves = true;
    }
    // Empty layers above the last loaded one are no gap: nothing moves, nothing is removed.
    if (!moves)
        return {};
    *removed = empties;
    return map;
}

int compact_layers(int first, int last) {
    int removed = 0;
    const std::array<uint8_t, 256> map = compact_layers_map(first, last, &removed);
    // Stops before permute_layers when the plan is empty.
    if (removed == 0)
        return 0;
    LAYER_CHOOSER_BASE emptied;
    for (int l = std::max(first, 1); l <= std::min(last, 255); ++l)
        if (!layer_has_data(l))
            emptied.set(l, true);
    permute_layers(map, emptied);
    return removed;
}

int compact_job_layers() {
    const int removed = compact_layers(1, highest_layer_in_use());
    // The number reported is that of the empty layers closed up, not of the layers that moved
    // down.
    report_operation_count(removed, "layer", "compacted");
    return removed;
}

std::array<uint8_t, 256> board_layer_order_map() {
    std::array<uint8_t, 256> map{};
    const int high = highest_layer_in_use();
    // Marks the board layer numbers that have data. An empty layer still gets a place if another
    // layer of its number is loaded.
    std::array<bool, 256> used{};
    for (int l = 1; l <= high; ++l)
        if (layer_has_data(l))
            used[LAYER_DESCRIPTORS[l].bnum] = true;
    int place = 1;
    // With loaded layers 1, 2 and 3 on board layers 2, 0 and 1, the places are 3 to 1, 1 to 2 and
    // 2 to 3. Each layer has one board number, so place cannot pass the highest layer.
    const auto place_board_layer = [&](int b) {
        if (!used[static_cast<size_t>(b)])
            return;
        for (int l = 1; l <= high; ++l)
            if (LAYER_DESCRIPTORS[l].bnum == b)
                map[static_cast<size_t>(l)] = static_cast<uint8_t>(place++);
    };
    for (int b = 1; b <= 255; ++b)
        place_board_layer(b);
    place_board_layer(0);
    return map;
}

int order_layers_by_board_layer() {
    std::array<uint8_t, 256> map = board_layer_order_map();
    // Layers without a place are empty: they are reset when their place is taken or left.
    LAYER_CHOOSER_BASE dropped;
    const int high = highest_layer_in_use();
    for (int l = 1; l <= high; ++l)
        if (map[static_cast<size_t>(l)] == 0)
            dropped.set(l, true);
    const int moved = permute_layers(map, dropped);
    if (moved == 0)
        show_info("Layers are already ordered");
    else
        show_info("%s", count_found_text(moved, "layer", "transferred").GetString());
    return moved;
}

int guess_layer_types_from_names() {
    int changed = 0;
    for (int l = 1; l <= 255; ++l) {
        const LYDESC& d = LAYER_DESCRIPTORS[l];
        if (d.name.IsEmpty())
            continue;
        const int type = layer_type_from_file_name(d.name.GetString());
        // A name that suggests no type leaves the layer's type as it is.
        if (type == k_lt_invalid || type == d.type)
            continue;
        if (change_layer_type(l, type)) {
            refresh_layer_row(l);
            ++changed;
        }
    }
    show_info("%s", count_found_text(changed, "layer type", "changed").GetString());
    return changed;
}
