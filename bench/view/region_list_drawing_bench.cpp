// The drawing walk over a step-and-repeat panel: a 20 x 20 panel of one board (the hellboard's
// front copper) drawn into the same 1000 x 1000 image, once showing the whole panel and once
// zoomed onto one copy. Copies whose box misses the view are not walked, so the zoomed drawing
// does the work of the few copies in view. Counter: `one_copy_vs_panel` should stay at or below
// 1/20 (0.05).
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/element_insert.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "gerber_nc_import/import_dispatch.h"
#include "view/RENDER_JOB.h"

#include "bench/support/headless_session.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int k_copies = 20;
constexpr int32_t k_pixels = 1000;

// The board as the one copy of a 20 x 20 block on layer 1; the box of one copy.
lRECT load_panel() {
    start_headless_session();
    clear_database(true, false);
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
    if (!import_gerber_file(CString(path.c_str()), 1))
        std::abort();
    const lRECT board = extent_all_tables(false, true, true, 0);
    SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head;
    if (!s)
        std::abort();
    // Every group of the sublayer moves into a new block at its head.
    REGION* groups = s->first;
    s->first = nullptr;
    const int32_t step_x = int32_t(board.width() * 11 / 10), step_y = int32_t(board.height() * 11 / 10);
    SR_BLOCK* block = create_sr_block(s, k_copies, k_copies, step_x, step_y, 1);
    block->first = groups;
    for (REGION* r = groups; r; r = r->next)
        r->holder = block;
    return board;
}

template <class F> double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double draw(int32_t cx, int32_t cy, double dpi) {
    static std::vector<uint8_t> image(size_t(k_pixels) * (k_pixels + 16) / 8 + 1024);
    return seconds([&] {
        if (!render_to_buffer(cx, cy, dpi, k_pixels, k_pixels, "1", 0, image.data(), image.size()))
            std::abort();
    });
}

void BM_OneCopyAgainstThePanel(benchmark::State& state) {
    const lRECT board = load_panel();
    const double units_per_inch = 1000.0 * 1000.0; // 1000 units per mil
    const double panel_inches =
        double(board.height()) * 11 / 10 * k_copies / units_per_inch * 1.05;
    const double board_inches = double(board.height()) / units_per_inch * 1.05;
    const int32_t step_y = int32_t(board.height() * 11 / 10);
    const int32_t step_x = int32_t(board.width() * 11 / 10);
    const int32_t panel_cx = board.xmin + step_x * (k_copies - 1) / 2 + int32_t(board.width() / 2);
    const int32_t panel_cy = board.ymin + step_y * (k_copies - 1) / 2 + int32_t(board.height() / 2);
    const int32_t copy_cx = board.xmin + step_x * 7 + int32_t(board.width() / 2);
    const int32_t copy_cy = board.ymin + step_y * 7 + int32_t(board.height() / 2);
    double panel = 0, one = 0;
    for (auto _ : state) {
        panel += draw(panel_cx, panel_cy, k_pixels / panel_inches);
        one += draw(copy_cx, copy_cy, k_pixels / board_inches);
    }
    state.counters["one_copy_vs_panel"] = panel > 0 ? one / panel : 0;
    clear_database(true, false);
}
BENCHMARK(BM_OneCopyAgainstThePanel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
