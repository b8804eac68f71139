// Net info matching of a 100,000-point netlist made from the pads of gerbv's hellboard: the top
// copper is tiled until it holds about 100,000 pads, and every pad gets one point near its
// centre. The indexed matching is compared with a brute force that tests every point against
// every pad outline (run for the first 200 pads); per pad it should be at least 50 times
// faster: compare the items-per-second figures of the two benchmarks.

#include "bench/support/hellboard_net_pads.h"
#include "database/element_items.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "importers/net_info_import.h"
#include "polyops/element_outlines.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int k_points = 100000;

struct BOARD {
    std::vector<DBP> pads;
    std::vector<NET_EL> records;
};

// The board imported and tiled once, and the netlist points around its pads.
const BOARD& board() {
    static const BOARD b = [] {
        BOARD out;
        out.pads = tiled_hellboard_pads(k_points);
        std::mt19937 rng(3);
        std::uniform_int_distribution<int32_t> jitter(-2000, 2000);
        for (size_t k = 0; k < out.pads.size(); ++k) {
            const lPOINT p = out.pads[k].first_point();
            NET_EL e;
            e.x1 = e.x2 = p.x + jitter(rng);
            e.y1 = e.y2 = p.y + jitter(rng);
            e.net = int32_t(k % 5000);
            e.netlist_layer = 1;
            e.job_layer = 1;
            out.records.push_back(e);
        }
        return out;
    }();
    return b;
}

void BM_net_info_indexed(benchmark::State& state) {
    const BOARD& b = board();
    for (auto _ : state) {
        std::vector<NET_INFO_MATCH> matches;
        const NET_INFO_COUNTS counts = map_net_info(b.records, 1, 1, 0, matches);
        benchmark::DoNotOptimize(counts.matched);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(b.pads.size()));
    state.counters["pads"] = double(b.pads.size());
}
BENCHMARK(BM_net_info_indexed)->Unit(benchmark::kMillisecond);

// Every point against every outline, for the first 200 pads (items are pads, as above).
void BM_net_info_brute_force(benchmark::State& state) {
    const BOARD& b = board();
    const size_t pads = std::min<size_t>(200, b.pads.size());
    ELEMENT_OUTLINER outliner;
    for (auto _ : state) {
        int matched = 0;
        for (size_t k = 0; k < pads; ++k) {
            lPOLYGROUP_CHAIN outline;
            outliner.add_item(*b.pads[k].region, b.pads[k].item, lPOINT(0, 0), outline);
            for (const NET_EL& e : b.records)
                matched += outline.contains_point(lPOINT(e.x1, e.y1));
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pads));
}
BENCHMARK(BM_net_info_brute_force)->Unit(benchmark::kMillisecond);

} // namespace
