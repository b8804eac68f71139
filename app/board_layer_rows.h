#pragma once
// The rows of the board-layers dialog: one per board layer (the bnum of the layer descriptors)
// of the layers 1 to 255 that pass a filter, ascending, each showing the lowest such layer with
// its type abbreviation and name. User-interface thread only.

#include "platform/CString.h"

#include <functional>
#include <vector>

struct BOARD_LAYER_ROW {
    int board_layer = 0;
    int layer = 0; // the lowest layer of the board layer that passed the filter
    CString type;  // layer_type_abbrev of that layer
    CString name;
};

// An empty filter takes the active (visible) layers with data. Layers without a board layer
// (bnum 0) are left out.
std::vector<BOARD_LAYER_ROW> board_layer_rows(const std::function<bool(int layer)>& filter = {});
