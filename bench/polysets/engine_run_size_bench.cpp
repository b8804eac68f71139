// The Boolean engine's cost against the size of one run: the outlines of a real copper layer
// (arduino-uno's top copper; another with QUILLON_RUN_SIZE_BENCH_LAYER, testdata-relative)
// whose boxes' centres lie in a square window around the layer's centre, the window grown until
// the outlines hold n vertices, united in one engine run (clean_group_as_filled, as the union of
// a layer's overlapping outlines is). The counters: the run's vertices and groups, its CPU time
// and the time per vertex (us_per_vertex); a run whose time per vertex grows with n is
// superlinear.

#include "bench/support/empty_import_job.h"
#include "bench/support/thread_cpu_clock.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/boolean_engine.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int32_t vertices_of(const lPOLYGROUP& g) {
    int32_t n = 0;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        n += p->count;
    return n;
}

void BM_EngineRunBySize(benchmark::State& state) {
    install_boolean_engine();
    UnitsScope units(1000, 0);
    const char* other = std::getenv("QUILLON_RUN_SIZE_BENCH_LAYER");
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" +
                             (other ? other : "tracespace/boards/arduino-uno/arduino-uno.cmp");
    empty_import_job();
    POLARITY_STACK stack;
    if (!import_gerber_file(path.c_str(), 1) || !layer_polarity_stack(stack, 1) ||
        stack.layers.empty()) {
        state.SkipWithError(("the layer did not import: " + path).c_str());
        return;
    }
    lPOLYGROUP_CHAIN& all = stack.layers.front()->groups;
    all.orient(true);
    const lRECT box = all.get_bbox();
    const int64_t cx = (int64_t(box.xmin) + box.xmax) / 2, cy = (int64_t(box.ymin) + box.ymax) / 2;
    // The groups by the distance of their box's centre from the layer's centre (the larger of
    // the two axes' distances: a square window).
    std::vector<std::pair<int64_t, const lPOLYGROUP*>> by_distance;
    for (const lPOLYGROUP* g = all.head; g; g = g->next) {
        if (!g->outline())
            continue;
        const lRECT& b = g->outline()->box;
        const int64_t dx = std::abs((int64_t(b.xmin) + b.xmax) / 2 - cx);
        const int64_t dy = std::abs((int64_t(b.ymin) + b.ymax) / 2 - cy);
        by_distance.push_back({std::max(dx, dy), g});
    }
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int64_t wanted = state.range(0);
    lPOLYGROUP_CHAIN run;
    int64_t vertices = 0, groups = 0;
    for (const auto& [d, g] : by_distance) {
        if (vertices >= wanted)
            break;
        auto* copy = new lPOLYGROUP(*g);
        copy->next = nullptr;
        run.push_front(copy);
        vertices += vertices_of(*g);
        ++groups;
    }
    double cpu = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        lPOLYGROUP_CHAIN united;
        const double t = thread_cpu_seconds();
        clean_group_as_filled(*run.head, united);
        cpu += thread_cpu_seconds() - t;
        ++rounds;
        state.counters["areas"] = double(united.count());
    }
    state.counters["vertices"] = double(vertices);
    state.counters["groups"] = double(groups);
    state.counters["run_cpu_ms"] = 1000 * cpu / double(std::max<int64_t>(rounds, 1));
    state.counters["us_per_vertex"] =
        1e6 * cpu / double(std::max<int64_t>(rounds, 1)) / double(std::max<int64_t>(vertices, 1));
    run.clear();
    clear_database(true, true);
    clear_aperture_tables();
}
BENCHMARK(BM_EngineRunBySize)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(30000)
    ->Arg(60000)
    ->ArgName("vertices")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

} // namespace
