// The largest copper layer of the shared test data (gerbv's hellboard front layer) from import to
// merged area: the file imported into the element database, every element outlined into the
// layer's polarity stack, the stack merged; and Clipper's union of the same outlines with their
// arcs chorded within 1 unit. The goal is no more time than Clipper: time_vs_clipper is the merge
// time over Clipper's (below 1 meets it); import_ms, stack_ms and merge_ms split our time, and
// outlines and result_groups count the input and the output. On a shared machine the wall clock
// also counts other processes' time: merge_cpu_ms, clipper_cpu_ms and cpu_vs_clipper are the
// same on this thread's CPU clock.
//
// In a fresh process (one iteration), with the large work arrays of the engine's run sharing a
// few blocks of memory one after another (load 22 to 35, RelWithDebInfo, this build and the one
// before in turns, six pairs): the merge's page faults 17,820 -> 10,377, merge_cpu_ms median 896
// against 1,026, cpu_vs_clipper median 0.80 against 1.03; Clipper, run after the merge in the
// same process, took a median 1,132 ms against 971 ms (the allocator's state the merge leaves),
// so against an unchanged Clipper the ratio is 0.92.
//
// With the ray tests reading compact band entries in place of the pieces (load 24 to 26,
// RelWithDebInfo, this build and the one before in turns, three pairs): with
// --benchmark_repetitions=5, medians of each run merge_cpu_ms 790 / 792 / 794 against 904 / 908 /
// 890 before, cpu_vs_clipper 0.69 / 0.74 / 0.77 against 0.77 / 0.81 / 0.83; one iteration in a
// fresh process, where memory new from the system is faulted in, cpu_vs_clipper median 0.91 of
// six against 0.94 (0.75 to 1.05 and 0.86 to 1.20: the same within the load's noise).
//
// Quiet machine (load under 1, RelWithDebInfo, --benchmark_repetitions=5, the first repetition
// warming up): merge_cpu_ms median 780 against Clipper's 789 (cpu_vs_clipper median 1.00); then,
// with the self-crossing check walking each pair of subtrees once, the snap rounds keeping their
// sorted hot points and the engine's later mends, 620 against 819 (cpu_vs_clipper 0.75 / 0.77 /
// 0.75 / 0.77 after the first repetition's 1.01, median 0.77): the goal is met.
//
// Earlier, measured (RelWithDebInfo, --benchmark_repetitions=3, two rounds each of this build and
// the one before it in turns, load 22 to 26 on 8 cores): merge_cpu_ms median 1,366 against 1,351
// before, cpu_vs_clipper median 0.59 against 0.63 (0.37 to 0.84 and 0.57 to 0.74: the same within
// the load's noise). The merge's union is nearly all in the layer's own regroup (its 2,205
// outlines come out as one group), so the first dark layer no longer being united a second time
// in the merge saves nothing measurable here. A sampling profile (perf, cpu-clock) of the merge:
// winding_beside about a tenth, most of it waiting on the piece records the band lists point to;
// split_at_piece_crossings about a tenth, most of it writing the span list it rebuilds for every
// edge at every round; allocation about a tenth; snapping and the first round's pair search
// each about 7 %.
// Measured before that (one iteration each, load 41 to 45, that build and the one before it
// in turns): merge_cpu_ms 2,950 / 2,570 / 2,660 against Clipper's 2,740 / 2,830 / 2,750
// (cpu_vs_clipper 1.08 / 0.91 / 0.97, median 0.97), and with the repetitions of
// --benchmark_repetitions=3 at load 40 to 45 2,610 / 2,340 / 2,700 against 2,870 / 2,590 / 2,860
// (0.91 / 0.90 / 0.95); the build before, in the same turns, 2,940 / 3,160 / 3,160 against 2,730
// / 2,390 / 2,810 (1.08 / 1.32 / 1.12, median 1.12), and at load 1 1,912 / 2,106 / 2,746
// against 1,390 / 2,308 / 2,284 (1.38 / 0.91 / 1.20). Of the merge, nearly all is the engine's
// runs (508 of them, one of 96,851 edges); the later rounds of the crossing search now look only
// at what changed since the round before, which cut the pairs of pieces intersected from 591,564
// to 354,678 and the merge's time by about a sixth. The instructions are not counted: this
// machine's processor gives no hardware counters (perf stat: instructions "not supported"), and
// under valgrind (whose long double has, by its manual, only double's precision) the engine's
// ring walk stops ("The ring walk cannot continue").
// Measured before (load 18 to 35): merge_cpu_ms
// 2,250 to 2,560 against Clipper's 1,750 to 2,290 (cpu_vs_clipper 1.12 to 1.29); the build
// before the ray-test bands were sized by the pieces' spans, in the same minutes, 2,310 to
// 2,400 against 1,610 to 2,420 (0.99 to 1.43): the goal is not shown, and Clipper's own time
// varies by half from run to run on such a machine. Before: merge_cpu_ms 2,544 against
// Clipper's 2,216 (cpu_vs_clipper 1.15). Earlier:
// merge_cpu_ms 1,730 to 2,580 against Clipper's 940 to 2,650 (cpu_vs_clipper 0.97 to 1.83);
// before groups taller than a strip joined the merge that holds them instead of being cut, and
// before the engine's bookkeeping and ray tests were made cheaper, 2,230 to 3,190 against 1,120
// to 1,840 (cpu_vs_clipper 1.74 to 2.53).

