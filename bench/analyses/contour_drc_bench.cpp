// The contour check's gap measure on the arduino-uno top copper (its sublayers merged into
// copper areas, each one net; hellboard's copper layers are each one connected area, so they
// have no gap to measure), rule 12 mil for every gap kind, against the all-pairs reference:
// every pair of areas, every pair of their edges, the smallest distance kept when below the
// rule. The counter "pairs" is the number of area pairs closer than the rule (both must agree);
// the contour check must be at least 20 times faster.

#include "analyses/engines/contour_drc.h"
#include "bench/support/empty_import_job.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const lPOLYGROUP_CHAIN& board_areas() {
    static const lPOLYGROUP_CHAIN chain = [] {
        empty_import_job();
        install_boolean_engine();
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
        if (!import_gerber_file(path.c_str(), 1))
            std::abort();
        POLARITY_STACK stack;
        if (!layer_polarity_stack(stack, 1))
            std::abort();
        return merge_polarity_stack(stack);
    }();
    return chain;
}

DRC_PARAMETERS bench_rules() {
    DRC_PARAMETERS r;
    r.trace_trace = r.trace_pad = r.pad_pad = int32_t(std::llround(12 * g_db_units_per_mil));
    r.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    return r;
}

void BM_ContourGapCheck(benchmark::State& state) {
    const lPOLYGROUP_CHAIN& areas = board_areas();
    const DRC_PARAMETERS rules = bench_rules();
    size_t pairs = 0;
    for (auto _ : state) {
        std::vector<CDRCViolation> out;
        check_area_gaps(rules, 1, areas, {}, out);
        std::set<std::pair<int32_t, int32_t>> ends;
        for (const CDRCViolation& v : out)
            ends.insert({v.x1, v.y1});
        pairs = out.size();
        benchmark::DoNotOptimize(ends);
    }
    state.counters["violations"] = double(pairs);
    state.counters["areas"] = double(areas.count());
}

void BM_AllPairsReference(benchmark::State& state) {
    const lPOLYGROUP_CHAIN& areas = board_areas();
    const uint32_t rule = uint32_t(bench_rules().trace_trace);
    std::vector<const lPOLYGROUP*> groups;
    for (const lPOLYGROUP* g = areas.head; g; g = g->next)
        groups.push_back(g);
    size_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        for (size_t i = 0; i < groups.size(); ++i)
            for (size_t j = i + 1; j < groups.size(); ++j) {
                uint32_t best = UINT32_MAX;
                for (const lPOLY* a = groups[i]->polygons; a; a = a->next)
                    for (const lPOLY* b = groups[j]->polygons; b; b = b->next) {
                        int32_t ka = 0;
                        for (int32_t na = 0; na < a->count; ++na, ka = a->next_vertex_index(ka)) {
                            const lPOLY_EDGE ea = a->get_edge(ka);
                            int32_t kb = 0;
                            for (int32_t nb = 0; nb < b->count;
                                 ++nb, kb = b->next_vertex_index(kb)) {
                                const lPOLY_EDGE eb = b->get_edge(kb);
                                best = std::min(best, edge_distance(ea, ea.flags, eb, eb.flags));
                            }
                        }
                    }
                pairs += best >= 4 && best < rule;
            }
    }
    state.counters["pairs"] = double(pairs);
}

BENCHMARK(BM_ContourGapCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPairsReference)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
