// The distance between two 20,000-edge polygons: through their edge trees (pkPOLY::distance_to)
// and by the all-pairs loop over their edges (400 million edge distances). Each polygon is a
// ring of 10,000 teeth; the two face each other across a gap, so many edge pairs lie close. The
// edge trees are expected to answer well over 100 times faster.

#include "bench/support/toothed_ring.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int k_teeth = 10000;

lPOLY facing_ring(int32_t cx) {
    return toothed_ring(k_teeth, 10000000, 10030000, {cx, 0});
}

// The second ring's centre: the rings' teeth face each other 5,000 units apart.
constexpr int32_t k_second_centre = 2 * 10030000 + 5000;

void BM_EdgeTreeDistance(benchmark::State& state) {
    pkPOLY a(std::make_unique<lPOLYGROUP>(facing_ring(0)));
    pkPOLY b(std::make_unique<lPOLYGROUP>(facing_ring(k_second_centre)));
    a.ensure_index();
    b.ensure_index();
    uint32_t d = 0;
    for (auto _ : state) {
        d = a.distance_to(b);
        benchmark::DoNotOptimize(d);
    }
    state.counters["distance"] = double(d);
    state.counters["edges"] = double(a.group->polygons->count);
}

void BM_AllPairsDistance(benchmark::State& state) {
    const lPOLY a = facing_ring(0), b = facing_ring(k_second_centre);
    std::vector<lPOLY_EDGE> ea, eb;
    for (int32_t i = 0; i < a.used; i += a.vertex_size(i))
        ea.push_back(a.get_edge_cw(i));
    for (int32_t i = 0; i < b.used; i += b.vertex_size(i))
        eb.push_back(b.get_edge_cw(i));
    uint32_t d = 0;
    for (auto _ : state) {
        d = NO_DISTANCE;
        for (const lPOLY_EDGE& x : ea)
            for (const lPOLY_EDGE& y : eb)
                d = std::min(d, edge_distance(x, y));
        benchmark::DoNotOptimize(d);
    }
    state.counters["distance"] = double(d);
    state.counters["edges"] = double(a.count);
}

} // namespace

BENCHMARK(BM_EdgeTreeDistance)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPairsDistance)->Unit(benchmark::kMillisecond)->Iterations(1);
