// libFuzzer target of the marker geometry: the input is a field list (the text of a marker file
// line or an automation call) and, in its first byte, a choice of scale. A marker is built from
// it; its box, location and raw location are asked for, and a small outline is swollen onto
// it. A list that cannot make a marker must be refused with a KRV_EXCEPTION; nothing else may
// fail, and no conversion may overflow (the sanitizers halt on that).

#include "foundation/ITEM_LIST.h"
#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "view/marker_geometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    if (size == 0)
        return 0;
    const double scales[] = {1.0,
                             2.0,
                             0.001,
                             1e-300,
                             0.0,
                             -1.0,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    const double scale = scales[data[0] % 8];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ITEM_LIST fields(", ");
    fields.text = CString(text.c_str());
    try {
        GX_MARKER marker(fields, scale);
        const lRECT box = marker.int_box();
        const lPOINT at = marker.location();
        const lPOINT raw = marker.raw_location();
        if (marker.kind != 0 && marker.kind != 1 && marker.kind != 2)
            std::abort();
        // The location lies within the box's extent (saturated values included).
        const int64_t lo = std::min<int64_t>(box.xmin, box.xmax);
        const int64_t hi = std::max<int64_t>(box.xmin, box.xmax);
        if (at.x < lo || at.x > hi)
            std::abort();
        (void)raw;
        if (data[0] & 8) {
            lPOLYGROUP_CHAIN chain;
            chain.assign_polygon(lPOLY(lRECT{0, 0, 1000, 500}));
            marker.set_outlines(chain, 1, int(data[0] >> 4) * 10 - 40);
            for (const lPOLYGROUP* g = marker.outline.head; g; g = g->next)
                if (!g->polygons)
                    std::abort();
        }
    } catch (const KRV_EXCEPTION&) {
        // Refused with a message: a missing field, a bad layer or scale.
    }
    return 0;
}
