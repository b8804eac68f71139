// The gerbv hellboard folder imported as a folder and as a zip archive of the same files: the
// archive's unpacking may cost at most a fifth more than the folder import (target: zip time
// <= 1.2 x folder time).

#include "database/selection_moves.h"
#include "export/zip_folder.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_entry_points.h"
#include "platform/HeadlessMessageSink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string& board_folder() {
    static const std::string folder =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard";
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "missing test folder %s\n", folder.c_str());
        std::abort();
    }
    return folder;
}

// The folder's files zipped once into the private temporary root.
const std::string& board_zip() {
    static const std::string archive = [] {
        const std::string path =
            std::string(CFolderUtils::TempRootText().GetString()) + "hellboard_bench.zip";
        CString error;
        if (!zip_folder(board_folder().c_str(), path.c_str(), &error)) {
            std::fprintf(stderr, "%s\n", error.GetString());
            std::abort();
        }
        return path;
    }();
    return archive;
}

void quiet() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    RESOLUTION = 1000;
}

void BM_ImportHellboardFolder(benchmark::State& state) {
    quiet();
    init_gerber_options(g_import_options, true);
    for (auto _ : state) {
        clear_database(true, false);
        if (!import_directory(board_folder().c_str()))
            state.SkipWithError("folder import failed");
    }
    clear_database(true, false);
}
BENCHMARK(BM_ImportHellboardFolder)->Unit(benchmark::kMillisecond);

void BM_ImportHellboardZip(benchmark::State& state) {
    quiet();
    init_gerber_options(g_import_options, true);
    const CString archive = board_zip().c_str();
    for (auto _ : state) {
        clear_database(true, false);
        if (!import_zip(archive))
            state.SkipWithError("zip import failed");
    }
    clear_database(true, false);
}
BENCHMARK(BM_ImportHellboardZip)->Unit(benchmark::kMillisecond);

} // namespace
