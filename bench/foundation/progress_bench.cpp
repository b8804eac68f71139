// Counting loops report every 32 items through the throttled progress functions; the report must
// cost next to nothing between two displays.

#include "foundation/progress.h"
#include "platform/HeadlessMessageSink.h"

#include <benchmark/benchmark.h>

namespace {

// The loop body matches BM_CountingLoopAlone except for the reports, so the difference between the
// two times is what the reports cost.
void BM_CountingLoopWithThrottledProgress(benchmark::State& state) {
    HeadlessMessageSink sink(nullptr);
    // The previous sink is kept because this one is a local object: it must be uninstalled before
    // it is destroyed, and only after the inner block has ended the progress scope.
    IMessageSink* previous = set_message_sink(&sink);
    {
        PROGRESS_SCOPE scope("Counting", false, false);
        int64_t items = 0;
        for (auto _ : state) {
            for (int i = 0; i < 4096; ++i) {
                benchmark::DoNotOptimize(++items);
                // True at 32, 64, 96 and so on, which gives 128 reports per pass of 4096 items.
                if ((items & 31) == 0)
                    progress_count_throttled(static_cast<int>(items));
            }
        }
        state.SetItemsProcessed(state.iterations() * 4096);
    }
    set_message_sink(previous);
}
BENCHMARK(BM_CountingLoopWithThrottledProgress);

void BM_CountingLoopAlone(benchmark::State& state) {
    int64_t items = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4096; ++i)
            benchmark::DoNotOptimize(++items);
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_CountingLoopAlone);

} // namespace
