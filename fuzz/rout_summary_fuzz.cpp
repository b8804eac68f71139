// libFuzzer target of the SelectedRoutingPaths text: three selected routing paths (tools 2, 2 and
// 5, one open) are summarised, the input is read as the property's key=value text with a comma
// separator, and a refused text must leave the job exactly as it was; an accepted one is applied
// and must keep every path (same count, each with one of the asked values where one was asked).
// Nothing may crash or hang.

#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/PATH_ITEM.h"
#include "database/job_file.h"
#include "fabrication/rout_paths.h"
#include "fuzz/empty_job_fuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> job_bytes() {
    std::vector<uint8_t> image;
    if (!save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()))
        std::abort();
    return image;
}

void store(int tool, lPOLY poly) {
    if (!store_routing_path(EL_PLACE{1, 1, 1}, ROUTING_PATH(poly, tool, 0, 0)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    store(2, lPOLY(lRECT{0, 0, 10000, 10000}));
    store(2, lPOLY(lRECT{20000, 0, 30000, 10000}));
    const lPOINT line[2] = {lPOINT{0, 20000}, lPOINT{30000, 20000}};
    lPOLY open(line, 2);
    open.flags |= POLY_OPEN;
    store(5, open);
    const std::string text(reinterpret_cast<const char*>(data), size);
    ROUT_PATH_SUMMARY summary;
    summarize_rout_paths(summary);
    const std::vector<uint8_t> before = job_bytes();
    std::string refused;
    if (!parse_rout_summary_text(summary, text, ',', refused)) {
        if (job_bytes() != before)
            std::abort();
        return 0;
    }
    const int changed = apply_rout_change_to_selection(summary);
    if (changed < 0 || changed > 3)
        std::abort();
    ROUT_PATH_SUMMARY after;
    summarize_rout_paths(after);
    if (after.count != 3)
        std::abort();
    if ((summary.changed & 1) && after.tools != summary.tools)
        std::abort();
    if ((summary.changed & 2) && after.precedences != summary.precedences)
        std::abort();
    return 0;
}
