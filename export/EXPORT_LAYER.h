#pragma once
// What the Gerber export needs to know of one layer of the job: its number in the element
// tables, its name, its type code, its board-layer number, its negative state, for via layers
// the span of board layers it connects, and for drill layers whether their holes are plated.
// The export command fills these from the layer descriptors and the tool table.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

// What a drill layer's tools say of plating.
enum class HOLE_PLATING : uint8_t { unknown, plated, nonplated, mixed };

struct EXPORT_LAYER {
    int layer = 0;
    CString name;
    int type = 33;       // a layer type code (database/layer_types.h); OTH
    int board_layer = 0; // the descriptor's board-layer number; 0 or 255: none
    bool negative = false;
    int via_first = 0, via_last = 0; // board layers of a via layer's span
    HOLE_PLATING plating = HOLE_PLATING::unknown;
};

// The layer numbers of a list of layers, in its order.
inline std::vector<int> layer_numbers(const std::vector<EXPORT_LAYER>& layers) {
    std::vector<int> out;
    for (const EXPORT_LAYER& l : layers)
        out.push_back(l.layer);
    return out;
}
