// The three design-rule engines side by side on one copper layer and on a 5 x 5 panel of it
// (bench/export/make_panel.py), every gap kind at 8 mil: the raster engine at 1 mil pixels, the
// vector engine on the exact element outlines, the contour engine on the merged copper (its
// merge included), and GEOS (libgeos-dev, benchmarks only) measuring the same pairs of merged
// areas: an STR tree of the areas, then GEOSDistance for every pair whose boxes come within the
// rule (the merge not timed); and the widths below the rule of the raster and the vector
// measures. Counter "pairs": area pairs closer than the rule. Goals: the
// raster engine faster than the vector engine on the panel, the vector engine at most twice
// the GEOS time.
//
// The board is KiCad's StickHub top copper (kicad9/StickHub/gerber/StickHub-F_Cu.gtl).
//
// Measured on the shared build machine (load about 24, five builds and fuzzers beside it),
// milliseconds, board / 5 x 5 panel: raster 26 / 711, vector 65 / 1527, contour 147 / 3937,
// GEOS 751 / 19202 (71 / 1775 pairs of areas below 8 mil; 253 / 6403 vector findings). Raster
// is 2.1 times faster than vector on the panel (its areas labelled without a look-up below
// copper; 1.26 before); vector takes 0.09 of the GEOS time on the board and 0.08 on the panel
// (at most 2x asked). The widths below 8 mil: raster necks 26 / 728 (269 / 6748 places),
// vector element widths 693 / 15583 (589 / 14725 elements; the regions' narrowest places
// dominate).
//
// (The clockblock board's top copper, the first choice, is not among the shared test data.)

#include "analyses/engines/contour_drc.h"
#include "analyses/engines/raster_drc.h"
#include "analyses/engines/vector_drc.h"
#include "bench/support/empty_import_job.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "support/densified_ring.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/checkout_paths.h"
#include <unistd.h>

namespace {

const char* const k_board = "kicad9/StickHub/gerber/StickHub-F_Cu.gtl";

// Imports the board (copies 1) or its panel (copies 5) onto layer 1 as top copper.
void load_board(int copies) {
    static int loaded = 0;
    if (loaded == copies)
        return;
    empty_import_job();
    install_boolean_engine();
    const std::filesystem::path source = std::filesystem::path(QUILLON_TESTDATA_DIR) / k_board;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("drc_engines_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / source.filename();
    std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
    if (copies > 1) {
        const std::filesystem::path panel = folder / "panel.gtl";
        const std::string command = "/usr/bin/python3 " + std::string(QUILLON_SOURCE_DIR) +
                                    "/bench/export/make_panel.py " + file.string() + " " +
                                    panel.string() + " " + std::to_string(copies) + " " +
                                    std::to_string(copies);
        if (std::system(command.c_str()) != 0)
            std::abort();
        file = panel;
    }
    if (!import_gerber_file(file.string().c_str(), 1))
        std::abort();
    std::filesystem::remove_all(folder);
    LAYER_DESCRIPTORS[1].type = k_lt_cpu;
    LAYER_DESCRIPTORS[1].bnum = 1;
    LAYER_DESCRIPTORS[1].state |= LAYER_VISIBLE;
    loaded = copies;
}

DRC_PARAMETERS bench_rules() {
    DRC_PARAMETERS r;
    r.trace_trace = r.trace_pad = r.pad_pad = int32_t(std::llround(8 * g_db_units_per_mil));
    r.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    r.max_errors = 0;
    return r;
}

void BM_Raster(benchmark::State& state) {
    load_board(int(state.range(0)));
    const DRC_PARAMETERS rules = bench_rules();
    size_t found = 0;
    for (auto _ : state) {
        std::vector<CDRCViolation> out;
        run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), 1.0, out);
        found = out.size();
    }
    state.counters["violations"] = double(found);
}

void BM_Vector(benchmark::State& state) {
    load_board(int(state.range(0)));
    const DRC_PARAMETERS rules = bench_rules();
    size_t found = 0;
    for (auto _ : state) {
        std::vector<CDRCViolation> out;
        run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), out);
        found = out.size();
    }
    state.counters["violations"] = double(found);
}

void BM_Contour(benchmark::State& state) {
    load_board(int(state.range(0)));
    const DRC_PARAMETERS rules = bench_rules();
    size_t found = 0;
    for (auto _ : state) {
        std::vector<CDRCViolation> out;
        run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), out);
        found = out.size();
    }
    state.counters["violations"] = double(found);
}

