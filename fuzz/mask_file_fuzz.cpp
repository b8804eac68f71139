// libFuzzer target of the mask file reader: every input is parsed as a mask file into English
// and metric databases at both resolutions. An accepted file must give ordered, non-degenerate
// rectangles inside the coordinate limits, and writing them and reading the text back must give
// the same rectangles; nothing may crash or hang.

#include "fuzz/fuzz_input.h"
#include "view/mask_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool metric : {false, true})
        for (const int resolution : {100, 1000}) {
            std::vector<LIMITS> areas;
            if (!parse_mask_text(text, metric, resolution, areas))
                continue;
            for (const LIMITS& a : areas)
                if (a.x1 > a.x2 || a.y1 > a.y2 || (a.x1 == a.x2 && a.y1 == a.y2) ||
                    a.x1 < -1000000000 || a.y1 < -1000000000 || a.x2 > 1000000000 ||
                    a.y2 > 1000000000)
                    std::abort();
            std::vector<LIMITS> again;
            if (!parse_mask_text(mask_file_text(areas, metric, resolution), metric, resolution,
                                 again) ||
                again != areas)
                std::abort();
        }
    return 0;
}
