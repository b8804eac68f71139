// Walking a job of a million elements (255 layers, three levels of nested step-and-repeat), and
// the same walk reporting its count every 32 items through the throttled progress functions: the
// reports may cost at most 5 % (the "ratio" counter, reports over plain, at most 1.05).
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "foundation/progress.h"
#include "platform/HeadlessMessageSink.h"
#include "tests/support/database_synthetic_job.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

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

bool count_item_reporting(void* context) {
    int64_t& n = *static_cast<int64_t*>(context);
    if ((++n & 31) == 0)
        progress_count_throttled(static_cast<int>(n));
    return true;
}

double seconds_of(bool (*callback)(void*), int64_t& visits) {
    LAYER_CHOOSER_BASE all = LAYER_CHOOSER_BASE::all_layers();
    visits = 0;
    const auto start = std::chrono::steady_clock::now();
    all.walk_items(callback, &visits);
    benchmark::DoNotOptimize(visits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both walks alternate in every iteration, so that both see the same machine load. A walk takes
// a few milliseconds, so one preemption on a busy machine moves a sum by tens of percent: the
// ratio compares the fastest walk of each kind, which such interruptions do not reach.
void BM_walk_million_reporting_every_32(benchmark::State& state) {
    shared_job();
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    double plain = 1e30, reporting = 1e30;
    int64_t visits = 0;
    {
        PROGRESS_SCOPE scope("Walking", false, false);
        for (auto _ : state) {
            plain = std::min(plain, seconds_of(count_item, visits));
            reporting = std::min(reporting, seconds_of(count_item_reporting, visits));
        }
    }
    set_message_sink(previous);
    state.SetItemsProcessed(state.iterations() * visits * 2);
    state.counters["visits"] = static_cast<double>(visits);
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["ratio"] = plain > 0 ? reporting / plain : 0;
    if (plain > 0 && reporting / plain > 1.05)
        state.SkipWithError(("the progress reports cost more than 5 % of the walk: ratio " +
                             std::to_string(reporting / plain))
                                .c_str());
}
BENCHMARK(BM_walk_million_reporting_every_32)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
