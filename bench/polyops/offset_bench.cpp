// The polygon offset on the largest real plane: the largest region of hellboard's front copper
// (its pour), swollen and shrunk by 10 mil with round corners, against Clipper's ClipperOffset
// (jtRound, arc tolerance 0.05 unit on coordinates scaled by 16) on the same ring densified to a
// sagitta of 0.05 unit. The goal is no more time than ClipperOffset: the counter
// time_vs_clipper is our time over Clipper's, cpu_vs_clipper the same on the thread's CPU clock
// (on a shared machine the wall clock also counts other processes' time).

#include "bench/support/collected_gerber.h"
#include "bench/support/thread_cpu_clock.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "tests/support/clipper_paths.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// 10 mil at 1000 database units per resolution unit of the file (1e-5 inch): 10000 units.
constexpr int k_width = 2 * 10000;

const lPOLYGROUP& front_pour() {
    static const lPOLYGROUP* pour = [] {
        UnitsScope units(1000, 0);
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
        CollectingSink sink;
        read_gerber_or_abort(sink, path);
        lPOLYGROUP* best = nullptr;
        for (const CollectedObject& o : sink.objects) {
            lPOLY p;
            if (o.kind != 3 || o.edges.empty() || !region_polygon(o, p))
                continue;
            if (!best || std::fabs(p.area()) > std::fabs(best->outline()->area())) {
                delete best;
                best = new lPOLYGROUP(p);
            }
        }
        if (!best) {
            std::fprintf(stderr, "no region in %s\n", path.c_str());
            std::abort();
        }
        best->orient(true);
        return best;
    }();
    return *pour;
}

// Clipper's wall-clock seconds per offset; its CPU seconds in `cpu`.
double clipper_seconds(double delta, int runs, double& cpu) {
    const ClipperLib::Paths paths = clipper_paths(&front_pour());
    const double cpu_start = thread_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        ClipperLib::ClipperOffset co(2.0, 0.05 * 16);
        co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        co.Execute(out, delta * 16);
        benchmark::DoNotOptimize(out);
    }
    cpu = (thread_cpu_seconds() - cpu_start) / runs;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_OffsetFrontPour(benchmark::State& state) {
    install_boolean_engine();
    const int w = int(state.range(0)) * k_width;
    const lPOLYGROUP& pour = front_pour();
    double seconds = 0, cpu = 0;
    int groups = 0;
    for (auto _ : state) {
        const double cpu_start = thread_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        lPOLYGROUP_CHAIN chain;
        chain.assign_group(pour);
        offset_group_chain(chain, w, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += thread_cpu_seconds() - cpu_start;
        groups = chain.count();
    }
    const double ours = seconds / double(state.iterations());
    state.counters["vertices"] = pour.outline()->count;
    state.counters["result_groups"] = groups;
    double clipper_cpu = 0;
    state.counters["time_vs_clipper"] = ours / clipper_seconds(w / 2, 3, clipper_cpu);
    state.counters["cpu_ms"] = 1000 * cpu / double(state.iterations());
    state.counters["clipper_cpu_ms"] = 1000 * clipper_cpu;
    state.counters["cpu_vs_clipper"] = cpu / double(state.iterations()) / clipper_cpu;
}
BENCHMARK(BM_OffsetFrontPour)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

} // namespace
