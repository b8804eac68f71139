#pragma once
// Shared by the polygon fuzz targets: the next vertex array of the input as the outline of a
// group. One length byte (words), then that many 32-bit words, reduced to board-scale
// coordinates (up to 1e8; the arc marker stays what it is) and read through set_coords_checked,
// so that malformed arrays are refused as they are for files (null then).

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

inline std::unique_ptr<lPOLYGROUP> read_group(const uint8_t*& data, size_t& size) {
    if (size < 1)
        return nullptr;
    const size_t n = std::min<size_t>(data[0], (size - 1) / 4);
    std::vector<int32_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        int32_t w;
        std::memcpy(&w, data + 1 + 4 * i, 4);
        // Board-scale coordinates (up to 1e8); the arc marker stays what it is.
        if (w != ARC_MARKER)
            w %= 100000001;
        words[i] = w;
    }
    data += 1 + 4 * n;
    size -= 1 + 4 * n;
    lPOLY poly;
    try {
        poly.set_coords_checked(words.data(), int32_t(words.size()), "fuzz input");
    } catch (const KRV_EXCEPTION&) {
        return nullptr;
    }
    return std::make_unique<lPOLYGROUP>(poly);
}
