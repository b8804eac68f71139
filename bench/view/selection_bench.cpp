// Picking and selecting on a whole board: the closest element under the pointer with every
// hellboard layer imported and shown whole (median and 99th percentile over 10,000 random
// points, as counters), a whole-board frame selection, and a select-by-net on a KiCad board.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_services.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "platform/HeadlessMessageSink.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include "bench/support/headless_session.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string checked(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return path;
    }
    std::fprintf(stderr, "missing test file %s\n", path.c_str());
    std::abort();
}

void quiet() {
    start_headless_session();
}

// Every hellboard layer, one per layer number; the extent of the data.
lRECT load_hellboard() {
    clear_database(true, false);
    const std::string dir = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/";
    int layer = 1;
    for (const char* name : {"hellboard.front.gbr", "hellboard.back.gbr", "hellboard.group1.gbr",
                             "hellboard.group2.gbr", "hellboard.fab.gbr"})
        if (!import_gerber_file(CString(checked(dir + name).c_str()), layer++))
            std::abort();
    if (!import_nc_file(CString(checked(dir + "hellboard.plated-drill.cnc").c_str()), layer))
        std::abort();
    g_selection_state.set_layer_scope(true);
    g_selection_state.type_filter = 0;
    return extent_all_tables(false, true, true, 0);
}

void BM_ClosestElementUnderThePointer(benchmark::State& state) {
    quiet();
    const lRECT box = load_hellboard();
    // The whole board shown: the pick box is the data's extent.
    g_view_state.view_box = box;
    std::mt19937 rng(43);
    std::uniform_int_distribution<int32_t> x(box.xmin, box.xmax), y(box.ymin, box.ymax);
    std::vector<lPOINT> points(10000);
    for (lPOINT& p : points)
        p = lPOINT(x(rng), y(rng));
    std::vector<double> micros;
    micros.reserve(points.size());
    for (auto _ : state) {
        micros.clear();
        for (const lPOINT& p : points) {
            const auto start = std::chrono::steady_clock::now();
            find_closest_element(p, NO_DISTANCE, 4, false, 7);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(g_closest_candidates.data());
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["elements"] = ELEMENT_TABLES[0].count_elements();
    g_closest_candidates.clear();
    clear_database(true, false);
}
BENCHMARK(BM_ClosestElementUnderThePointer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeBoardFrameSelection(benchmark::State& state) {
    quiet();
    const lRECT box = load_hellboard();
    const END_PTS frame{box.min_corner(), box.max_corner()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(select_by_frame(0, operation_layer_set(), &frame, 0, true));
        state.PauseTiming();
        select_all(false);
        state.ResumeTiming();
    }
    clear_database(true, false);
}
BENCHMARK(BM_WholeBoardFrameSelection)->Unit(benchmark::kMillisecond);

void BM_SelectByNet(benchmark::State& state) {
    quiet();
    clear_database(true, false);
    // The KiCad board of the import tests, with X2 net attributes on its copper layers.
    const std::string source = __FILE__;
    const std::string dir =
        source.substr(0, source.rfind("/bench/")) + "/tests/app/data/kicad_ecc83/";
    // Imported from copies: the import writes its D-code report beside the files it reads.
    const std::filesystem::path copies =
        std::filesystem::temp_directory_path() / ("quillon_bench_net_" + std::to_string(getpid()));
    std::filesystem::create_directories(copies);
    for (const char* name : {"ecc83-pp-F_Cu.gbr", "ecc83-pp-B_Cu.gbr"})
        std::filesystem::copy_file(checked(dir + name), copies / name,
                                   std::filesystem::copy_options::overwrite_existing);
    const bool imported = import_gerber_file(CString((copies / "ecc83-pp-F_Cu.gbr").c_str()), 1) &&
                          import_gerber_file(CString((copies / "ecc83-pp-B_Cu.gbr").c_str()), 2);
    std::filesystem::remove_all(copies);
    if (!imported)
        std::abort();
    g_selection_state.set_layer_scope(true);
    // A pad of the first layer that carries a net.
    lPOINT at;
    for (REGION* r = ELEMENT_TABLES[0].layers[1].head->first; r; r = r->next)
        if (r->kind == KIND_PAD && r->items.next &&
            net_word_has_net(*item_net_word(KIND_PAD, r->items.next)))
            at = static_cast<PAD_ITEM*>(r->items.next)->pos;
    for (auto _ : state) {
        benchmark::DoNotOptimize(select_net_at_point(0, at));
        state.PauseTiming();
        select_all(false);
        state.ResumeTiming();
    }
    clear_database(true, false);
}
BENCHMARK(BM_SelectByNet)->Unit(benchmark::kMicrosecond);

} // namespace
