// The operation engine removing every other group of a sublayer that holds many groups (each text
// block is a group of its own), and moving a million pads into the pending table and back.
#include "database/element_engine.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"

#include <benchmark/benchmark.h>

namespace {

// Links count text blocks into sublayer 1 of layer 1, each in its own region and numbered by the x
// of its origin, with one pad added for each.
void build_text_blocks(int count) {
    SUBLAYER* s = ELEMENT_TABLES[1].layers[1].get_sublayer(1);
    ELEMENT_TABLES[1].raise_highest(1);
    for (int k = 0; k < count; ++k) {
        auto* r = new REGION(KIND_TEXT, 10);
        auto* t = new TEXT_BLOCK;
        t->origin = lPOINT(k, 0);
        r->set_block(t);
        r->holder = s;
        // Each region goes in at the head, so the list runs backwards: a count of 3 leaves origins
        // 2, 1, 0.
        r->next = s->first;
        s->first = r;
        // Set only around the two inserts for this block and reset before the next round, so that
        // later inserts are not affected by it.
        g_insert_list_override = t;
        EL_PLACE{1, 1, 1}.add_region(KIND_PAD, 10);
        add_pad_item(lPOINT(k, 0));
        g_insert_list_override = nullptr;
    }
}

void BM_discard_every_other_text_block(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        clear_database(true, true);
        build_text_blocks(count);
        state.ResumeTiming();
        // Blocks with an odd origin x are discarded. Neighbours in the list differ by one, so kept
        // and discarded regions alternate; 10,000 blocks lose 5,000.
        run_element_operation(
            [] { return g_current_block->text_block()->origin.x % 2 ? ACT_DISCARD : ACT_SKIP; },
            nullptr);
        benchmark::DoNotOptimize(g_op_count);
    }
    clear_database(true, true);
    state.SetItemsProcessed(state.iterations() * count);
}
// The sizes double so that growth shows: if the cost is linear, items per second stay level from
// one size to the next.
BENCHMARK(BM_discard_every_other_text_block)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

void BM_move_million_pads_and_commit(benchmark::State& state) {
    clear_database(true, true);
    // 100 layers of 10,000 pads, spread in turn over 10 to 13. Building once is enough, because
    // each pass commits the pads it moved.
    for (int l = 1; l <= 100; ++l)
        for (int k = 0; k < 10000; ++k) {
            EL_PLACE{1, l, 1}.add_region(KIND_PAD, 10 + k % 4);
            add_pad_item(lPOINT(k, l));
        }
    for (auto _ : state) {
        run_element_operation(nullptr, [] { return ACT_MOVE; });
        benchmark::DoNotOptimize(commit_pending(false, false));
    }
    clear_database(true, true);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_move_million_pads_and_commit)->Unit(benchmark::kMillisecond);

} // namespace
