/*
 * Converts the stored resolution byte to a menu index and back, and to and from the MDA addressing
 * word, with the index as the common form between them.
 */
#include "database/plotter_resolution.h"

#include <cctype>

namespace {
constexpr int k_index_2000_dpi = 2;
constexpr int k_index_4000_dpi = 3;
constexpr int k_index_8000_dpi = 4;
} // namespace

int plotter_resolution_index_of(uint8_t stored) {
    // The characters begin at 49, so they cannot be mistaken for a bare index: '5' and the bare 4
    // both give 4.
    if (stored >= '1' && stored <= '9')
        return stored - '1';
    // The bare index an MDA file's addressing once stored.
    if (stored >= 1 && stored <= 8)
        return stored;
    return 0;
}

uint8_t plotter_resolution_byte(int index) {
    return index >= 0 && index <= 8 ? uint8_t('1' + index) : uint8_t('1');
}

const char* mda_addressing_word(uint8_t stored) {
    switch (plotter_resolution_index_of(stored)) {
    case 0:
        return nullptr;
    case k_index_8000_dpi:
        return "EIGHTH";
    case k_index_4000_dpi:
        return "QUARTER";
    // Several resolutions share this word, so 2500 dpi is written as HALF and reads back as 2000
    // dpi.
    default:
        return "HALF";
    }
}

uint8_t plotter_resolution_from_mda(char first) {
    switch (std::toupper(static_cast<unsigned char>(first))) {
    case 'E':
        return plotter_resolution_byte(k_index_8000_dpi);
    case 'Q':
        return plotter_resolution_byte(k_index_4000_dpi);
    case 'H':
        return plotter_resolution_byte(k_index_2000_dpi);
    default:
        return 0;
    }
}
