// libFuzzer target of the ODB++ neutral directory: the input, split at 0x01 bytes, becomes the
// files Layer1.txt, a.txt, b.txt and netlist.txt of a fresh folder; the layer walk follows every
// placement (nested repeats included), netlist.txt is read, a.txt is read as a feature file and
// as DCodes.txt, b.txt as LayersSetup.txt and Tools.txt, Layer1.txt as Job.txt. Faults end in the readers' errors;
// nothing may crash, hang or name a file outside the folder.

#include "fuzz/fuzz_input.h"
#include "importers/odb/neutral_definitions.h"
#include "importers/odb/neutral_features.h"
#include "importers/odb/neutral_layer_files.h"
#include "importers/odb/odb_netlist_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const std::string input(reinterpret_cast<const char*>(data), size);
    FuzzInputFile first(data, 0, "unused");
    const std::filesystem::path folder = std::filesystem::path(first.path()).parent_path();
    const char* names[] = {"Layer1.txt", "a.txt", "b.txt", "netlist.txt"};
    size_t start = 0;
    std::string parts[4];
    for (int i = 0; i < 4; ++i) {
        const size_t end = std::min(input.find('\x01', start), input.size());
        const std::string part = start <= input.size() ? input.substr(start, end - start) : "";
        std::ofstream(folder / names[i], std::ios::binary) << part;
        parts[i] = part;
        start = end + 1;
    }
    NEUTRAL_LAYER_VISITOR visitor;
    visitor.file = [&folder](const std::filesystem::path& file, const TWO_D_TRANSFORMATION&,
                             bool) {
        if (file.parent_path() != folder)
            abort();
    };
    NEUTRAL_LAYER_LIMITS limits;
    limits.max_placements = 10000;
    try {
        walk_neutral_layer_file(folder, "Layer1.txt", 1000.0, visitor, limits);
    } catch (const NEUTRAL_SYNTAX_ERROR&) {
    }
    const auto quietly = [](const auto& read) {
        try {
            read();
        } catch (const NEUTRAL_SYNTAX_ERROR&) {
        }
    };
    quietly([&] { read_neutral_features(parts[1], "a.txt", [](const NEUTRAL_FEATURE&) {}); });
    quietly([&] {
        for (const auto& [number, text] : read_neutral_dcodes(parts[1]))
            parse_neutral_dcode(number, text);
    });
    quietly([&] { read_neutral_layers_setup(parts[2]); });
    quietly([&] { read_neutral_tools(parts[2]); });
    quietly([&] { read_neutral_job_units(parts[0]); });
    try {
        read_odb_netlist(parts[3], [](const std::string&, const std::string&) {});
    } catch (const ODB_NETLIST_ERROR&) {
    }
    return 0;
}
