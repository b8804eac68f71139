// The DXF export of the largest board of the shared test data (the file the /makebmp benchmark
// renders at 1000 dots per inch, BM_MakeBmpLargestBoard): it should take at most twice that run.
// The file is read once before the timing; each run writes the drawing afresh.

#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "gerber_nc_import/import_dispatch.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";

void BM_DxfExportLargestBoard(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the largest board of the test data is missing");
        return;
    }
    prepare_batch_job();
    std::vector<CString> paths{k_board.c_str()};
    if (import_gerber_files(paths, 1) != 1) {
        state.SkipWithError("the board could not be read");
        return;
    }
    layer_desc(1).name = "hellboard.front";
    g_app_settings.set(settings_field::dxf_export_flags, 0);
    const std::string out = scratch("quillon_dxf_bench");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        state.ResumeTiming();
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_DXF;
        r.folder = out.c_str();
        r.quiet = true;
        r.layers = job_export_layers();
        if (!export_layers(r).ok) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_DxfExportLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