// The widths below the rule: the raster's necks and the vector's element widths.
void BM_RasterWidths(benchmark::State& state) {
    load_board(int(state.range(0)));
    const int32_t rule = bench_rules().trace_trace;
    size_t found = 0;
    for (auto _ : state)
        found = raster_area_widths(LAYER_CHOOSER_BASE::all_layers(), rule, 1.0).size();
    state.counters["places"] = double(found);
}

void BM_VectorWidths(benchmark::State& state) {
    load_board(int(state.range(0)));
    const int32_t rule = bench_rules().trace_trace;
    size_t found = 0;
    for (auto _ : state)
        found = vector_element_widths(LAYER_CHOOSER_BASE::all_layers(), rule).size();
    state.counters["elements"] = double(found);
}

void geos_notice(const char*, void*) {}

void BM_Geos(benchmark::State& state) {
    load_board(int(state.range(0)));
    POLARITY_STACK stack;
    if (!layer_polarity_stack_all(stack, 1))
        std::abort();
    lPOLYGROUP_CHAIN areas = merge_polarity_stack(stack);
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSContext_setNoticeMessageHandler_r(ctx, geos_notice, nullptr);
    GEOSContext_setErrorMessageHandler_r(ctx, geos_notice, nullptr);
    std::vector<GEOSGeometry*> geoms;
    auto ring = [&](const lPOLY& p) {
        const std::vector<dPOINT> pts = densified_ring(p, 0.5);
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size() + 1), 2);
        for (size_t i = 0; i <= pts.size(); ++i) {
            const dPOINT& q = pts[i % pts.size()];
            GEOSCoordSeq_setXY_r(ctx, seq, unsigned(i), q.x, q.y);
        }
        return GEOSGeom_createLinearRing_r(ctx, seq);
    };
    for (const lPOLYGROUP* g = areas.head; g; g = g->next) {
        if (!g->polygons || g->polygons->count < 3)
            continue;
        std::vector<GEOSGeometry*> holes;
        for (const lPOLY* h = g->polygons->next; h; h = h->next)
            if (h->count >= 3)
                holes.push_back(ring(*h));
        geoms.push_back(GEOSGeom_createPolygon_r(ctx, ring(*g->polygons), holes.data(),
                                                 unsigned(holes.size())));
    }
    const double rule = bench_rules().trace_trace;
    size_t pairs = 0;
    for (auto _ : state) {
        GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
        for (size_t i = 0; i < geoms.size(); ++i)
            GEOSSTRtree_insert_r(ctx, tree, geoms[i], reinterpret_cast<void*>(i));
        struct QUERY {
            GEOSContextHandle_t ctx;
            const std::vector<GEOSGeometry*>* geoms;
            size_t self;
            double rule;
            size_t pairs;
        } q{ctx, &geoms, 0, rule, 0};
        for (size_t i = 0; i < geoms.size(); ++i) {
            double x0, y0, x1, y1;
            GEOSGeom_getXMin_r(ctx, geoms[i], &x0);
            GEOSGeom_getYMin_r(ctx, geoms[i], &y0);
            GEOSGeom_getXMax_r(ctx, geoms[i], &x1);
            GEOSGeom_getYMax_r(ctx, geoms[i], &y1);
            GEOSGeometry* box =
                GEOSGeom_createRectangle_r(ctx, x0 - rule, y0 - rule, x1 + rule, y1 + rule);
            q.self = i;
            GEOSSTRtree_query_r(
                ctx, tree, box,
                [](void* item, void* data) {
                    QUERY& qq = *static_cast<QUERY*>(data);
                    const size_t j = reinterpret_cast<size_t>(item);
                    if (j <= qq.self)
                        return;
                    double d = 0;
                    if (GEOSDistance_r(qq.ctx, (*qq.geoms)[qq.self], (*qq.geoms)[j], &d) &&
                        d < qq.rule)
                        ++qq.pairs;
                },
                &q);
            GEOSGeom_destroy_r(ctx, box);
        }
        GEOSSTRtree_destroy_r(ctx, tree);
        pairs = q.pairs;
    }
    state.counters["pairs"] = double(pairs);
    state.counters["areas"] = double(geoms.size());
    for (GEOSGeometry* g : geoms)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
}

BENCHMARK(BM_Raster)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Vector)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Contour)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Geos)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RasterWidths)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VectorWidths)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
