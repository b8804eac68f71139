// The GDS-TXT reader on a layout of 10^6 vertices: 10,000 boundaries of 100 vertices each (a
// 99-sided ring closed on its first vertex), 1 nm units, read into an empty metric job. The
// figure to compare with KLayout's strm2gds on the same text (at most twice its time); KLayout is
// not part of the build's tools, so the comparison is made by hand.

#include "bench/support/empty_import_job.h"
#include "foundation/units.h"
#include "importers/GDS_TXT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int k_rings = 10000;
constexpr int k_vertices = 100;

const std::string& layout_path() {
    static const std::string path = [] {
        static const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("quillon-bench-gds-txt-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        const std::string p = (folder / "layout.txt").string();
        std::ofstream out(p, std::ios::binary);
        out << "HEADER 5;\nBGNLIB;\nUNITS;\nPHYSUNITS 1e-09\n";
        for (int i = 0; i < k_rings; ++i) {
            const long cx = (i % 100) * 300000L, cy = (i / 100) * 300000L;
            out << "BOUNDARY\nLAYER 1;\nXY " << k_vertices << "\n";
            for (int k = 0; k < k_vertices; ++k) {
                const double a = 2 * 3.141592653589793 * (k % (k_vertices - 1)) / (k_vertices - 1);
                out << "X:" << cx + std::lround(100000 * std::cos(a))
                    << "; Y:" << cy + std::lround(100000 * std::sin(a)) << ";\n";
            }
            out << "ENDEL\n";
        }
        out << "ENDLIB\n";
        return p;
    }();
    return path;
}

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

} // namespace
