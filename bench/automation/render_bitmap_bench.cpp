// RenderBitmap of 2000 x 2000 pixels of the largest board of the shared test data, into a memfd
// passed as a client passes it, side by side with the bitmap file of the same window (frame mode
// at the same resolution, as PrintToBMPFile writes it). RenderBitmap should take at most 1.2
// times the file.

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/render_members.h"
#include "export/BmpOutput.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "view/RENDER_JOB.h"

#include "bench/export/batch_job.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Two benchmarks time the drawing of one square window of an imported layer: one runs a
// RenderBitmap request through the automation call path, the other writes a bitmap file. Both call
// prepare() first, which loads the board once and leaves the centre and window in the globals
// below. The request is given the centre, the file output the window, so the two figures are
// comparable only while both describe the same area.
const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
constexpr int k_side = 2000;
constexpr double k_dpi = 1000.0;

// Set only when prepare() has got through every step, so the second benchmark reuses the loaded
// board, while a failed attempt starts again from the top.
bool g_ready = false;
lRECT g_window;
lPOINT g_centre;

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
    const lRECT data = layers_extent({1});
    // Added in 64 bits, because the sum of two int32_t coordinates can overflow 32 bits.
    g_centre = lPOINT(int32_t((int64_t(data.xmin) + data.xmax) / 2),
                      int32_t((int64_t(data.ymin) + data.ymax) / 2));
    // The window RenderBitmap draws: k_side pixels of the resolution around the centre.
    const double side = k_side * 1000.0 / k_dpi * g_db_units_per_mil;
    // An odd side puts the extra unit on the high side: 2001 gives hx 1001 and a window from
    // centre - 1000 to centre + 1001, while 2000 gives 1000 both ways.
    const double hx = std::floor((side + 1) / 2);
    g_window = lRECT(int32_t(g_centre.x + hx - side), int32_t(g_centre.y + hx - side),
                     int32_t(g_centre.x + hx), int32_t(g_centre.y + hx));
    install_render_automation_members();
    g_ready = true;
    return true;
}

void BM_RenderBitmapIntoMemfd(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("the largest board of the test data is missing or did not load");
        return;
    }
    CScriptServer server;
    server.peer_pid = ::getpid();
    const int fd = ::memfd_create("render_bench", MFD_CLOEXEC);
    // One bit per pixel, each row padded to 16 bits: 2000 pixels take 125 words or 250 bytes, so
    // 2000 rows need 500,000 bytes.
    const size_t bytes = size_t(k_side + 15) / 16 * 2 * k_side;
    if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0) {
        state.SkipWithError("no memfd");
        return;
    }
    server.passed_descriptors.push_back(fd);
    const nlohmann::json request = {
        {"id", 1},
        {"member", "RenderBitmap"},
        {"args",
         {g_centre.x / g_user_unit_factor, g_centre.y / g_user_unit_factor, k_dpi, 1.0, k_side,
          k_side, "1", 0, 0, long(::getpid())}}};
    // The request passes through its text form once; the timed loop then repeats the prepared call
    // on the same descriptor.
    const AutomationRequest parsed = parse_request_line(request.dump());
    const PreparedCall prepared = prepare_call(parsed);
    for (auto _ : state) {
        const nlohmann::json answer = run_prepared_call(parsed.id, prepared, server);
        if (answer["result"] != 1) {
            state.SkipWithError("RenderBitmap failed");
            break;
        }
    }
    ::close(fd);
}
BENCHMARK(BM_RenderBitmapIntoMemfd)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BitmapFileOfTheSameWindow(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("the largest board of the test data is missing or did not load");
        return;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quillon_render_bench_" + std::to_string(::getpid()) + ".bmp"))
                                 .string();
    BMP_OUTPUT_STATE output;
    output.set_bmp_mode(2);
    output.resolution = k_dpi;
    for (auto _ : state)
        if (!render_to_bmp(output, path.c_str(), &g_window, false)) {
            state.SkipWithError("the bitmap file failed");
            break;
        }
    // Every iteration writes the same path, so one removal is enough, also after a failed run.
    std::filesystem::remove(path);
}
BENCHMARK(BM_BitmapFileOfTheSameWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
