// A production panel: 5 x 5 copies of a real board's copper layer (make_panel.py writes them
// with offsets into the temporary folder; the panel is not part of the sources), rendered at
// 300 dots per inch over the same window by `quillon /makebmp` and by `gerbv -x png`. The two
// programs run alternately, each in its own child process, and the medians of their CPU times
// (user plus system) and peak resident sizes are compared.
//
// Goals (counters; "goals_met" is 1 when all three hold):
//   cpu_ratio             quillon's CPU time over gerbv's: at most 0.10
//   peak_over_raster_MB   quillon's peak resident size less the one-bit raster: at most 40 MB
//   import_s_per_10MB     the import call alone (CPU time around it, in a child of this
//                         process): under 0.25 s per 10 MB of input

#include "bench/support/median.h"
#include "export/BatchBitmap.h"
#include "support/checkout_paths.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
const std::string k_script = std::string(QUILLON_BENCH_DIR) + "/export/make_panel.py";
constexpr double k_dpi = 300;
constexpr int k_rounds = 5;

// The panel and its window in inches (x1, y1, x2, y2); false when the script failed.
bool make_panel(const std::string& panel, double window[4]) {
    ChildUsage usage;
    if (!run_program({"python3", k_script, k_board, panel, "5", "5"}, usage))
        return false;
    std::ifstream in(panel + ".window");
    return bool(in >> window[0] >> window[1] >> window[2] >> window[3]);
}

// User plus system CPU seconds of this process so far.
double own_cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec) + double(ru.ru_stime.tv_sec) +
           1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

std::string inches(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

void BM_PanelMakeBmpVersusGerbv(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the board's copper layer is missing from the test data");
        return;
    }
    const std::string panel = scratch("quillon_panel.gbr");
    double window[4] = {};
    if (!make_panel(panel, window)) {
        state.SkipWithError("make_panel.py failed (python3 is needed)");
        return;
    }
    const double input_mb = double(std::filesystem::file_size(panel)) / 1e6;
    const std::string params = scratch("quillon_panel.prm");
    const std::string bmp = scratch("quillon_panel.bmp");
    std::ofstream(params) << "Gerber=" << panel << "\noutput=" << bmp << "\ndpi=" << k_dpi
                          << "\nunits=inch\nframe=(" << inches(window[0]) << ","
                          << inches(window[1]) << ")(" << inches(window[2]) << ","
                          << inches(window[3]) << ")\n";
    const std::vector<std::string> quillon = {QUILLON_PROGRAM, "/makebmp", params};
    const std::vector<std::string> gerbv = {
        "gerbv",
        "-x",
        "png",
        "--border=0",
        "--dpi=" + inches(k_dpi),
        "--origin=" + inches(window[0]) + "x" + inches(window[1]),
        "--window_inch=" + inches(window[2] - window[0]) + "x" + inches(window[3] - window[1]),
        "-o",
        scratch("quillon_panel_gerbv.png"),
        panel};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<double> q_cpu, q_peak, g_cpu, g_peak, import_cpu;
    for (auto _ : state) {
        for (int round = 0; round < k_rounds; ++round) {
            ChildUsage q, g, import;
            if (!run_program(quillon, q)) {
                state.SkipWithError("quillon /makebmp failed");
                return;
            }
            if (!run_program(gerbv, g)) {
                state.SkipWithError("gerbv failed or is not installed");
                return;
            }
            // The import's own CPU time, measured inside the child around the import call.
            const std::string import_time = scratch("quillon_panel_import.txt");
            const bool imported = run_child(
                [&] {
                    prepare_batch_job();
                    const double start = own_cpu_seconds();
                    const bool ok = import_gerber_for_batch(panel.c_str()).imported;
                    std::ofstream(import_time) << own_cpu_seconds() - start << "\n";
                    return ok;
                },
                import);
            std::ifstream read_back(import_time);
            if (!imported || !(read_back >> import.cpu_s)) {
                state.SkipWithError("the import of the panel failed");
                return;
            }
            q_cpu.push_back(q.cpu_s);
            q_peak.push_back(double(q.peak_kb) / 1024);
            g_cpu.push_back(g.cpu_s);
            g_peak.push_back(double(g.peak_kb) / 1024);
            import_cpu.push_back(import.cpu_s);
        }
        state.SetIterationTime(median(q_cpu));
    }
    // The one-bit raster as the program sizes it: rows padded to 32 pixels plus a spare word.
    const double w = std::round((window[2] - window[0]) * k_dpi);
    const double h = std::round((window[3] - window[1]) * k_dpi);
    const double raster_mb = (std::ceil(w / 32) * 32 + 32) / 8 * h / (1 << 20);
    const double cpu_ratio = median(q_cpu) / median(g_cpu);
    const double over_raster = median(q_peak) - raster_mb;
    const double import_per_10mb = median(import_cpu) / input_mb * 10;
    state.counters["input_MB"] = input_mb;
    state.counters["raster_MB"] = raster_mb;
    state.counters["quillon_cpu_s"] = median(q_cpu);
    state.counters["gerbv_cpu_s"] = median(g_cpu);
    state.counters["cpu_ratio"] = cpu_ratio;
    state.counters["quillon_peak_MB"] = median(q_peak);
    state.counters["gerbv_peak_MB"] = median(g_peak);
    state.counters["peak_ratio"] = median(q_peak) / median(g_peak);
    state.counters["peak_over_raster_MB"] = over_raster;
    state.counters["import_s_per_10MB"] = import_per_10mb;
    state.counters["goals_met"] =
        (cpu_ratio <= 0.10 && over_raster <= 40 && import_per_10mb < 0.25) ? 1 : 0;
    for (const std::string& f :
         {panel, panel + ".window", params, bmp, scratch("quillon_panel.txt"),
          scratch("quillon_panel_gerbv.png"), scratch("quillon_panel_import.txt")})
        std::filesystem::remove(f);
}
BENCHMARK(BM_PanelMakeBmpVersusGerbv)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
