// The DFM width (neck) check at 6 mil on whole merged copper layers: check_width_of_group in
// mode 0 (necks only) for every area of the layer, as the feature-size check runs it. The layers:
// arduino-uno's top copper (tracespace; 11,379 outlines merged into 951 areas, many small ones
// with round ends), the same as a 5 x 5 production panel written by bench/export/make_panel.py
// (7.6 MB), and ekf2's layers 0 and 1 (gerbv). CPU time of this thread; the merge of the layer
// is not timed (merge_cpu_ms says what it took). Counters: findings (markers reported), areas,
// digest (of the findings' segments, in the order they came: equal digests, equal findings).
// QUILLON_WIDTH_BENCH_DUMP names a file that receives the findings, one "x1 y1 x2 y2" a line.
//
// The peer, GEOS (libgeos-dev, benchmarks only) in the same run: the erosion check of each area
// (buffer by -2.99 mil, then by +2.99 mil, the difference from the area: what copper narrower
// than 6 mil leaves), arcs chorded within 0.05 mil and its buffers with as many segments a quarter
// circle as that tolerance takes; geos_necks counts the areas whose erosion falls apart into
// more pieces than the area had (a neck cut through). geos_cpu_ms is its time, vs_geos ours over
// it.
//
// Goal: the board under 2 s, the panel under 60 s (the layer the goal was first set on is not
// among the shared test data; arduino-uno's top copper is the nearest in size and kind), with
// the same findings as before.
//
// Measured (RelWithDebInfo, one iteration each, machine load 11 to 28 on 11 cores), CPU ms of
// the check, findings; GEOS's erosion in the same run:
//
//                        before                after                   GEOS
//   arduino-uno top      4,218  1,774          806-861  1,525          373
//   its 5 x 5 panel      120,123  44,350       22,849-24,539  38,125   9,941
//   ekf2 l0              1,597  959            391-417  959            6,991
//   ekf2 l1              1,947  1,095          444-460  1,095          5,845
//
// Both goals are met; ekf2's findings are the same ones (equal digests). Before, every hole-free
// area that one coarse diagram did not show wide ran the kit's full diagram (8-20 ms an area,
// nearly all of it Boost.Polygon's exact arithmetic on the chords of round ends): 371 areas of
// arduino's, 3.0 s. Now arc centres' clearances and ever finer diagrams settle all but about 15
// (polyops/medial_axis.h, inscribed_radius_range). The 249 findings fewer on arduino (and 25
// times that on the panel) all lie in 123 areas thinner than 6 mil everywhere: 5-mil traces with
// a bend, whose inscribed circle in the bend is 5.86 mil across but whose segment through it
// runs slanting to the outer corner, 6.04 mil, so that they went on to the neck search, which
// reported the trace's own width as necks (straight traces of the same width had none). The
// necks-only check now judges an area by the circle's diameter. Earlier (ekf2, before round
// shapes far from the limit were settled from one coarse diagram): l0 25,194 ms, l1 28,397 ms.
// Ours against GEOS: 2.2x on arduino and its panel (GEOS's erosion only finds where copper is
// narrow; ours also measures each place), 0.06-0.08x on ekf2.

#include "analyses/dfm/width_spacing.h"
#include "bench/support/empty_import_job.h"
#include "bench/support/thread_cpu_clock.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "tests/support/densified_ring.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/checkout_paths.h"
#include <unistd.h>

namespace {

struct LAYER_CASE {
    const char* name;
    const char* file; // below the shared test data
    int copies;       // 1: the layer; n: an n x n panel of it
};

const LAYER_CASE k_cases[] = {
    {"arduino-uno top", "tracespace/boards/arduino-uno/arduino-uno.cmp", 1},
    {"arduino-uno top, 5 x 5 panel", "tracespace/boards/arduino-uno/arduino-uno.cmp", 5},
    {"ekf2 l0", "gerbv/example/ekf2/l0.grb", 1},
    {"ekf2 l1", "gerbv/example/ekf2/l1.grb", 1},
};

struct MERGED {
    lPOLYGROUP_CHAIN areas;
    double merge_cpu = 0;
};

// The layer (or its panel) imported into an empty job and its polarity stack merged.
bool load_areas(const LAYER_CASE& c, MERGED& out) {
    empty_import_job();
    install_boolean_engine();
    std::filesystem::path file = std::filesystem::path(QUILLON_TESTDATA_DIR) / c.file;
    std::filesystem::path folder;
    if (c.copies > 1) {
        folder = std::filesystem::temp_directory_path() /
                 ("dfm_width_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::filesystem::path panel = folder / "panel.gbr";
        const std::string command = "/usr/bin/python3 " + std::string(QUILLON_SOURCE_DIR) +
                                    "/bench/export/make_panel.py " + file.string() + " " +
                                    panel.string() + " " + std::to_string(c.copies) + " " +
                                    std::to_string(c.copies);
        if (std::system(command.c_str()) != 0)
            return false;
        file = panel;
    }
    const bool imported = import_gerber_file(file.string().c_str(), 1);
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    if (!imported)
        return false;
    POLARITY_STACK stack;
    if (!layer_polarity_stack(stack, 1))
        return false;
    const double cpu = thread_cpu_seconds();
    out.areas = merge_polarity_stack(stack);
    out.merge_cpu = thread_cpu_seconds() - cpu;
    return true;
}

class FINDINGS : public DIM_VIOLATION_COLLECTOR {
public:
    void callback(const END_PTS& s, uint32_t, const lPOLY*) override {
        segments.push_back(s);
        for (const int32_t v : {s.p1.x, s.p1.y, s.p2.x, s.p2.y}) {
            digest ^= uint64_t(uint32_t(v));
            digest *= 1099511628211ull;
        }
    }
    std::vector<END_PTS> segments;
    uint64_t digest = 1469598103934665603ull;
};

GEOSGeometry* geos_ring(GEOSContextHandle_t ctx, const lPOLY& p, double sagitta) {
    const std::vector<dPOINT> pts = densified_ring(p, sagitta);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size() + 1), 2);
    for (size_t k = 0; k <= pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k % pts.size()].x, pts[k % pts.size()].y);
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

