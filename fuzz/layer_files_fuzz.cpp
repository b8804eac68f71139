// libFuzzer target of the layer names file and the layer-type-to-colour map file readers: every
// input is parsed as both. A refused input must name its bad line and leave no entries; nothing
// may crash or hang.

#include "fuzz/fuzz_input.h"
#include "layers_dcodes/layer_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string text(reinterpret_cast<const char*>(data), size);
    CString error;
    std::vector<std::pair<int, CString>> names;
    if (parse_layer_names(text, names, error)) {
        for (const auto& [layer, name] : names)
            if (layer < 1 || layer > 255 || name.IsEmpty())
                std::abort();
    } else if (!names.empty() || error.IsEmpty()) {
        std::abort();
    }
    std::vector<std::pair<int, int>> entries;
    if (parse_type_map(text, entries, error)) {
        for (const auto& [type, colour] : entries)
            if (type < 0 || type > 254 || colour < 1 || colour > 15)
                std::abort();
    } else if (!entries.empty() || error.IsEmpty()) {
        std::abort();
    }
    return 0;
}
