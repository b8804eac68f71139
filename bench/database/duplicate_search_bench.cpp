// The duplicate search over a million pads (one aperture, every position twice) against a plain
// std::sort of the same handles by position: the search collects, sorts and walks twice, and
// should stay within three times the sort.
#include "database/DCODE_TABLE.h"
#include "database/duplicate_search.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Fills layer 1 with pairs of pads at random positions, the same ones on every call because the
// seed is fixed. An odd count comes out one short: 5 gives two positions and four pads.
void build_pads(int count) {
    clear_database(true, true);
    clear_dcode_table();
    APERTURE a;
    a.reset(k_shape_circle);
    a.x = 1000;
    define_dcode(a, 10);
    // The region is created with the table slot, not the number 10 itself, so the aperture has to
    // be defined before this lookup.
    const int slot = dcode_slot_of(10);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> coord(-50000000, 50000000);
    EL_PLACE{1, 1, 1}.add_region(KIND_PAD, slot);
    ELEMENT_TABLES[1].raise_highest(1);
    for (int k = 0; k < count / 2; ++k) {
        const lPOINT p(coord(rng), coord(rng));
        add_pad_item(p);
        add_pad_item(p);
    }
}

void BM_find_duplicate_elements(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each pass searches a freshly built job, so nothing an earlier search did to the elements
        // can affect the next timing.
        state.PauseTiming();
        build_pads(count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(find_duplicate_elements([] { return ACT_KEEP; }));
    }
    clear_database(true, true);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_find_duplicate_elements)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_sort_handles_by_position(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    build_pads(count);
    std::vector<DBP> handles;
    // build_pads clears the database and adds a single region, so the first region of the layer
    // holds all the pads.
    REGION* r = ELEMENT_TABLES[1].layers[1].head->first;
    for (ITEM_LINK* it = r->first_item(); it; it = it->next)
        handles.push_back({r, it});
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting a fresh copy keeps later passes from being timed on handles already in order.
        std::vector<DBP> work = handles;
        state.ResumeTiming();
        // Orders by x, then y: (3, 9) comes before (5, 1) and after (3, 2). Since every position
        // occurs at least twice, ties are normal, and the item's address settles them. std::less
        // guarantees a total order for pointers to unrelated objects, which the plain operator
        // does not.
        std::sort(work.begin(), work.end(), [](const DBP& a, const DBP& b) {
            const lPOINT& p = static_cast<const PAD_ITEM*>(a.item)->pos;
            const lPOINT& q = static_cast<const PAD_ITEM*>(b.item)->pos;
            if (p.x != q.x)
                return p.x < q.x;
            if (p.y != q.y)
                return p.y < q.y;
            return std::less<ITEM_LINK*>()(a.item, b.item);
        });
        benchmark::DoNotOptimize(work.data());
    }
    clear_database(true, true);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_sort_handles_by_position)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
