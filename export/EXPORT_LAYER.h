#pragma once
// What the Gerber export needs to know of one layer of the job: its number in the element
// tables, its name, its type code, its negative state and, for via layers, the span of board
// layers it connects. The export command fills these from the layer descriptors.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

struct EXPORT_LAYER {
    int layer = 0;
    CString name;
    int type = 33; // a layer type code (database/layer_types.h); OTH
    bool negative = false;
    int via_first = 0, via_last = 0; // board layers of a via layer's span
};

// The layer numbers of a list of layers, in its order.
inline std::vector<int> layer_numbers(const std::vector<EXPORT_LAYER>& layers) {
    std::vector<int> out;
    for (const EXPORT_LAYER& l : layers)
        out.push_back(l.layer);
    return out;
}
