// Copy and paste of 100,000 selected elements through the clipboard of elements (the block kept
// in memory) against writing the same job to a file and importing it into the job: the copy and
// paste should take at most 1.5 times the save and import.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_clipboard.h"
#include "database/element_insert.h"
#include "database/job_file.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "platform/HeadlessMessageSink.h"
#include "tests/support/database_pads_and_traces.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds the bytes of the last block put on the clipboard. The put callback below assigns it and
// the get callback reads it back, so a paste receives what the copy before it stored.
std::vector<uint8_t> g_board;

// Each benchmark calls this first. The function-local statics make the set-up run once per
// process, however often the library enters a benchmark function, and the sink stays valid for the
// rest of the process after its reference is handed over.
void start_once() {
    static HeadlessMessageSink sink{nullptr};
    static bool started = [] {
        start_headless_job_database(sink);
        CLIPBOARD_ACCESS& access = clipboard_access();
        access.put_elements = [](const std::vector<uint8_t>& block) {
            g_board = block;
            return true;
        };
        access.get_elements = [](std::vector<uint8_t>& block) {
            block = g_board;
            return true;
        };
        return true;
    }();
    (void)started;
}

// Half pads, half traces, all selected, on layer 1.
void build_selected_job(int count) {
    // The last argument takes the remainder, so the two halves still add up to count when it is
    // odd: 5 gives 2 and 3.
    build_pads_and_traces_job(1, 1, count / 2, count - count / 2);
}

void BM_copy_and_paste(benchmark::State& state) {
    start_once();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The job is built anew before every pass because the paste changes the job it runs in;
        // the pause keeps that work out of the measured time.
        state.PauseTiming();
        build_selected_job(count);
        state.ResumeTiming();
        copy_elements_to_clipboard(0, 0);
        benchmark::DoNotOptimize(paste_elements_from_clipboard(100000, 0));
    }
    clear_database(true, false);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_copy_and_paste)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_save_job_copy_and_import(benchmark::State& state) {
    start_once();
    const int count = static_cast<int>(state.range(0));
    // The process id in the name keeps two runs at once from writing the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quillon_clipboard_bench_" + std::to_string(getpid()) + ".bin"))
                                 .string();
    for (auto _ : state) {
        state.PauseTiming();
        build_selected_job(count);
        state.ResumeTiming();
        // The import reads the file this line writes, so the order is fixed. Save, import and
        // commit are timed together as the counterpart of one copy and paste.
        save_job_copy(path.c_str());
        import_job_file(path.c_str(), 1, 100000, 0, false, true, false);
        benchmark::DoNotOptimize(commit_pending_to(true, false, true));
    }
    // Every pass uses the same path, so one removal after the loop is enough.
    std::remove(path.c_str());
    clear_database(true, false);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_save_job_copy_and_import)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
