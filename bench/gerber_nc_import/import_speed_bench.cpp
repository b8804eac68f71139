// The Gerber import's speed in megabytes of input per second of CPU, on real copper layers of
// the shared test boards and on 5 x 5 production panels of them (make_panel.py repeats a
// layer's body with moved coordinates under its header, as a panelising tool writes it), with
// gerbv reading the same file in the same run.
//
// Counters per input:
//   input_MB        the file's size
//   MB_per_s        input over the median CPU time of the import call (the reader, the sink and
//                   the database insertion; clearing the job between rounds is not counted),
//                   of at least 5 rounds and 1 s of import in all
//   best_MB_per_s   the same over the fastest round (on a busy machine the steadier figure)
//   gerbv_MB_per_s  input over gerbv's median CPU time for `gerbv -x png --dpi=5` (its parse,
//                   with a five-dots-per-inch render that costs next to nothing), in a child
//   vs_gerbv        MB_per_s over gerbv_MB_per_s
//   pads, traces, arcs, polygons  the elements made
//   job_digest      (the label) FNV-1a hash of the whole job as the job file writes it: what
//                   the import made, exactly; equal before and after a change to the reader
//   goal_met        1 when a panel reads at 80 MB/s or more (single layers: always 1)

#include "bench/export/child_run.h"
#include "bench/support/empty_import_job.h"
#include "bench/support/median.h"
#include "bench/support/thread_cpu_clock.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/job_file.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/HeadlessMessageSink.h"
#include "support/checkout_paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double k_goal_mb_per_s = 80.0;
// Rounds per input: at least k_rounds and at least k_min_cpu_s of import CPU in all (a single
// layer takes milliseconds), at most k_max_rounds.
constexpr int k_rounds = 5;
constexpr int k_max_rounds = 100;
constexpr double k_min_cpu_s = 1.0;
constexpr int k_gerbv_rounds = 3;

struct INPUT {
    const char* name;
    const char* relative; // below the shared test data
};

// KiCad 9 copper (regions for the zones, round-rectangle macros, X2 object attributes), an
// older CAD tool's top copper (flashes and draws only) and the largest KiCad copper layer.
const INPUT k_inputs[] = {
    {"StickHub_F_Cu", "kicad9/StickHub/gerber/StickHub-F_Cu.gtl"},
    {"arduino_uno_cmp", "tracespace/boards/arduino-uno/arduino-uno.cmp"},
    {"pic_programmer_B_Cu", "kicad9/pic_programmer/gerber/pic_programmer-bottom_layer.gbl"},
};

void quiet() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    RESOLUTION = 1000;
}

uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (const uint8_t b : bytes)
        h = (h ^ b) * 16777619u;
    return h;
}

// The input as read: the test file itself, or its panel written once into the scratch folder
// (empty when the script failed).
std::string input_path(const INPUT& input, bool panel) {
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + input.relative;
    if (!panel)
        return source;
    return scratch_panel(source, std::string(input.name) + "_panel.gbr");
}

void BM_GerberImportSpeed(benchmark::State& state, const INPUT& input, bool panel) {
    quiet();
    const std::string path = input_path(input, panel);
    if (path.empty() || !std::filesystem::exists(path)) {
        state.SkipWithError("the input is missing (test data, or python3 for the panel)");
        return;
    }
    const double input_mb = double(std::filesystem::file_size(path)) / 1e6;
    std::vector<double> cpu;
    int counts[4] = {};
    uint32_t digest = 0;
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < k_max_rounds && (round < k_rounds || total < k_min_cpu_s);
             ++round) {
            empty_import_job();
            const double start = thread_cpu_seconds();
            const bool ok = import_gerber_file(path.c_str(), 1);
            const double spent = thread_cpu_seconds() - start;
            if (!ok) {
                state.SkipWithError("import failed");
                return;
            }
            cpu.push_back(spent);
            total += spent;
            for (int k = 0; k < 4; ++k)
                counts[k] = g_import_sink.emitted(k);
            std::vector<uint8_t> image;
            if (!save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers())) {
                state.SkipWithError("the job image could not be made");
                return;
            }
            const uint32_t d = fnv1a(image);
            if (round > 0 && d != digest) {
                state.SkipWithError("two imports of one file made different jobs");
                return;
            }
            digest = d;
        }
        state.SetIterationTime(median(cpu));
    }
    empty_import_job();
    std::vector<double> gerbv_cpu;
    const std::string png = scratch("gerbv_speed.png");
    for (int round = 0; round < k_gerbv_rounds; ++round) {
        ChildUsage g;
        if (!run_program({"gerbv", "-x", "png", "--dpi=5", "-o", png, path}, g))
            break;
        gerbv_cpu.push_back(g.cpu_s);
    }
    const double mb_per_s = input_mb / median(cpu);
    state.counters["input_MB"] = input_mb;
    state.counters["MB_per_s"] = mb_per_s;
    state.counters["best_MB_per_s"] = input_mb / *std::min_element(cpu.begin(), cpu.end());
    state.counters["rounds"] = double(cpu.size());
    if (!gerbv_cpu.empty()) {
        const double gerbv = input_mb / median(gerbv_cpu);
        state.counters["gerbv_MB_per_s"] = gerbv;
        state.counters["vs_gerbv"] = mb_per_s / gerbv;
    }
    state.counters["pads"] = counts[0];
    state.counters["traces"] = counts[1];
    state.counters["arcs"] = counts[2];
    state.counters["polygons"] = counts[3];
    char label[32];
    std::snprintf(label, sizeof label, "job_digest=%08x", unsigned(digest));
    state.SetLabel(label);
    state.counters["goal_met"] = !panel || mb_per_s >= k_goal_mb_per_s ? 1 : 0;
}

const bool registered = [] {
    for (const INPUT& input : k_inputs)
        for (const bool panel : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("BM_GerberImportSpeed/") + input.name + (panel ? "_panel5x5" : ""))
                    .c_str(),
                [&input, panel](benchmark::State& s) { BM_GerberImportSpeed(s, input, panel); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    return true;
}();

} // namespace
