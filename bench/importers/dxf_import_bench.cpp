// The DXF import of the largest layer of the shared test data (hellboard's front copper) against
// the Gerber import of the same layer: the layer is read once and written as a DXF drawing by our
// DXF export, then each run imports it into an empty job. The DXF import should take at most
// twice the Gerber import's time: compare the two benchmarks' times.

#include "bench/support/empty_import_job.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/DXF_IMPORT.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string k_layer =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";

// The layer as our DXF export writes it, in a private folder removed at exit; empty when the
// layer cannot be read or written.
const std::string& dxf_path() {
    static const std::string path = []() -> std::string {
        static const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("quillon-bench-dxf-import-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        empty_import_job();
        if (!import_gerber_file(k_layer.c_str(), 1))
            return {};
        layer_desc(1).name = "front";
        g_app_settings.set(settings_field::dxf_export_flags, 0);
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_DXF;
        r.folder = folder.string().c_str();
        r.quiet = true;
        r.layers = job_export_layers();
        if (!export_layers(r).ok)
            return {};
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".dxf")
                return entry.path().string();
        return {};
    }();
    return path;
}

void BM_DxfImportLargestLayer(benchmark::State& state) {
    const std::string& path = dxf_path();
    if (path.empty()) {
        state.SkipWithError("the largest layer could not be written as DXF");
        return;
    }
    DXF_IMPORT_OPTIONS options;
    options.scale = db_units_per(k_unit_inch);
    options.unit_name = "inch";
    for (auto _ : state) {
        state.PauseTiming();
        empty_import_job();
        state.ResumeTiming();
        if (!import_dxf_with(path.c_str(), 1, options)) {
            state.SkipWithError("the DXF import failed");
            return;
        }
    }
}
BENCHMARK(BM_DxfImportLargestLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GerberImportOfTheSameLayer(benchmark::State& state) {
    if (!std::filesystem::exists(k_layer)) {
        state.SkipWithError("the largest layer of the test data is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        empty_import_job();
        state.ResumeTiming();
        if (!import_gerber_file(k_layer.c_str(), 1)) {
            state.SkipWithError("the Gerber import failed");
            return;
        }
    }
}
BENCHMARK(BM_GerberImportOfTheSameLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
