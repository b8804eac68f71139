// A windows stencil model (2 x 2 windows, 2 mil gaps, 5% reduction) applied to every pad of
// 8bit-mixtape's top paste layer (a private copy is imported), once on the layer's pads and
// once on a 10 x 10 copy of them (each copy one board width and height apart). Each iteration
// starts from a freshly loaded and selected job (not timed). The counter "polygons" is the
// number of windows made. The target: the 10 x 10 job at most 120 times the single layer's time.

#include "bench/support/empty_import_job.h"
#include "bench/support/tiled_testdata_layer.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_visits.h"
#include "database/undo_recording.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/set_operations.h"
#include "stencil/stencil_apply.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

void load(int copies) {
    import_tiled_testdata_layer("tracespace/boards/8bit-mixtape/mixtape.gtp", copies);
    set_undo_memory_limit(0);
    select_layer(0, 1);
}

void run(benchmark::State& state, int copies) {
    STENCIL_MODEL model(STENCIL_WINDOWS);
    model.options.segments_x = model.options.segments_y = 2;
    model.options.gap = int32_t(2 * db_units_per(1));
    model.options.radius = 0;
    if (!model.options.set_reduce_expand("-5%").IsEmpty())
        std::abort();
    int polygons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load(copies);
        state.ResumeTiming();
        polygons = apply_current_model(model);
        benchmark::DoNotOptimize(polygons);
    }
    state.counters["polygons"] = polygons;
}

void BM_StencilWindowsSingleLayer(benchmark::State& state) {
    run(state, 1);
}
BENCHMARK(BM_StencilWindowsSingleLayer)->Unit(benchmark::kMillisecond);

void BM_StencilWindowsTenByTen(benchmark::State& state) {
    run(state, 10);
}
BENCHMARK(BM_StencilWindowsTenByTen)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
