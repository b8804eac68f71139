/*
 * Collects the layers that pass into a map sorted by board layer, then turns its entries into
 * rows.
 */
#include "app/board_layer_rows.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"

#include <map>

std::vector<BOARD_LAYER_ROW> board_layer_rows(const std::function<bool(int layer)>& filter) {
    std::map<int, int> lowest_layer;
    for (int layer = 1; layer <= 255; ++layer) {
        if (filter ? !filter(layer) : !is_layer_active_with_data(layer))
            continue;
        const int bnum = layer_desc(layer).bnum;
        // emplace keeps the first entry and layers come in ascending order: if 3 and 7 both have
        // bnum 2, the row shows 3.
        if (bnum > 0)
            lowest_layer.emplace(bnum, layer);
    }
    std::vector<BOARD_LAYER_ROW> rows;
    for (const auto& [bnum, layer] : lowest_layer) {
        const LYDESC& desc = layer_desc(layer);
        rows.push_back(BOARD_LAYER_ROW{bnum, layer, layer_type_abbrev(desc.type), desc.name});
    }
    return rows;
}
