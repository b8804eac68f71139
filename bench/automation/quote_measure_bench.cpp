// The quote form's MinimumSpacing (error 4 mil, warning 8 mil) and MinimumDrillRegions
// (clearance 8 mil, ring 5 mil) on arduino-uno's top copper with its drill file, as one board
// and as a 5 x 5 panel of it (a step-and-repeat grid of both layers), through the
// interpreter. "Cold" marks the layer polygon cache stale before each command, so every run
// converts the copper again; "Warm" repeats the command on the unchanged layer, which takes the
// copper from the cache (the counter "conversions" is the number of layer conversions per run).

#include "automation/quote_data.h"
#include "bench/support/empty_import_job.h"
#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "editing/step_repeat.h"
#include "database/layer_types.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "polyops/set_operations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string k_board = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/";

// The board's copper (layer 1) and drill (layer 4) in n x n copies, imported from private copies
// of the files.
void make_panel(int n) {
    empty_import_job();
    install_boolean_engine();
    set_display_unit(1); // mil
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("quote_measure_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        for (const char* f : {"arduino-uno.cmp", "arduino-uno.drd"})
            std::filesystem::copy_file(k_board + f, p / f,
                                       std::filesystem::copy_options::overwrite_existing);
        return p;
    }();
    if (!import_gerber_file((folder / "arduino-uno.cmp").string().c_str(), 1) ||
        !import_nc_file((folder / "arduino-uno.drd").string().c_str(), 4))
        std::abort();
    layer_desc(1).type = uint8_t(layer_type_from_abbrev("CPU"));
    if (n > 1) {
        // The panel: a step-and-repeat grid of both layers, 3 inch apart (the board is
        // 2.7 x 2.1 inch), as a panelised job holds it.
        const int32_t step = int32_t(3000 * g_db_units_per_mil);
        LAYER_CHOOSER_BASE layers;
        layers.set(1, true);
        layers.set(4, true);
        select_all(false);
        move_layers(layers, 1, 0, false, false);
        if (step_and_repeat_selection(n, n, step, step, SR_TO_ELEMENTS, false) <= 0)
            std::abort();
        select_all(false);
    }
}

int run(const char* line) {
    COMMAND_REQUEST request;
    request.command = line;
    quote->process_cmd(request);
    return request.code;
}

void measure(benchmark::State& state, const char* line, int panel, bool cold) {
    make_panel(panel);
    auto data = std::make_unique<QUOTE_DATA>();
    quote = data.get();
    run("StopAfterXErrors, 100000, True");
    run(line); // the first conversion fills the cache
    const uint64_t before = g_layer_polygon_conversions;
    uint64_t runs = 0;
    for (auto _ : state) {
        if (cold)
            g_layer_polygons_stale = 1;
        if (run(line) != 0)
            state.SkipWithError("the command failed");
        ++runs;
    }
    state.counters["conversions"] =
        runs ? double(g_layer_polygon_conversions - before) / double(runs) : 0.0;
    data.reset();
    quote = nullptr;
}

const char k_spacing[] = "MinimumSpacing, 4, 8, 1";
const char k_drill[] = "MinimumDrillRegions, 4, 8, 5, 1";

void BM_MinimumSpacingBoardCold(benchmark::State& s) { measure(s, k_spacing, 1, true); }
void BM_MinimumSpacingPanelCold(benchmark::State& s) { measure(s, k_spacing, 5, true); }
void BM_MinimumSpacingPanelWarm(benchmark::State& s) { measure(s, k_spacing, 5, false); }
void BM_MinimumDrillRegionsBoardCold(benchmark::State& s) { measure(s, k_drill, 1, true); }
void BM_MinimumDrillRegionsPanelCold(benchmark::State& s) { measure(s, k_drill, 5, true); }
void BM_MinimumDrillRegionsPanelWarm(benchmark::State& s) { measure(s, k_drill, 5, false); }

BENCHMARK(BM_MinimumSpacingBoardCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinimumSpacingPanelCold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MinimumSpacingPanelWarm)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinimumDrillRegionsBoardCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinimumDrillRegionsPanelCold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MinimumDrillRegionsPanelWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
