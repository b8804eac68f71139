// The union of a whole copper layer: the regions, flashes and draws of the largest copper layer
// of the shared test data (gerbv's hellboard front layer) as polygon groups (regions with their
// arcs; flashes as circles and boxes; a draw as a rotated rectangle between two circles), united
// by regroup_chain on the strip path and on the sweep path, and the same outlines chorded
// (0.05 unit) for Clipper's non-zero union. The goal is no more time than Clipper: the counter
// time_vs_clipper is our time over Clipper's (below 1 meets it), cpu_vs_clipper the same on this
// thread's CPU clock (the wall clock of a shared machine counts other processes' time too);
// groups and result_groups count the input and the output.
//
// Last measured (RelWithDebInfo, load 18 to 35 on 8 cores, one iteration each): strip path
// 2,040 ms of CPU against Clipper's 2,980 (cpu_vs_clipper 0.68), sweep 1,650 against 2,430
// (0.68); the build before the ray-test bands were sized by the pieces' spans 2,160 against
// 3,410 (0.63) and 2,270 against 3,480 (0.65): the goal is met. Before that (a machine loaded
// several times over, figures varying by a third from run to run): strip path 1.5 to 2.1 s of
// CPU against Clipper's 1.5 to 3.8 s (cpu_vs_clipper 0.53 to 1.07), where it took 2.4 to 2.9 s before groups taller
// than a strip joined the merge that holds them instead of being cut. Earlier: strip path 4.3 s
// of CPU, sweep 4.5 s, Clipper 4.2 s; before a component over many strips was united once per
// finishing step rather than at every doubling step, the strip path took 2.4 times Clipper.

#include "bench/support/collected_gerber.h"
#include "bench/support/hellboard_path.h"
#include "bench/support/thread_cpu_clock.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/shape_outlines.h"
#include "polyops/set_operations.h"
#include "polysets/regroup_chain.h"
#include "tests/support/clipper_paths.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

lPOLYGROUP* region_group(const CollectedObject& o) {
    lPOLY p;
    return region_polygon(o, p) ? new lPOLYGROUP(p) : nullptr;
}

void push(lPOLYGROUP_CHAIN& chain, const lPOLY& p) {
    if (!p.is_degenerate())
        chain.push_front(new lPOLYGROUP(p));
}

// The flash of a round or rectangular aperture; other shapes are left out.
void push_flash(lPOLYGROUP_CHAIN& chain, lPOINT at, const ReaderAperture& ap) {
    if (ap.shape == k_shape_circle && ap.x > 1)
        push(chain, lPOLY(at.x, at.y, ap.x));
    else if ((ap.shape == k_shape_square || ap.shape == k_shape_rectangle) && ap.x > 1)
        push(chain, lPOLY(lRECT(at.x - ap.x / 2, at.y - ap.y / 2, at.x + ap.x - ap.x / 2,
                                at.y + ap.y - ap.y / 2)));
}

// A draw of a round aperture: the rotated rectangle between the ends and a circle at each end.
void push_draw(lPOLYGROUP_CHAIN& chain, lPOINT p1, lPOINT p2, const ReaderAperture& ap) {
    if (ap.shape != k_shape_circle || ap.x <= 1)
        return;
    push(chain, lPOLY(p1.x, p1.y, ap.x));
    if (p1 == p2)
        return;
    push(chain, lPOLY(p2.x, p2.y, ap.x));
    ROTATED_RECT r;
    r.cx = int32_t((int64_t(p1.x) + p2.x) / 2);
    r.cy = int32_t((int64_t(p1.y) + p2.y) / 2);
    r.w = int32_t(std::lround(std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y)));
    r.h = ap.x;
    r.angle = std::atan2(double(p2.y) - p1.y, double(p2.x) - p1.x);
    push(chain, lPOLY(r));
}

const lPOLYGROUP_CHAIN& layer() {
    static const lPOLYGROUP_CHAIN chain = [] {
        UnitsScope units(1000, 0);
        CollectingSink sink;
        read_gerber_or_abort(sink, hellboard_front_path());
        lPOLYGROUP_CHAIN out;
        for (const CollectedObject& o : sink.objects) {
            const auto ap = sink.apertures.find(o.dcode);
            if (o.kind == 3 && !o.edges.empty()) {
                if (lPOLYGROUP* g = region_group(o))
                    out.push_front(g);
            } else if (o.kind == 0 && ap != sink.apertures.end()) {
                push_flash(out, o.p1, ap->second);
            } else if (o.kind == 1 && ap != sink.apertures.end()) {
                push_draw(out, o.p1, o.p2, ap->second);
            }
        }
        return out;
    }();
    return chain;
}

// Clipper's union of the chorded outlines: wall-clock and CPU seconds per run.
struct CLIPPER_TIMES {
    double wall = 0;
    double cpu = 0;
};

CLIPPER_TIMES clipper_union_seconds(const lPOLYGROUP_CHAIN& chain, int runs) {
    const ClipperLib::Paths paths = clipper_paths(chain.head);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = thread_cpu_seconds();
    for (int i = 0; i < runs; ++i) {
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out);
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs,
            (thread_cpu_seconds() - cpu) / runs};
}

void BM_UniteCopperLayer(benchmark::State& state) {
    install_boolean_engine();
    const lPOLYGROUP_CHAIN& source = layer();
    int result_groups = 0;
    double seconds = 0, cpu_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lPOLYGROUP_CHAIN chain(source);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = thread_cpu_seconds();
        regroup_chain(chain, state.range(0) != 0);
        cpu_seconds += thread_cpu_seconds() - cpu;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result_groups = chain.count();
    }
    const double ours = seconds / double(state.iterations());
    const CLIPPER_TIMES clipper = clipper_union_seconds(source, 3);
    state.counters["groups"] = source.count();
    state.counters["result_groups"] = result_groups;
    state.counters["time_vs_clipper"] = ours / clipper.wall;
    state.counters["cpu_ms"] = 1000 * cpu_seconds / double(state.iterations());
    state.counters["clipper_cpu_ms"] = 1000 * clipper.cpu;
    state.counters["cpu_vs_clipper"] = cpu_seconds / double(state.iterations()) / clipper.cpu;
}
// Argument 1: the strip path (the program's way for large chains); 0: the sweep alone.
BENCHMARK(BM_UniteCopperLayer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClipperCopperLayer(benchmark::State& state) {
    const lPOLYGROUP_CHAIN& source = layer();
    const ClipperLib::Paths paths = clipper_paths(source.head);
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out);
    }
    state.counters["groups"] = source.count();
}
BENCHMARK(BM_ClipperCopperLayer)->Unit(benchmark::kMillisecond);

} // namespace
