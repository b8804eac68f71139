// Tool compensation of long rout paths: a gear-like ring of n teeth offset outward (round joins
// at every tooth tip, cuts at every root) and inward (loops cut away where teeth close up).

#include "bench/support/toothed_ring.h"
#include "geometry/path_offset.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

lPOLY gear(int teeth) {
    lPOLY p = toothed_ring(teeth, 1000000, 1030000);
    p.orient(false);
    return p;
}

void BM_GearOffset(benchmark::State& state) {
    const lPOLY ring = gear(int(state.range(0)));
    const int32_t d = int32_t(state.range(1));
    for (auto _ : state) {
        lPOLY out;
        benchmark::DoNotOptimize(offset_ring(ring, d, out));
    }
    state.SetItemsProcessed(state.iterations() * ring.count);
}
BENCHMARK(BM_GearOffset)
    ->Args({500, 5000})
    ->Args({500, -5000})
    ->Args({2000, 5000})
    ->Args({2000, -5000});

} // namespace
