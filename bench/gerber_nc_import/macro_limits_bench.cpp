// Aperture macros at the reader's limits: a definition of 100,000 primitives (each appended to
// the primitive list once, not recounted), and hostile files that end at a limit. Targets: the
// 100,000-primitive definition well under a second; each hostile file under the seconds its
// limit allows (docs/reader_limits.md).

#include "database/aperture_primitives.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/HeadlessMessageSink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void quiet() {
    static HeadlessMessageSink sink(nullptr);
    // The sink is static because its pointer stays installed after this function returns.
    set_message_sink(&sink);
    g_verbosity = 0;
    RESOLUTION = 1000;
}

std::string temp_file(const std::string& name, const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    const std::string path =
        std::string(dir ? dir : "/tmp") + "/quillon_bench_" + std::to_string(getpid()) + "_" + name;
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the importer opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::string k_head = "%FSLAX24Y24*%%MOIN*%\n";

// Builds one macro of n small circles and flashes it once. The index is split into a column and a
// row so that no two centres coincide: k = 12345 gives x 345e-4 and y 12e-4.
std::string many_primitives(int n) {
    std::string s = k_head + "%AMMANY*";
    for (int k = 0; k < n; ++k)
        s += "1,1,0.001," + std::to_string(k % 1000) + "e-4," + std::to_string(k / 1000) + "e-4*";
    return s + "%\n%ADD10MANY*%\nD10*X0Y0D03*M02*\n";
}

// Builds macros L0 to L<levels>, where each one calls the next `calls` times and the last holds
// the leaf. The file grows with levels * calls but the expansion with calls to the power of
// levels: 2 levels of 3 calls are 6 call lines and 9 leaves. Writing starts at the leaf, so each
// macro is defined before one that calls it.
std::string call_tree(int levels, int calls, const std::string& leaf) {
    std::string s = k_head + "%AML" + std::to_string(levels) + "*" + leaf + "%\n";
    for (int k = levels - 1; k >= 0; --k) {
        s += "%AML" + std::to_string(k) + "*";
        for (int i = 0; i < calls; ++i)
            s += "122,L" + std::to_string(k + 1) + ",0,0*";
        s += "%\n";
    }
    return s + "%ADD10L0*%\nD10*X0Y0D03*M02*\n";
}

// With expect_ok false a refused import is the expected result, and one that succeeds is reported
// as an error. The job is emptied before each import, within the timed loop, and once more at the
// end; the input file is then deleted.
void import_repeatedly(benchmark::State& state, const std::string& path, bool expect_ok) {
    quiet();
    init_gerber_options(g_import_options, true);
    for (auto _ : state) {
        clear_database(true, false);
        if (import_gerber_file(path.c_str(), 1) != expect_ok)
            state.SkipWithError(expect_ok ? "import failed" : "the limit was not reached");
    }
    clear_database(true, false);
    std::remove(path.c_str());
}

void BM_MacroDefinitionOf100000Primitives(benchmark::State& state) {
    import_repeatedly(state, temp_file("many.gbr", many_primitives(100000)), true);
}
BENCHMARK(BM_MacroDefinitionOf100000Primitives)->Unit(benchmark::kMillisecond);

// 8 levels of 10 calls would reach 10^8 leaves from only 80 call lines. The leaf just assigns a
// variable, so it draws nothing that could be counted instead of visits.
void BM_CallTreeOfEmptyLeavesEndsAtTheVisitLimit(benchmark::State& state) {
    import_repeatedly(state, temp_file("empty_tree.gbr", call_tree(8, 10, "$1=1*")), false);
}
BENCHMARK(BM_CallTreeOfEmptyLeavesEndsAtTheVisitLimit)->Unit(benchmark::kMillisecond);

// 10^5 leaves with a 10,000-vertex polygon each would come to 10^9 vertices.
void BM_CallTreeOfPolygonsEndsAtTheVertexLimit(benchmark::State& state) {
    import_repeatedly(
        state, temp_file("polygon_tree.gbr", call_tree(5, 10, "5,1,10000,0,0,0.1,0*")), false);
}
BENCHMARK(BM_CallTreeOfPolygonsEndsAtTheVertexLimit)->Unit(benchmark::kMillisecond);

// Each pass fills a new buffer. From 1000 to 100,000 appends the time should grow about a
// hundredfold; a recount on every append would make it grow far faster.
void BM_PrimListBufferAppend(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        PrimListBuffer b;
        for (int k = 0; k < n; ++k)
            b.append_circle(1, 10, k, 0);
        benchmark::DoNotOptimize(b.header()->count);
    }
}
BENCHMARK(BM_PrimListBufferAppend)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
