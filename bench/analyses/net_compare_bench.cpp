// Net compare of 100,000 pads: gerbv's hellboard top copper tiled until it holds about 100,000
// pads is the board under test (layer 1), the same pads are the reference (layer 10), every pad
// in one of 5,000 nets on both sides. The whole run (outlines, REF index, matching, mapping and
// the open check) is compared with a brute force that only tests the first 20 NUT pads against
// every REF pad outline; per pad it should be at least 50 times faster: compare the
// items-per-second figures of the two benchmarks.

#include "analyses/net_compare.h"
#include "bench/support/hellboard_net_pads.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int k_pads = 100000;

struct BOARD {
    std::vector<DBP> nut;
    std::vector<DBP> ref;
};

const BOARD& board() {
    static const BOARD b = [] {
        BOARD out;
        out.nut = tiled_hellboard_pads(k_pads);
        for (size_t k = 0; k < out.nut.size(); ++k) {
            const DBP& pad = out.nut[k];
            const int32_t word = int32_t(uint32_t(k % 5000) << 6) | 1;
            *item_net_word(KIND_PAD, pad.item) = word;
            EL_PLACE{0, 10, 0}.add_region(KIND_PAD, pad.region->slot);
            add_pad_item(pad.first_point());
            *item_net_word(KIND_PAD, g_walk_cursor.item) = word;
            out.ref.push_back(g_walk_cursor);
        }
        ELEMENT_TABLES[0].raise_highest(10);
        for (int layer : {1, 10}) {
            LAYER_DESCRIPTORS[layer].type = k_lt_cpu;
            LAYER_DESCRIPTORS[layer].bnum = 1;
            LAYER_DESCRIPTORS[layer].state = LAYER_VISIBLE;
        }
        g_job_setup.reference_start_layer = 10;
        return out;
    }();
    return b;
}

void BM_net_compare_indexed(benchmark::State& state) {
    const BOARD& b = board();
    NETCMP_RESULT r;
    for (auto _ : state) {
        std::string report;
        r = compare_netlists({1}, NETCMP_OPTIONS{}, report);
        if (r.nut_nets < 0) {
            state.SkipWithError(g_last_error_text.GetString());
            break;
        }
        benchmark::DoNotOptimize(r.errors);
    }
    state.counters["nut_nets"] = r.nut_nets;
    state.counters["errors"] = r.errors;
    state.SetItemsProcessed(state.iterations() * int64_t(b.nut.size()));
    state.counters["pads"] = double(b.nut.size());
}
BENCHMARK(BM_net_compare_indexed)->Unit(benchmark::kMillisecond);

// The first 20 NUT pads against every REF pad outline (outlines made beforehand); items are NUT
// pads, as above.
void BM_net_compare_brute_force(benchmark::State& state) {
    const BOARD& b = board();
    static const std::vector<lPOLYGROUP_CHAIN> ref_outlines = [&] {
        std::vector<lPOLYGROUP_CHAIN> out;
        ELEMENT_OUTLINER outliner;
        for (const DBP& pad : b.ref) {
            out.emplace_back();
            outliner.add_item(*pad.region, pad.item, lPOINT(0, 0), out.back());
        }
        return out;
    }();
    const size_t pads = std::min<size_t>(20, b.nut.size());
    ELEMENT_OUTLINER outliner;
    for (auto _ : state) {
        int contacts = 0;
        for (size_t k = 0; k < pads; ++k) {
            lPOLYGROUP_CHAIN outline;
            outliner.add_item(*b.nut[k].region, b.nut[k].item, lPOINT(0, 0), outline);
            for (const lPOLYGROUP_CHAIN& ref : ref_outlines)
                contacts += outline.interacts_with(ref);
        }
        benchmark::DoNotOptimize(contacts);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pads));
}
BENCHMARK(BM_net_compare_brute_force)->Unit(benchmark::kMillisecond);

} // namespace
