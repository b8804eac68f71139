// The polygon outputs on the pours of the largest board of the shared test data
// (hellboard.back, 2176 regions): filling them with traces of a 5 mil round aperture should take
// at most twice their strip export; and the triangles of the 3-D data of that copper.

#include "database/DCODE_TABLE.h"
#include "export/gerber_export.h"
#include "export/triangulate_polygon.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.back.gbr";

bool load_board(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the largest board of the test data is missing");
        return false;
    }
    prepare_batch_job();
    install_boolean_engine();
    std::vector<CString> paths{k_board.c_str()};
    if (import_gerber_files(paths, 1) != 1) {
        state.SkipWithError("the board could not be read");
        return false;
    }
    layer_desc(1).name = "hellboard.back";
    layer_desc(1).state |= 1;
    return true;
}

void export_polygons(benchmark::State& state, bool fill) {
    if (!load_board(state))
        return;
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = int32_t(5 * g_db_units_per_mil);
    define_dcode(round, 9990);
    const std::string out = scratch(fill ? "quillon_fill_bench" : "quillon_strips_bench");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        state.ResumeTiming();
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_RS274X;
        r.folder = out.c_str();
        r.quiet = true;
        r.layers = job_export_layers();
        r.settings.time_stamp_header = false;
        if (fill)
            r.settings.fill_dcode = 9990;
        else
            r.settings.field_flags |= FIELD_STRIPS;
        if (!export_layers(r).ok) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    std::filesystem::remove_all(out);
}

void BM_FillPoursWithTraces(benchmark::State& state) {
    export_polygons(state, true);
}
// The same with every offset ring through the Boolean clean-up, as before the loops were cut
// off directly.
void BM_FillPoursWithTracesAllRingsCleaned(benchmark::State& state) {
    g_offset_rings_always_cleaned = true;
    export_polygons(state, true);
    g_offset_rings_always_cleaned = false;
}
void BM_PoursAsStrips(benchmark::State& state) {
    export_polygons(state, false);
}
BENCHMARK(BM_FillPoursWithTraces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillPoursWithTracesAllRingsCleaned)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PoursAsStrips)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TriangulateCopper(benchmark::State& state) {
    if (!load_board(state))
        return;
    GRP_QT area(1, 1);
    area.load_layer(false, true, false, 0);
    size_t n = 0;
    for (auto _ : state) {
        n = 0;
        for (const lPOLYGROUP* g = area.groups.head; g; g = g->next) {
            TRIANGLE_LIST t;
            TriangulatePolygon(*g, t);
            n += t.size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.counters["triangles"] = double(n);
}
BENCHMARK(BM_TriangulateCopper)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