void geos_quiet(const char*, void*) {}

void BM_DfmWidthCheck(benchmark::State& state) {
    const LAYER_CASE& c = k_cases[state.range(0)];
    MERGED merged;
    if (!load_areas(c, merged)) {
        state.SkipWithError((std::string("the layer did not load: ") + c.file).c_str());
        return;
    }
    const double mil = g_db_units_per_mil;
    const uint32_t limit = uint32_t(std::llround(6 * mil));
    FINDINGS findings;
    double cpu = 0;
    for (auto _ : state) {
        findings = FINDINGS();
        const double start = thread_cpu_seconds();
        WIDTH_CHECK_PARAMS params;
        params.mode = 0;
        params.feature_limit = limit;
        params.sliver_limit = limit;
        params.target = &findings;
        check_width_of_chain(params, merged.areas);
        cpu = thread_cpu_seconds() - start;
    }
    if (const char* dump = std::getenv("QUILLON_WIDTH_BENCH_DUMP")) {
        std::ofstream f(dump);
        for (const END_PTS& s : findings.segments)
            f << s.p1.x << ' ' << s.p1.y << ' ' << s.p2.x << ' ' << s.p2.y << '\n';
    }

    // The peer: the erosion check of every area.
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSContext_setNoticeMessageHandler_r(ctx, geos_quiet, nullptr);
    GEOSContext_setErrorMessageHandler_r(ctx, geos_quiet, nullptr);
    const double sagitta = 0.05 * mil;
    // Just under half the limit: copper exactly as wide as the limit is not below it.
    const double half = double(limit) / 2 - 0.01 * mil;
    const int quadsegs = int(std::ceil((M_PI / 2) / (2 * std::acos(1 - sagitta / half))));
    std::vector<GEOSGeometry*> polys;
    for (const lPOLYGROUP* g = merged.areas.head; g; g = g->next) {
        if (!g->polygons || g->polygons->count < 2)
            continue;
        std::vector<GEOSGeometry*> holes;
        for (const lPOLY* h = g->holes(); h; h = h->next)
            holes.push_back(geos_ring(ctx, *h, sagitta));
        polys.push_back(GEOSGeom_createPolygon_r(ctx, geos_ring(ctx, *g->polygons, sagitta),
                                                 holes.data(), unsigned(holes.size())));
    }
    size_t necks = 0;
    const double start = thread_cpu_seconds();
    for (GEOSGeometry* p : polys) {
        GEOSGeometry* eroded = GEOSBuffer_r(ctx, p, -half, quadsegs);
        GEOSGeometry* opened = eroded ? GEOSBuffer_r(ctx, eroded, half, quadsegs) : nullptr;
        GEOSGeometry* narrow = opened ? GEOSDifference_r(ctx, p, opened) : nullptr;
        if (eroded && !GEOSisEmpty_r(ctx, eroded) && GEOSGetNumGeometries_r(ctx, eroded) > 1)
            ++necks;
        for (GEOSGeometry* g : {eroded, opened, narrow})
            if (g)
                GEOSGeom_destroy_r(ctx, g);
    }
    const double geos_cpu = thread_cpu_seconds() - start;
    for (GEOSGeometry* p : polys)
        GEOSGeom_destroy_r(ctx, p);
    GEOS_finish_r(ctx);

    std::printf("%s: width check %.0f ms, %zu findings (digest %016llx); GEOS erosion %.0f ms, "
                "%zu necked areas; %d areas, merge %.0f ms\n",
                c.name, 1000 * cpu, findings.segments.size(),
                static_cast<unsigned long long>(findings.digest), 1000 * geos_cpu, necks,
                merged.areas.count(), 1000 * merged.merge_cpu);
    state.counters["cpu_ms"] = 1000 * cpu;
    state.counters["findings"] = double(findings.segments.size());
    state.counters["digest"] = double(findings.digest >> 12);
    state.counters["areas"] = double(merged.areas.count());
    state.counters["merge_cpu_ms"] = 1000 * merged.merge_cpu;
    state.counters["geos_cpu_ms"] = 1000 * geos_cpu;
    state.counters["geos_necks"] = double(necks);
    state.counters["vs_geos"] = geos_cpu > 0 ? cpu / geos_cpu : 0;
    const double goal_s = c.copies > 1 ? 60 : 2;
    state.counters["goal_met"] = cpu < goal_s ? 1 : 0;
    clear_database(true, true);
    clear_aperture_tables();
}
BENCHMARK(BM_DfmWidthCheck)
    ->DenseRange(0, 3)
    ->ArgName("layer")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
