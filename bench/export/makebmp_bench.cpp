// The unattended Gerber-to-bitmap run on the largest board of the shared test data at 1000 dots
// per inch, side by side with `gerbv -x png --dpi=1000` of the same file. Each run is a child
// process, so that both report their own peak memory (counter peak_kb) next to the time.

#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/selection_moves.h"
#include "export/BatchBitmap.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include "child_run.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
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
                RESOLUTION = 1000;
                set_display_unit(k_unit_mil);
                g_verbosity = 0;
                install_aperture_db_services();
                install_layer_db_services();
                for (int layer = 0; layer < 256; ++layer)
                    reset_layer_desc(layer);
                clear_database(true, true);
                install_gerber_batch_importer();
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
        const bool ok = run_child(
            [&] {
                const int null = ::open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execlp("gerbv", "gerbv", "-x", "png", "--dpi=1000", "-o", out.c_str(),
                       k_board.c_str(), static_cast<char*>(nullptr));
                return false; // gerbv is not installed
            },
            peak_kb);
        if (!ok) {
            state.SkipWithError("gerbv failed or is not installed");
            return;
        }
    }
    state.counters["peak_kb"] = double(peak_kb);
}
BENCHMARK(BM_GerbvPngLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
