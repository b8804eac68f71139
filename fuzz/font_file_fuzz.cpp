// libFuzzer target of the stroke-font reader: every input is parsed as a font file. A refused
// file must say why; an accepted one must have strokes within the ranges its form can hold, and
// writing it in the wide form (when its values fit) and reading that back must give the same
// font, byte for byte on a second write. Nothing may read outside the input.

#include "database/font_file.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    // A copy of exactly the input's size, so that AddressSanitizer sees any read past its end.
    const std::vector<uint8_t> bytes(data, data + size);
    FONT_DATA font;
    if (!parse_font_data(bytes.data(), bytes.size(), font).IsEmpty())
        return 0;
    // Compact coordinates are scaled by 32767 / 127, so they reach a little past the wide form's
    // range: 255 becomes 65792 and -128 becomes -33025.
    for (const FONT_GLYPH& g : font.glyphs)
        for (const FONT_STROKE& s : g.strokes)
            if (s.x1 < 0 || s.x1 > 65792 || s.x2 < 0 || s.x2 > 65792 || s.y1 < -33025 ||
                s.y1 > 32767 || s.y2 < -33025 || s.y2 > 32767)
                std::abort();
    std::vector<uint8_t> wide;
    try {
        wide = font_data_bytes(font);
    } catch (...) {
        // A full input whose strokes fill its 64 KB cannot gain the wider header: refused.
        return 0;
    }
    FONT_DATA again;
    if (!parse_font_data(wide.data(), wide.size(), again).IsEmpty() ||
        again.glyphs != font.glyphs || again.cell_width != font.cell_width ||
        again.cell_height != font.cell_height || font_data_bytes(again) != wide)
        std::abort();
    return 0;
}
