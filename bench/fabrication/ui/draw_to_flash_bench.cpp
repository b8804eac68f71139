// Global draw-to-flash on a layer of 10,000 drawn pads (a 100 x 100 grid at 50 mil: 20 mil
// squares and 30 x 20 mil rectangles painted as regions, alternately) against Convert To
// Polygons of the same pads flashed (which draws them so). Target: the
// conversion takes at most 3 times Convert To Polygons. Undo is off; each pass reads the layer
// afresh (not timed) and drops what the operation left pending.
//
// Measured at load 31-35 (CPU time): Convert To Polygons 7.4 ms, Global 22.3-22.8 ms alone and
// 24.3-25.0 ms right after the Convert To Polygons benchmark in the same process (1.07-1.12x);
// the earlier 6-7x slowdown after it did not come back. On a quiet machine (load 1, medians of
// 7 and 15 runs) the ratio was 2.76-3.13x; with inner points only for merged elements, the
// lone-element grid's cells computed once, a sorted list in place of a hash map for the deleted
// elements and the shape key's buffer reused, 2.15-2.34x at load 27-29 (CPU medians of 11).
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/outline_polygons.h"
#include "fabrication/draw_to_flash.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/set_operations.h"

#include "app/database_services.h"
#include "app/render_shell_hooks.h"
#include "bench/support/headless_session.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int k_side = 100;

// The grid as a Gerber file: the pads drawn as regions, or flashed.
std::string pads_file(bool drawn) {
    const std::string p =
        (std::filesystem::temp_directory_path() /
         (drawn ? "quillon_bench_drawn_pads.gbr" : "quillon_bench_flashed_pads.gbr"))
            .string();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,0.020X0.020*%\n%ADD11R,0.030X0.020*%\n%LPD*%\nG01*\n";
    char line[200];
    for (int i = 0; i < k_side; ++i)
        for (int j = 0; j < k_side; ++j) {
            // 20 mil squares and 30 x 20 mil rectangles, alternately.
            const int x = 500 * i, y = 500 * j;
            const bool square = (i + j) % 2 == 0;
            const int w = square ? 100 : 150;
            if (drawn)
                std::snprintf(line, sizeof line,
                              "G36*X%dY%dD02*X%dY%dD01*X%dY%dD01*X%dY%dD01*X%dY%dD01*G37*\n", x - w,
                              y - 100, x + w, y - 100, x + w, y + 100, x - w, y + 100, x - w,
                              y - 100);
            else
                std::snprintf(line, sizeof line, "D%d*X%dY%dD03*\n", square ? 10 : 11, x, y);
            out << line;
        }
    out << "M02*\n";
    return p;
}

void load_pads(bool drawn) {
    static const std::string files[2] = {pads_file(false), pads_file(true)};
    // The services the program installs at start: element visibility, outlines, the engine.
    install_database_services();
    install_rendering_services();
    install_boolean_engine();
    clear_database(true, false);
    clear_dcode_table();
    if (!import_gerber_file(CString(files[drawn ? 1 : 0].c_str()), 1))
        std::abort();
    LAYER_DESCRIPTORS[1].state |= LAYER_VISIBLE;
    select_all(true);
}

void BM_ConvertToPolygons(benchmark::State& state) {
    start_headless_session();
    set_undo_memory_limit(0);
    int converted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load_pads(false);
        state.ResumeTiming();
        int made = 0;
        converted = convert_selection_to_polygons(made);
        state.PauseTiming();
        return_pending_elements();
        state.ResumeTiming();
    }
    if (converted != k_side * k_side)
        state.SkipWithError("not every pad was converted");
    state.counters["converted"] = converted;
    clear_database(true, false);
}
BENCHMARK(BM_ConvertToPolygons)->Unit(benchmark::kMillisecond);

void BM_GlobalDrawToFlash(benchmark::State& state) {
    start_headless_session();
    set_undo_memory_limit(0);
    DRAWN_PAD_RESULT result;
    for (auto _ : state) {
        state.PauseTiming();
        load_pads(true);
        state.ResumeTiming();
        // 15 to 300 mil, tolerance and resolution 0.1 mil, from D301, standard shapes (in the
        // session's database units: 10,000 per mil at resolution 1000).
        const double mil = db_units_per(1);
        try {
            result = convert_drawn_pads_in_selection(0, 301, 0, int(15 * mil), int(300 * mil),
                                                     int(0.1 * mil), int(0.1 * mil), 0);
        } catch (const KRV_EXCEPTION& e) {
            state.SkipWithError((std::string("the run failed: ") + e.message().GetString() + " " +
                                 g_last_error_text.GetString())
                                    .c_str());
            break;
        }
        state.PauseTiming();
        return_pending_elements();
        state.ResumeTiming();
    }
    if (result.converted != k_side * k_side || result.new_dcodes != 2)
        state.SkipWithError(
            ("the drawn pads were not converted: " + std::to_string(result.converted) +
             " flashes, " + std::to_string(result.new_dcodes) + " D codes")
                .c_str());
    state.counters["converted"] = result.converted;
    clear_database(true, false);
}
BENCHMARK(BM_GlobalDrawToFlash)->Unit(benchmark::kMillisecond);

} // namespace
