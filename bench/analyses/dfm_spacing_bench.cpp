// The DFM spacing check on gerbv's hellboard front copper and on ekf2's layer 1 (their sublayers
// merged into copper areas), rule 12 mil: check_spacing_between_groups over the areas per
// iteration. The hellboard front copper is one connected area. The counter
// "pairs" is the number of area pairs with a finding; bench/analyses/shapely_spacing_time.py
// times the all-pairs shapely reference over the same areas (written to the file named by the
// environment variable DFM_BENCH_AREAS when it is set) and prints its pair count.

#include "analyses/dfm/width_spacing.h"
#include "bench/support/empty_import_job.h"
#include "bench/support/hellboard_path.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"
#include "tests/support/densified_ring.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <set>
#include <string>

namespace {

lPOLYGROUP_CHAIN merged_areas(const std::string& path, const char* dump) {
    empty_import_job();
    install_boolean_engine();
    if (!import_gerber_file(path.c_str(), 1))
        std::abort();
    POLARITY_STACK stack;
    if (!layer_polarity_stack(stack, 1))
        std::abort();
    lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    if (dump) {
        std::ofstream f(dump);
        f << std::setprecision(12);
        for (const lPOLYGROUP* g = merged.head; g; g = g->next) {
            f << "G";
            write_group_rings(f, *g, 0.5);
            f << "\n";
        }
    }
    return merged;
}

const lPOLYGROUP_CHAIN& hellboard_areas() {
    static const lPOLYGROUP_CHAIN chain = merged_areas(hellboard_front_path(), nullptr);
    return chain;
}

const lPOLYGROUP_CHAIN& ekf2_areas() {
    static const lPOLYGROUP_CHAIN chain = merged_areas(
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf2/l1.grb", std::getenv("DFM_BENCH_AREAS"));
    return chain;
}

class PAIR_COUNTER : public DIM_VIOLATION_COLLECTOR {
public:
    void callback(const END_PTS&, uint32_t, const lPOLY*) override { ++findings; }
    size_t findings = 0;
};

void run_spacing(benchmark::State& state, const lPOLYGROUP_CHAIN& chain) {
    const uint32_t limit = uint32_t(std::llround(12 * g_db_units_per_mil)) - 2;
    size_t findings = 0;
    for (auto _ : state) {
        auto set = GRP_QT::from_chain(chain);
        PAIR_COUNTER counter;
        check_spacing_between_groups(*set, limit, counter);
        findings = counter.findings;
    }
    state.counters["findings"] = double(findings);
    state.counters["areas"] = double(chain.count());
}

void BM_DfmSpacingHellboardFront(benchmark::State& state) { run_spacing(state, hellboard_areas()); }
BENCHMARK(BM_DfmSpacingHellboardFront)->Unit(benchmark::kMillisecond);

void BM_DfmSpacingEkf2Layer1(benchmark::State& state) { run_spacing(state, ekf2_areas()); }
BENCHMARK(BM_DfmSpacingEkf2Layer1)->Unit(benchmark::kMillisecond);

} // namespace
