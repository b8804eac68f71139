// libFuzzer target of the barcode builder: the first byte picks one of the ten barcode styles,
// the second the angle and mirroring, the rest is the text, taken as it is (bytes that are not
// UTF-8 included). The builder must either refuse with its own error or give polygon groups
// inside the text's box turned about its centre; nothing may crash.

#include "database/barcode_outline.h"
#include "database/text_geometry.h"
#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    if (size < 2 || size > 4096)
        return 0;
    BARCODE_TEXT t;
    t.style = font_name_of(k_first_barcode_font + data[0] % 10);
    t.angle = (data[1] & 0x7f) * 15.0;
    t.mirrored = (data[1] & 0x80) != 0;
    t.text.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    t.height = 100000;
    t.aspect = 2.5;
    t.at = lPOINT{-30000, 40000};
    try {
        const lPOLYGROUP_CHAIN chain = build_barcode_outline(t);
        const lRECT box = barcode_text_box(t);
        // Turned about its centre, the box's half diagonal bounds every vertex.
        const double cx = (box.xmin + double(box.xmax)) / 2, cy = (box.ymin + double(box.ymax)) / 2;
        const double reach = std::hypot(box.width(), box.height()) / 2 + 2;
        const lRECT got = chain.get_bbox();
        if (!chain.is_empty() && (got.xmin < cx - reach || got.xmax > cx + reach ||
                                  got.ymin < cy - reach || got.ymax > cy + reach))
            std::abort();
    } catch (const KRV_EXCEPTION&) {
    }
    return 0;
}
