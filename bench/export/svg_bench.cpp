// The SVG picture of the largest board of the shared test data (import and write, as File >
// Print To ".svg" File writes it), to be read beside BM_MakeBmpLargestBoard (makebmp_bench.cpp:
// the unattended /makebmp run of the same file at 1000 dots per inch). The run is a child
// process, so that it reports its own peak memory.

#include "export/BatchBitmap.h"
#include "export/print_to_svg.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";

void BM_SvgLargestBoard(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the largest board of the test data is missing");
        return;
    }
    const std::string out = scratch("quillon_svg_bench.svg");
    long peak_kb = 0;
    for (auto _ : state) {
        const bool ok = run_child(
            [&] {
                prepare_batch_job();
                const BATCH_IMPORT_RESULT r = g_batch_gerber_importer(CString(k_board.c_str()));
                return r.imported && print_to_svg(out.c_str(), false, false) &&
                       std::filesystem::file_size(out) > 0;
            },
            peak_kb);
        if (!ok) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["peak_kb"] = double(peak_kb);
}
BENCHMARK(BM_SvgLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
