// Select Intersecting Traces on hellboard's fabrication layer (about 1,400 strokes) against an
// all-pairs test of the same segments (every pair met through edge_meeting_points, a crossing
// being a meeting point that is not an end of the crossed segment). The command must be at least
// 20 times faster.
#include "database/ELEMENT_TABLE.h"
#include "database/element_visits.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/trace_repair.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/EDGE.h"

#include "bench/support/headless_session.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void load_fab_layer() {
    start_headless_session();
    set_undo_memory_limit(0);
    clear_database(true, false);
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.fab.gbr";
    if (!import_gerber_file(CString(path.c_str()), 1))
        std::abort();
}

void BM_SelectIntersectingTraces(benchmark::State& state) {
    load_fab_layer();
    int n = 0;
    for (auto _ : state) {
        deselect_all();
        n = select_intersecting_traces();
        benchmark::DoNotOptimize(n);
    }
    state.counters["selected"] = n;
    clear_database(true, false);
}

void BM_AllPairsCrossings(benchmark::State& state) {
    load_fab_layer();
    DBP_LIST list;
    collect_visible_paint_traces(ELEMENT_TABLES[0].layers[1], list);
    std::vector<EDGE> edges;
    for (const DBP& d : list.items)
        edges.emplace_back(d);
    int n = 0;
    for (auto _ : state) {
        std::vector<char> crossed(edges.size(), 0);
        for (size_t i = 0; i < edges.size(); ++i)
            for (size_t j = i + 1; j < edges.size(); ++j)
                for (const lPOINT& p : edge_meeting_points(edges[i].edge, edges[j].edge)) {
                    if (!edges[i].has_end(p))
                        crossed[i] = 1;
                    if (!edges[j].has_end(p))
                        crossed[j] = 1;
                }
        n = 0;
        for (char c : crossed)
            n += c;
        benchmark::DoNotOptimize(n);
    }
    state.counters["segments"] = double(edges.size());
    state.counters["crossed"] = n;
    clear_database(true, false);
}

BENCHMARK(BM_SelectIntersectingTraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPairsCrossings)->Unit(benchmark::kMillisecond);

} // namespace
