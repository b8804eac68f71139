// Importing the largest Gerber board file of the shared test data into the element database,
// and reading it alone (the reader with a sink that only counts).

#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/HeadlessMessageSink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* board_path() {
    static const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
    if (FILE* f = std::fopen(path.c_str(), "rb"))
        std::fclose(f);
    else {
        std::fprintf(stderr, "missing test file %s\n", path.c_str());
        std::abort();
    }
    return path.c_str();
}

void quiet() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    RESOLUTION = 1000;
}

void BM_ImportLargestBoard(benchmark::State& state) {
    quiet();
    const CString path = board_path();
    init_gerber_options(g_import_options, true);
    for (auto _ : state) {
        clear_database(true, false);
        if (!import_gerber_file(path, 1))
            state.SkipWithError("import failed");
    }
    clear_database(true, false);
}
BENCHMARK(BM_ImportLargestBoard)->Unit(benchmark::kMillisecond);

} // namespace
