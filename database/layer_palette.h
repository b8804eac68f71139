#pragma once
// The 16-entry layer palette: RGB words with red in the low byte (0x00BBGGRR). Entry 0 is the
// background; layers use entries 1 to 15 through the colour index of their descriptor. The
// palette is process-wide job state and may be replaced by a job's own colours.

#include <cstdint>

extern uint32_t g_layer_palette[16];

// Puts the built-in colours back.
void reset_layer_palette();
// The palette entry of the layer's colour index (entry 0 for an index outside 0 to 15).
uint32_t layer_color(int layer);
// The entry 1 to 15 with the smallest sum of absolute red, green and blue differences; the
// lowest index among equal sums.
int nearest_palette_index(uint32_t rgb);
