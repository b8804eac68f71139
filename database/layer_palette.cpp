/*
 * Holds the live colour table of the process, restores it, and answers lookups in both directions.
 * A layer leads through its descriptor's colour index to an RGB word, and an arbitrary RGB word
 * leads back to the closest index. Both lookups read the live table, so their answers change when
 * the entries are replaced.
 */
#include "database/layer_palette.h"

#include "database/LYDESC.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

const uint32_t k_built_in_palette[16] = {
    rgb(0, 0, 0),       rgb(255, 255, 255), rgb(255, 0, 0),   rgb(0, 255, 0),
    rgb(0, 0, 255),     rgb(255, 255, 0),   rgb(0, 255, 255), rgb(255, 0, 255),
    rgb(128, 128, 128), rgb(128, 0, 0),     rgb(0, 128, 0),   rgb(0, 0, 128),
    rgb(128, 128, 0),   rgb(0, 128, 128),   rgb(128, 0, 128), rgb(192, 192, 192)};

int channel(uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

} // namespace

uint32_t g_layer_palette[16];

void reset_layer_palette() {
    std::memcpy(g_layer_palette, k_built_in_palette, sizeof g_layer_palette);
}

namespace {
// The palette holds the built-in colours from the start of the process.
const bool g_palette_initialised = (reset_layer_palette(), true);
} // namespace

uint32_t layer_color(int layer) {
    const int index = layer_desc(layer).colour;
    return g_layer_palette[index >= 0 && index <= 15 ? index : 0];
}

int nearest_palette_index(uint32_t colour) {
    int best = 1;
    int best_distance = -1;
    // Entry 0 is left out, so a layer is never matched to the background. With the built-in
    // colours, black gives 9: (128, 0, 0) is at distance 128, and the equal entries 10 and 11 come
    // later.
    for (int i = 1; i <= 15; ++i) {
        const uint32_t p = g_layer_palette[i];
        const int d = std::abs(channel(p, 0) - channel(colour, 0)) +
                      std::abs(channel(p, 8) - channel(colour, 8)) +
                      std::abs(channel(p, 16) - channel(colour, 16));
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}
