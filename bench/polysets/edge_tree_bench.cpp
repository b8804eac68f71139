// Point tests against a 50,000-edge plane: through its edge tree (pkPOLY::contains_point) and
// edge by edge (lPOLY::contains_point). The plane is a ring of 25,000 teeth (50,000 edges) with
// points spread over its box; the edge tree is expected to answer well over 50 times faster.

#include "bench/support/toothed_ring.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int k_teeth = 25000;

lPOLY plane() {
    return toothed_ring(k_teeth, 10000000, 10030000);
}

std::vector<lPOINT> query_points(const lRECT& box) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> xs(box.xmin, box.xmax), ys(box.ymin, box.ymax);
    std::vector<lPOINT> pts(1024);
    for (lPOINT& p : pts)
        p = {xs(rng), ys(rng)};
    return pts;
}

void BM_EdgeTreeContainsPoint(benchmark::State& state) {
    pkPOLY pk(std::make_unique<lPOLYGROUP>(plane()));
    pk.ensure_index();
    const std::vector<lPOINT> pts = query_points(pk.group->polygons->box);
    size_t k = 0;
    for (auto _ : state) {
        const lPOINT p = pts[k++ & 1023];
        benchmark::DoNotOptimize(pk.contains_point(p.x, p.y));
    }
    state.counters["edges"] = double(pk.group->polygons->count);
}

void BM_PolygonContainsPoint(benchmark::State& state) {
    const lPOLY poly = plane();
    const std::vector<lPOINT> pts = query_points(poly.box);
    size_t k = 0;
    for (auto _ : state) {
        const lPOINT p = pts[k++ & 1023];
        benchmark::DoNotOptimize(poly.contains_point(p.x, p.y));
    }
    state.counters["edges"] = double(poly.count);
}

} // namespace

BENCHMARK(BM_EdgeTreeContainsPoint);
BENCHMARK(BM_PolygonContainsPoint);
