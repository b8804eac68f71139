// The polygon outputs on the pours of the largest board of the shared test data
// (hellboard.back, 2176 regions): filling them with traces of a 5 mil round aperture should take
// at most twice their strip export; and the triangles of the 3-D data of that copper.

#include "database/DCODE_TABLE.h"
#include "export/gerber_export.h"
#include "export/triangulate_polygon.h"
#include "geometry/CHORD_PARAMS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.back.gbr";

bool load_board(benchmark::State& state) {
    if (!std::filesystem::exists(k_board)) {
        state.SkipWithError("the largest board of the test data is missing");
        return false;
    }
    prepare_batch_job();
    install_boolean_engine();
    std::vector<CString> paths{k_board.c_str()};
    if (import_gerber_files(paths, 1) != 1) {
        state.SkipWithError("the board could not be read");
        return false;
    }
    layer_desc(1).name = "hellboard.back";
    layer_desc(1).state |= 1;
    return true;
}

void export_polygons(benchmark::State& state, bool fill) {
    if (!load_board(state))
        return;
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = int32_t(5 * g_db_units_per_mil);
    define_dcode(round, 9990);
    const std::string out = scratch(fill ? "quillon_fill_bench" : "quillon_strips_bench");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        state.ResumeTiming();
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_RS274X;
        r.folder = out.c_str();
        r.quiet = true;
        r.layers = job_export_layers();
        r.settings.time_stamp_header = false;
        if (fill)
            r.settings.fill_dcode = 9990;
        else
            r.settings.field_flags |= FIELD_STRIPS;
        if (!export_layers(r).ok) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    std::filesystem::remove_all(out);
}

void BM_FillPoursWithTraces(benchmark::State& state) {
    export_polygons(state, true);
}
// The same with every offset ring through the Boolean clean-up, as before the loops were cut
// off directly.
void BM_FillPoursWithTracesAllRingsCleaned(benchmark::State& state) {
    g_offset_rings_always_cleaned = true;
    export_polygons(state, true);
    g_offset_rings_always_cleaned = false;
}
void BM_PoursAsStrips(benchmark::State& state) {
    export_polygons(state, false);
}
BENCHMARK(BM_FillPoursWithTraces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillPoursWithTracesAllRingsCleaned)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PoursAsStrips)->Unit(benchmark::kMillisecond)->Iterations(3);

// The copper's groups with their arcs as chords (as the 3-D layer files have them) are
// triangulated; the same rings go to mapbox-earcut (earcut_time.py beside this file, Debian
// python3-mapbox-earcut), whose CPU time is the counter earcut_ms (the goal: no slower than it).
void BM_TriangulateCopper(benchmark::State& state) {
    if (!load_board(state))
        return;
    GRP_QT area(1, 1);
    area.load_layer(false, true, false, 0);
    {
        CHORD_PARAMS chords; // as the 3-D layer files cut them
        chords.mode = 3;
        chords.sagitta = std::max<int32_t>(1, int32_t(0.25 * g_db_units_per_mil));
        chords.chord_length = std::max<int32_t>(1, int32_t(4 * g_db_units_per_mil));
        chords.angle = 10.0;
        area.groups.arcs_to_chords(chords);
    }
    size_t n = 0;
    for (auto _ : state) {
        n = 0;
        for (const lPOLYGROUP* g = area.groups.head; g; g = g->next) {
            TRIANGLE_LIST t;
            TriangulatePolygon(*g, t);
            n += t.size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.counters["triangles"] = double(n);
    const std::string rings = scratch("quillon_earcut_rings.txt");
    {
        std::ofstream out(rings);
        for (const lPOLYGROUP* g = area.groups.head; g; g = g->next) {
            int count = 0;
            for (const lPOLY* p = g->polygons; p; p = p->next)
                ++count;
            out << count << "\n";
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                out << p->count;
                for (int32_t i = 0; i < p->used; i += p->vertex_size(i)) {
                    const lPOINT v = p->vertex_point(i);
                    out << ' ' << v.x << ' ' << v.y;
                }
                out << "\n";
            }
        }
    }
    const std::string command = std::string("/usr/bin/python3 ") + QUILLON_BENCH_DIR +
                                "/export/earcut_time.py " + rings;
    if (FILE* p = popen(command.c_str(), "r")) {
        double ms = 0, triangles = 0;
        if (std::fscanf(p, "%lf %lf", &ms, &triangles) == 2) {
            state.counters["earcut_ms"] = ms;
            state.counters["earcut_triangles"] = triangles;
        }
        pclose(p);
    }
    std::filesystem::remove(rings);
}
BENCHMARK(BM_TriangulateCopper)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
