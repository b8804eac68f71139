// All layers of the largest board of the shared test data written as Gerber X2, RS-274X, MDA
// Autoplot and Barco DPF, beside gerbv re-exporting the same files as RS-274X (`gerbv -x
// rs274x`, one run per file). The board is read once before the timing; each run writes every layer
// into a fresh folder.

#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "gerber_nc_import/import_dispatch.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_board = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard";

std::vector<std::string> board_files() {
    std::vector<std::string> out;
    if (fs::is_directory(k_board))
        for (const auto& e : fs::directory_iterator(k_board)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".gbr" || ext == ".grb" || ext == ".gbx")
                out.push_back(e.path().string());
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Every layer of the board written in the kind, each run into a fresh folder.
void export_largest_board(benchmark::State& state, EXPORT_KIND kind) {
    const std::vector<std::string> files = board_files();
    if (files.empty()) {
        state.SkipWithError("the largest board of the test data is missing");
        return;
    }
    prepare_batch_job();
    std::vector<CString> paths;
    for (const std::string& f : files)
        paths.push_back(f.c_str());
    if (import_gerber_files(paths, 1) != int(paths.size())) {
        state.SkipWithError("the board could not be read");
        return;
    }
    int layer = 1;
    for (const std::string& f : files)
        layer_desc(layer++).name = fs::path(f).filename().string().c_str();
    const std::string out = scratch("quillon_export_bench");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        GERBER_EXPORT_REQUEST r;
        r.kind = kind;
        r.folder = out.c_str();
        r.quiet = true;
        r.settings = gerber_export_settings();
        r.layers = job_export_layers();
        r.all_layers = r.layers;
        if (!export_layers(r).ok) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    fs::remove_all(out);
}

void BM_X2ExportLargestBoard(benchmark::State& state) {
    export_largest_board(state, EXPORT_X2);
}
BENCHMARK(BM_X2ExportLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

// MDA Autoplot should take at most twice the RS-274X export of the same board.
void BM_Rs274xExportLargestBoard(benchmark::State& state) {
    export_largest_board(state, EXPORT_RS274X);
}
BENCHMARK(BM_Rs274xExportLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MdaExportLargestBoard(benchmark::State& state) {
    export_largest_board(state, EXPORT_MDA);
}
BENCHMARK(BM_MdaExportLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

// Barco DPF, likewise at most twice the RS-274X export.
void BM_DpfExportLargestBoard(benchmark::State& state) {
    export_largest_board(state, EXPORT_DPF);
}
BENCHMARK(BM_DpfExportLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GerbvRs274xLargestBoard(benchmark::State& state) {
    const std::vector<std::string> files = board_files();
    if (files.empty()) {
        state.SkipWithError("the largest board of the test data is missing");
        return;
    }
    const std::string out = scratch("quillon_gerbv_rs274x.gbr");
    for (auto _ : state)
        for (const std::string& f : files) {
            ChildUsage usage;
            if (!run_program({"gerbv", "-x", "rs274x", "-o", out, f}, usage)) {
                state.SkipWithError("gerbv failed or is not installed");
                return;
            }
        }
    std::filesystem::remove(out);
}
BENCHMARK(BM_GerbvRs274xLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
