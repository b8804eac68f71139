// Unique Shapes over 10,000 D codes of 500 distinct apertures (round and rectangular, each used
// by one pad): the consolidation against one sort of the same apertures by shape and size. The
// counter `merge_vs_sort` is the ratio of the two times; it should stay at or below 10 (the
// grouping sorts by size and compares neighbours, never every pair).
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "platform/HeadlessMessageSink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <vector>

namespace {

constexpr int k_dcodes = 10000;
constexpr int k_distinct = 500;

APERTURE aperture_of(int i) {
    APERTURE a;
    const int k = i % k_distinct;
    a.reset(k % 2 ? k_shape_rectangle : k_shape_circle);
    a.x = 1000 + 10 * k;
    a.y = k % 2 ? 500 + 5 * k : 0;
    return a;
}

void build_job() {
    clear_database(true, false);
    clear_dcode_table();
    clear_undo();
    for (int i = 0; i < k_dcodes; ++i) {
        define_dcode(aperture_of(i), 10 + i);
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(10 + i));
        add_pad_item(lPOINT((i % 100) * 5000, (i / 100) * 5000));
    }
    ELEMENT_TABLES[0].raise_highest(1);
}

template <class F> double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double sort_seconds() {
    std::vector<APERTURE> apertures;
    for (int i = 0; i < k_dcodes; ++i)
        apertures.push_back(aperture_of(i));
    return seconds([&] {
        std::sort(apertures.begin(), apertures.end(), [](const APERTURE& a, const APERTURE& b) {
            return std::tie(a.shape, a.x, a.y) < std::tie(b.shape, b.x, b.y);
        });
        benchmark::DoNotOptimize(apertures.data());
    });
}

void BM_UniqueShapes(benchmark::State& state) {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    install_tool_diameters();
    set_undo_memory_limit(k_undo_memory_ceiling);
    double merge = 0;
    double sort = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build_job();
        // As the command does: each run starts its own list of transcoded D codes.
        g_transcode_report.begin("Unique Shapes");
        sort += sort_seconds();
        state.ResumeTiming();
        int merged = 0;
        merge += seconds([&] { merged = merge_similar_dcodes(0, 3); });
        if (merged != k_dcodes - k_distinct)
            state.SkipWithError("not every equal D code was merged");
        ++runs;
    }
    state.counters["dcodes_left"] = double(g_dcode_table.count);
    state.counters["merge_vs_sort"] = runs && sort > 0 ? merge / sort : 0;
    clear_undo();
    clear_database(true, false);
}
BENCHMARK(BM_UniqueShapes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
