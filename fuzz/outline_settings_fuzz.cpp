// libFuzzer target of the outline settings text (automation OutlinesSettings): the input is read
// as a settings text over a fixed start. A text that is refused must leave the settings as they
// were and name the item it stopped at; one that reads must give lengths within the database's
// range (the margins doubled), and the text the settings are written back as must read again
// into the very same settings. Nothing may crash or hang.

#include "editing/outline_generation.h"
#include "foundation/geometry_types.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool same(const OUTLINE_PARAMS& a, const OUTLINE_PARAMS& b) {
    return a.flags == b.flags && a.min_size == b.min_size && a.x_margin2 == b.x_margin2 &&
           a.y_margin2 == b.y_margin2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string text(reinterpret_cast<const char*>(data), size);
    OUTLINE_PARAMS start;
    start.flags = k_outline_traces_also;
    start.min_size = 1234;
    start.x_margin2 = -2000;
    start.y_margin2 = 4000;
    OUTLINE_PARAMS p = start;
    CString item;
    if (!parse_outline_settings(text, p, &item)) {
        if (!same(p, start) || item.IsEmpty())
            std::abort();
        return 0;
    }
    if (p.min_size < 0 || p.min_size > MAX_VALID_COORD || std::abs(p.x_margin2) > MAX_VALID_COORD ||
        std::abs(p.y_margin2) > MAX_VALID_COORD || (p.x_margin2 & 1) || (p.y_margin2 & 1))
        std::abort();
    const CString written = outline_settings_text(p);
    OUTLINE_PARAMS again;
    if (!parse_outline_settings(written.GetString(), again, nullptr) || !same(again, p))
        std::abort();
    return 0;
}
