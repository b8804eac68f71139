// The AOI reference of the largest board of the shared test data (the hellboard front) at one
// mil per pixel in frames of 1024 by 1000 pixels, side by side with the bitmap path rendering
// the same area at the same pixel size (what /makebmp draws, without writing the file). The
// reference should take at most 1.5 times the render.

#include "export/aoi_reference.h"
#include "export/camtek_parameters.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"

#include "batch_job.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";

// Creates the folder on the first call and returns the same path afterwards. The process id in the
// name keeps simultaneous runs apart.
std::string scratch_folder() {
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() /
                         ("quillon_aoi_bench_" + std::to_string(::getpid())))
                            .string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Set only when prepare has reached its end, so a failed attempt starts over on the next call,
// while a successful one is reused by both benchmarks.
bool g_ready = false;

// Brings up the job in a fixed order: the batch state first, because it clears the database, then
// the import, then the frame from the extent of the imported layer 1, and the parameters last.
// Returns false at the first step that fails.
bool prepare() {
    if (g_ready)
        return true;
    if (!std::filesystem::exists(k_board))
        return false;
    prepare_batch_job();
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    if (!import_gerber_file(CString(k_board.c_str()), 1))
        return false;
    if (!set_frame_rect(layers_extent({1})))
        return false;
    const std::string ini = scratch_folder() + "/camtek.ini";
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // flushed and closed before load_camtek_parameters runs.
    std::ofstream(ini) << "[Station Parameters]\nFILE_CONVENTION=2\n[Table Parameters]\n"
                          "INSPECTION_WIDTH_MAXIMUM=100000\nINSPECTION_HEIGHT_MAXIMUM=100000\n"
                          "[Frame Parameters]\nFRAME_WIDTH=1024\nFRAME_HEIGHT=1000\n"
                          "OVERLAP_X_MINIMUM=20\nOVERLAP_Y_MINIMUM=20\n"
                          "[Resolutions-Magnifications]\nMAG_1=1000\n"
                          "[Resolution LUT Panel]\nMAG_1=1.0\n";
    g_camtek_ini_path = ini.c_str();
    g_camtek_outdir = (scratch_folder() + "/out").c_str();
    if (!load_camtek_parameters())
        return false;
    // Assigned after the load, so these values hold whatever the loading put there.
    g_aoi_parameters->job_name = "BENCH";
    g_aoi_parameters->resolution = 1.0;
    g_aoi_parameters->winsock = 0;
    g_aoi_parameters->include_drill = 0;
    g_ready = true;
    return true;
}

void BM_AoiReferenceLargestBoard(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("the largest board of the test data is missing or did not load");
        return;
    }
    for (auto _ : state)
        if (!CAMTEKWriteReference("1")) {
            state.SkipWithError("the reference failed");
            return;
        }
    // Read after the loop, when the reference has been written: a grid of 4 by 3 frames reports
    // 12.
    state.counters["frames"] = double(g_aoi_parameters->frames_x * g_aoi_parameters->frames_y);
}
// The fixed count makes the library run exactly three passes instead of choosing a number from the
// measured time.
BENCHMARK(BM_AoiReferenceLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderSameAreaLargestBoard(benchmark::State& state) {
    // One reference is written before the loop, outside the timing, so that the origin and far
    // corner read below belong to a finished reference of this board.
    if (!prepare() || !CAMTEKWriteReference("1")) {
        state.SkipWithError("the largest board of the test data is missing or did not load");
        return;
    }
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    const double per_mil = g_db_units_per_mil;
    // Scales the corners to database units and drops any fraction towards zero: at 1000 units per
    // mil, 12.5 becomes 12500.
    const lRECT area(int32_t(p.origin_x * per_mil), int32_t(p.origin_y * per_mil),
                     int32_t(p.far_x * per_mil), int32_t(p.far_y * per_mil));
    for (auto _ : state) {
        // A new job in every pass means its construction is timed along with the drawing, and no
        // pass starts from an already drawn raster.
        RENDER_JOB job(false, &area, 1.0, false, nullptr, nullptr, 0, true);
        if (!job.render_layer_list({1})) {
            state.SkipWithError("the render failed");
            return;
        }
        benchmark::DoNotOptimize(job.raster().bits());
    }
}
BENCHMARK(BM_RenderSameAreaLargestBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
