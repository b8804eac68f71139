#pragma once
// Polygons for tests, written as their vertex-array words.

#include "geometry/lPOLY.h"

#include <cstdint>
#include <vector>

// A polygon holding the words (validated, recounted); open marks it a polyline.
inline lPOLY poly_from_words(const std::vector<int32_t>& words, bool open = false) {
    lPOLY p;
    p.set_coords_checked(words.data(), int32_t(words.size()), "test");
    if (open)
        p.flags |= POLY_OPEN;
    return p;
}
