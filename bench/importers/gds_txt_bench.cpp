// The GDS-TXT reader on a layout of 10^6 vertices: 10,000 boundaries of 100 vertices each (a
// 99-sided ring closed on its first vertex), 1 nm units, read into an empty metric job; the
// target is at most twice the time KLayout takes to turn the same text into a GDSII stream (its
// strm2gds). The text is in the form our writer gives (UNITS line, "XY  x: y" vertices), which
// KLayout's GDS2 text reader also reads. Debian's KLayout ships no strm2gds: the second
// benchmark runs `klayout -b -r` (Debian klayout, a bench-only tool; skipped when missing) on a
// script that reads the text and writes the stream three times and reports its best processor
// time as the iteration's (manual time; its best elapsed time as a counter). On a loaded machine
// the processor times are the figures to compare: our CPU column against KLayout's Time.

#include "bench/support/empty_import_job.h"
#include "foundation/units.h"
#include "importers/GDS_TXT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int k_rings = 10000;
constexpr int k_vertices = 100;

// The private folder of the run, removed at exit.
const std::filesystem::path& bench_folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = std::filesystem::temp_directory_path() /
                                        ("quillon-bench-gds-txt-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::filesystem::permissions(f, std::filesystem::perms::owner_all);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(bench_folder(), ec);
        });
        return f;
    }();
    return folder;
}

const std::string& layout_path() {
    static const std::string path = [] {
        const std::string p = (bench_folder() / "layout.txt").string();
        std::ofstream out(p, std::ios::binary);
        out << "HEADER;\nBGNLIB\nLIBNAME lib;\nUNITS 0.001 1e-09;\nBGNSTR\nSTRNAME cell;\n\n";
        for (int i = 0; i < k_rings; ++i) {
            const long cx = (i % 100) * 300000L, cy = (i / 100) * 300000L;
            out << "\nBOUNDARY\nLAYER 1;\nDATATYPE 0;\n";
            for (int k = 0; k < k_vertices; ++k) {
                const double a = 2 * 3.141592653589793 * (k % (k_vertices - 1)) / (k_vertices - 1);
                out << (k == 0 ? "XY  " : "") << cx + std::lround(100000 * std::cos(a)) << ": "
                    << cy + std::lround(100000 * std::sin(a)) << (k + 1 == k_vertices ? ";" : "")
                    << "\n";
            }
            out << "ENDEL\n\n";
        }
        out << "ENDSTR\nENDLIB\n";
        return p;
    }();
    return path;
}

// KLayout's side: the text read and written as a GDSII stream, best of three, as processor
// time and as elapsed time in milliseconds, and the boundaries it read.
const char* const k_klayout_script = R"(import time
import pya
best_cpu = best_wall = 1e30
for run in range(3):
    c0, w0 = time.process_time(), time.perf_counter()
    layout = pya.Layout()
    layout.read(text)
    layout.write(gds)
    best_cpu = min(best_cpu, time.process_time() - c0)
    best_wall = min(best_wall, time.perf_counter() - w0)
polygons = 0
for index in layout.layer_indexes():
    polygons += layout.top_cell().shapes(index).size()
print("%.3f %.3f %d" % (best_cpu * 1e3, best_wall * 1e3, polygons))
)";

void BM_GdsTxtMillionVertices(benchmark::State& state) {
    const std::string& path = layout_path();
    for (auto _ : state) {
        state.PauseTiming();
        empty_import_job();
        RESOLUTION = 1000;
        METRIC_UNITS = 1;
        state.ResumeTiming();
        if (!GDS_TXT_READER(true, false).import_file(path.c_str(), 1)) {
            state.SkipWithError("the layout could not be read");
            return;
        }
    }
    state.counters["vertices"] = double(k_rings) * k_vertices;
}
BENCHMARK(BM_GdsTxtMillionVertices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KLayoutStrm2gdsSameLayout(benchmark::State& state) {
    if (std::system("klayout -v > /dev/null 2>&1") != 0) {
        state.SkipWithError("klayout is not installed");
        return;
    }
    const std::string& path = layout_path();
    const std::string script = (bench_folder() / "strm2gds.py").string();
    std::ofstream(script, std::ios::binary) << k_klayout_script;
    const std::string command = "QT_QPA_PLATFORM=offscreen klayout -b -r '" + script +
                                "' -rd text='" + path + "' -rd gds='" +
                                (bench_folder() / "layout.gds").string() + "' 2>/dev/null";
    for (auto _ : state) {
        FILE* p = ::popen(command.c_str(), "r");
        double cpu_ms = 0, wall_ms = 0;
        long polygons = 0;
        const bool read = p && std::fscanf(p, "%lf %lf %ld", &cpu_ms, &wall_ms, &polygons) == 3;
        if (p)
            ::pclose(p);
        if (!read || polygons != k_rings) {
            state.SkipWithError("KLayout did not read the layout");
            return;
        }
        state.SetIterationTime(cpu_ms / 1000);
        state.counters["elapsed_ms"] = wall_ms;
    }
    state.counters["vertices"] = double(k_rings) * k_vertices;
}
BENCHMARK(BM_KLayoutStrm2gdsSameLayout)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
