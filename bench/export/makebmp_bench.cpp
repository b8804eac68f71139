// The unattended Gerber-to-bitmap run on the largest board of the shared test data at 1000 dots
// per inch, side by side with `gerbv -x png --dpi=1000` of the same file. Each run is a child
// process, so that both report their own peak memory (counter peak_kb) next to the time.

#include "export/BatchBitmap.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";

void BM_MakeBmpLargestBoard(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the largest board of the test data is missing");
        return;
    }
    const std::string params = scratch("quillon_makebmp_bench.prm");
    std::ofstream(params) << "Gerber=" << k_board << "\noutput=" << scratch("quillon_makebmp.bmp")
                          << "\ndpi=1000\n";
    long peak_kb = 0;
    for (auto _ : state) {
        const bool ok = run_child(
            [&] {
                prepare_batch_job();
                return run_bmp_parameter_file(params.c_str());
            },
            peak_kb);
        if (!ok) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["peak_kb"] = double(peak_kb);
}
BENCHMARK(BM_MakeBmpLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GerbvPngLargestBoard(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the largest board of the test data is missing");
        return;
    }
    const std::string out = scratch("quillon_makebmp_gerbv.png");
    long peak_kb = 0;
    for (auto _ : state) {
        ChildUsage usage;
        const bool ok =
            run_program({"gerbv", "-x", "png", "--dpi=1000", "-o", out, k_board}, usage);
        peak_kb = usage.peak_kb;
        if (!ok) {
            state.SkipWithError("gerbv failed or is not installed");
            return;
        }
    }
    state.counters["peak_kb"] = double(peak_kb);
}
BENCHMARK(BM_GerbvPngLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
