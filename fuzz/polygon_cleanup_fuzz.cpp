// libFuzzer target of the polygon clean-up and repair: every input becomes a vertex array
// (through set_coords_checked, so malformed arrays are refused as they are for files), which is
// cleaned, repaired and split at its touching vertices. Every result must again be a well-formed
// vertex array. The first byte picks the clean-up mode and size and the repair's protection.

#include "foundation/exceptions.h"
#include "fuzz/poly_checks.h"
#include "geometry/lPOLY.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    std::vector<int32_t> words((size - 1) / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        int32_t w;
        std::memcpy(&w, data + 1 + 4 * i, 4);
        // Board-scale coordinates (up to 1e8); the arc marker stays what it is.
        if (w != ARC_MARKER)
            w %= 100000001;
        words[i] = w;
    }
    lPOLY poly;
    try {
        poly.set_coords_checked(words.data(), int32_t(words.size()), "fuzz input");
    } catch (const KRV_EXCEPTION&) {
        return 0;
    }
    lPOLY cleaned = poly;
    cleaned.clean(options & 3, (options & 4) ? 3 : 10);
    check_well_formed(cleaned);
    lPOLY repaired = poly;
    repaired.repair((options & 8) != 0);
    check_well_formed(repaired);
    if (options & 16)
        poly.set_orientation_flag(true);
    for (const lPOLY& loop : poly.split_at_touching_vertices())
        check_well_formed(loop);
    return 0;
}