#include "bench/support/empty_import_job.h"
#include "bench/support/hellboard_path.h"
#include "bench/support/thread_cpu_clock.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"
#include "tests/support/densified_ring.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}


ClipperLib::Paths chorded_paths(const lPOLYGROUP_CHAIN& chain) {
    ClipperLib::Paths out;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            ClipperLib::Path path;
            for (const dPOINT& q : densified_ring(*p, 1.0))
                path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x)),
                                                    ClipperLib::cInt(std::llround(q.y))));
            out.push_back(path);
        }
    return out;
}

void BM_MergeCopperLayerFromImport(benchmark::State& state) {
    install_boolean_engine();
    UnitsScope units(1000, 0);
    double import_s = 0, stack_s = 0, merge_s = 0, clipper_s = 0, merge_cpu = 0, clipper_cpu = 0;
    int outlines = 0, result_groups = 0;
    for (auto _ : state) {
        empty_import_job();
        auto start = clock_type::now();
        if (!import_gerber_file(hellboard_front_path().c_str(), 1)) {
            state.SkipWithError("the board did not import");
            return;
        }
        import_s += seconds_since(start);
        start = clock_type::now();
        POLARITY_STACK stack;
        layer_polarity_stack(stack, 1);
        stack_s += seconds_since(start);

        ClipperLib::Paths paths;
        outlines = 0;
        for (const auto& layer : stack.layers) {
            const ClipperLib::Paths more = chorded_paths(layer->groups);
            paths.insert(paths.end(), more.begin(), more.end());
            outlines += layer->groups.count();
        }
        start = clock_type::now();
        double cpu = thread_cpu_seconds();
        const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
        merge_cpu += thread_cpu_seconds() - cpu;
        merge_s += seconds_since(start);
        result_groups = merged.count();

        start = clock_type::now();
        cpu = thread_cpu_seconds();
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
        clipper_cpu += thread_cpu_seconds() - cpu;
        clipper_s += seconds_since(start);
        benchmark::DoNotOptimize(out);
    }
    const double n = double(state.iterations());
    state.counters["import_ms"] = 1000 * import_s / n;
    state.counters["stack_ms"] = 1000 * stack_s / n;
    state.counters["merge_ms"] = 1000 * merge_s / n;
    state.counters["clipper_ms"] = 1000 * clipper_s / n;
    state.counters["time_vs_clipper"] = merge_s / clipper_s;
    state.counters["merge_cpu_ms"] = 1000 * merge_cpu / n;
    state.counters["clipper_cpu_ms"] = 1000 * clipper_cpu / n;
    state.counters["cpu_vs_clipper"] = merge_cpu / clipper_cpu;
    state.counters["outlines"] = outlines;
    state.counters["result_groups"] = result_groups;
    clear_database(true, true);
    clear_aperture_tables();
}
BENCHMARK(BM_MergeCopperLayerFromImport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
