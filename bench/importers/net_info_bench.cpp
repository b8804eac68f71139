// Net info matching of a 100,000-point netlist made from the pads of gerbv's hellboard: the top
// copper is tiled until it holds about 100,000 pads, and every pad gets one point near its
// centre. The indexed matching is compared with a brute force that tests every point against
// every pad outline (run for the first 200 pads); per pad it should be at least 50 times
// faster: compare the items-per-second figures of the two benchmarks.

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/net_info_import.h"
#include "platform/HeadlessMessageSink.h"
#include "polyops/element_outlines.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int k_points = 100000;

struct BOARD {
    std::vector<DBP> pads;
    std::vector<NET_EL> records;
};

// The board imported once from a copy (nothing is written beside the shared file), and the
// netlist points around its pads.
const BOARD& board() {
    static const BOARD b = [] {
        static HeadlessMessageSink sink(nullptr);
        set_message_sink(&sink);
        g_verbosity = 0;
        RESOLUTION = 1000;
        const std::string source =
            std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.group1.gbr";
        const auto folder = std::filesystem::temp_directory_path() / "quillon-net-info-bench";
        std::filesystem::create_directories(folder);
        const std::string copy = (folder / "hellboard.group1.gbr").string();
        std::error_code ec;
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        init_gerber_options(g_import_options, true);
        clear_database(true, false);
        if (ec || !import_gerber_file(copy.c_str(), 1)) {
            std::fprintf(stderr, "can't import %s\n", source.c_str());
            std::abort();
        }
        std::filesystem::remove_all(folder, ec);
        LAYER_DESCRIPTORS[1].type = k_lt_cpu;
        LAYER_DESCRIPTORS[1].state = LAYER_VISIBLE;
        BOARD out;
        walk_layer_data(
            ELEMENT_TABLES[0].layers[1], false, false, true,
            [](REGION* r, void* context) {
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        static_cast<BOARD*>(context)->pads.push_back(DBP{r, i});
                return true;
            },
            &out);
        if (out.pads.empty())
            std::abort();
        // Copies of the board side by side until about k_points pads.
        int32_t xmin = INT32_MAX;
        int32_t xmax = INT32_MIN;
        for (const DBP& pad : out.pads) {
            xmin = std::min(xmin, pad.first_point().x);
            xmax = std::max(xmax, pad.first_point().x);
        }
        const int32_t width = xmax - xmin + 1000000;
        const std::vector<DBP> originals = out.pads;
        const int tiles = int((k_points + originals.size() - 1) / originals.size());
        for (int t = 1; t < tiles; ++t)
            for (const DBP& pad : originals) {
                const lPOINT p = pad.first_point();
                EL_PLACE{0, 1, 0}.add_region(KIND_PAD, pad.region->slot);
                add_pad_item(lPOINT(p.x + t * width, p.y));
                out.pads.push_back(g_walk_cursor);
            }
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
