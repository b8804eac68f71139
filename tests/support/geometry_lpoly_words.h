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

// A closed ring through the points as given (repeated points kept), box and count set.
inline lPOLY ring_of_points(const std::vector<lPOINT>& pts) {
    std::vector<int32_t> words;
    for (const lPOINT& q : pts) {
        words.push_back(q.x);
        words.push_back(q.y);
    }
    return poly_from_words(words);
}

// The counter-clockwise square with lower-left corner (x, y).
inline lPOLY square_ring(int32_t x, int32_t y, int32_t side) {
    return ring_of_points({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}
