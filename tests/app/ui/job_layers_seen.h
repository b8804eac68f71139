#pragma once
// The job's layers as the window tests compare them before and after a save and reopen: each
// layer with data, its name, its element counts per kind, its colour and whether it is shown.
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_palette.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

struct LayerSeen {
    std::string name;
    std::string counts;
    uint32_t colour = 0;
    bool visible = false;
    bool operator==(const LayerSeen&) const = default;
};

inline void PrintTo(const LayerSeen& l, std::ostream* out) {
    *out << l.name << " [" << l.counts << "] " << l.colour << (l.visible ? " shown" : " hidden");
}

inline std::map<int, LayerSeen> job_layers() {
    std::map<int, LayerSeen> layers;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layer_has_data(layer))
            continue;
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        std::string counts;
        for (int k = 0; k < 6; ++k)
            counts += std::to_string(c.n[k]) + " ";
        layers[layer] = {layer_desc(layer).name.str(), counts, layer_color(layer),
                         LAYER_DESCRIPTORS[layer].is_visible()};
    }
    return layers;
}
