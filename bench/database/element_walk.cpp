// Walking a job of a million elements (255 layers, three levels of nested step-and-repeat).
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "tests/support/database_synthetic_job.h"

#include <benchmark/benchmark.h>

namespace {

struct JOB {
    SYNTHETIC_JOB job;
    JOB() { job.build(1000000); }
    ~JOB() { clear_database(true, true); }
};

JOB& shared_job() {
    static JOB job;
    return job;
}

bool count_item(void* context) {
    ++*static_cast<int64_t*>(context);
    return true;
}

bool count_group(REGION* r, void* context) {
    *static_cast<int64_t*>(context) += r->item_count();
    return true;
}

// Every item once (blocks entered, copies not expanded): a million visits.
void BM_walk_items_million(benchmark::State& state) {
    shared_job();
    LAYER_CHOOSER_BASE all = LAYER_CHOOSER_BASE::all_layers();
    int64_t visits = 0;
    for (auto _ : state) {
        visits = 0;
        all.walk_items(count_item, &visits);
        benchmark::DoNotOptimize(visits);
    }
    state.SetItemsProcessed(state.iterations() * visits);
    state.counters["visits"] = static_cast<double>(visits);
}
BENCHMARK(BM_walk_items_million)->Unit(benchmark::kMillisecond);

// Every placed copy of every item (copies expanded): about 2.9 million visits.
void BM_walk_items_expanded(benchmark::State& state) {
    shared_job();
    int64_t visits = 0;
    for (auto _ : state) {
        visits = 0;
        walk_table_items(ELEMENT_TABLES[0], nullptr, count_item, &visits, true);
        benchmark::DoNotOptimize(visits);
    }
    state.SetItemsProcessed(state.iterations() * visits);
    state.counters["visits"] = static_cast<double>(visits);
}
BENCHMARK(BM_walk_items_expanded)->Unit(benchmark::kMillisecond);

// The group walk with copies expanded, counting items per group.
void BM_walk_groups_expanded(benchmark::State& state) {
    shared_job();
    int64_t items = 0;
    for (auto _ : state) {
        items = 0;
        for (int l = 1; l <= 255; ++l)
            walk_layer_data_safe(ELEMENT_TABLES[0].layers[l], false, true, count_group, &items);
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_walk_groups_expanded)->Unit(benchmark::kMillisecond);

} // namespace
