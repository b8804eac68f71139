#pragma once
// One line of the colours file: "%02d: 0x%02X  0x%02X  0x%02X" (index, red, green, blue).

#include <cstdint>

struct COLOUR_LINE {
    int index = -1;
    uint32_t rgb = 0; // red + green * 256 + blue * 65536
};

// An index of 0..15 and components of 0..255, or {-1, 0}. A negative index is refused: it would
// address a slot before the palette.
COLOUR_LINE parse_colour_line(const char* text);
