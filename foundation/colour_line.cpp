/*
 * Scans one colour line and packs it: components 0x10, 0x20, 0x30 give rgb 0x302010; a refused
 * line gives defaults.
 */
#include "foundation/colour_line.h"

#include <cstdio>

COLOUR_LINE parse_colour_line(const char* text) {
    int index = -1;
    unsigned r = 0, g = 0, b = 0;
    if (!text || std::sscanf(text, "%2d: 0x%2X 0x%2X 0x%2X", &index, &r, &g, &b) != 4)
        return {};
    if (index < 0 || index > 15 || r > 255 || g > 255 || b > 255)
        return {};
    return {index, r + g * 256u + b * 65536u};
}
