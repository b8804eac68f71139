#pragma once
// A layer of the shared test boards for the panel benchmarks: a fresh job, the Boolean engine,
// a private copy of the file (testdata-relative path) imported onto layer 1 and shown, its pads
// then tiled `copies` x `copies` times (tile_layer_pads). Aborts when the import fails.

#include "bench/support/empty_import_job.h"
#include "bench/support/tiled_layer_pads.h"
#include "database/LYDESC.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/set_operations.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline void import_tiled_testdata_layer(const char* relative, int copies) {
    empty_import_job();
    install_boolean_engine();
    const std::filesystem::path source = std::filesystem::path(QUILLON_TESTDATA_DIR) / relative;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tiled_layer_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / source.filename();
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    if (!import_gerber_file(copy.string().c_str(), 1))
        std::abort();
    std::filesystem::remove_all(folder);
    LAYER_DESCRIPTORS[1].state |= LAYER_VISIBLE;
    tile_layer_pads(1, copies);
}
