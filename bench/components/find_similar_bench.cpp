// The similar pad-group search of Components > Find Similar Footprints on gerbv's protel-pnp top
// copper (a private copy is imported), from the two pads of the 0805_REFL R259: once over the
// layer's pads, and once over a 10 x 10 copy of them (each copy one board width and height
// apart). The search runs with the "keep" action, so every iteration sees the same job; the
// counter "groups" is the number of repeats found. The target: the 10 x 10 job at most 120 times
// the single layer's time.

#include "bench/support/empty_import_job.h"
#include "bench/support/tiled_testdata_layer.h"
#include "components/pad_patterns.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/set_operations.h"
#include "view/selection_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

void load(int copies) {
    import_tiled_testdata_layer("gerbv/example/protel-pnp/SE_SG_IF_V2.GTL", copies);
    // R259's two pads.
    const double mil = db_units_per(1);
    select_by_predicates(
        0, [](const REGION* r) { return r->layer() == 1 && r->kind == KIND_PAD; },
        [mil](const DBP& e) {
            const lPOINT p = static_cast<PAD_ITEM*>(e.item)->pos;
            return std::hypot(p.x / mil - 3079.992, p.y / mil - 1584.638) <= 70;
        });
}

void run(benchmark::State& state, int copies) {
    load(copies);
    LANDING_PATTERN pattern(2);
    capture_selection(pattern);
    int groups = 0;
    for (auto _ : state) {
        groups = 0;
        find_similar(
            pattern, 1, [&](lPOINT, double) { ++groups; }, SIMILAR_KEEP);
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = groups;
}

void BM_FindSimilarSingleLayer(benchmark::State& state) {
    run(state, 1);
}
BENCHMARK(BM_FindSimilarSingleLayer)->Unit(benchmark::kMillisecond);

void BM_FindSimilarTenByTen(benchmark::State& state) {
    run(state, 10);
}
BENCHMARK(BM_FindSimilarTenByTen)->Unit(benchmark::kMillisecond);

} // namespace
