// Whole real copper layers against Clipper (libpolyclipping) and GEOS, both fed the merged
// layer with its arcs chorded to a sagitta of 0.05 mil and of 0.01 mil (the second argument, in
// hundredths of a mil): the union of the layer's polarity stack (merge_polarity_stack against
// Clipper's non-zero union and GEOS's unary union of the layer's outlines), and the grow and
// shrink of the merged layer by 5 mil (offset_group_chain and regroup_chain against Clipper's
// ClipperOffset with round joins at the same arc tolerance and GEOS's buffer with as many
// segments a quarter circle as that tolerance takes). Each figure is CPU time of this thread;
// the counters *_vs_clipper and *_vs_geos are our time over theirs (below 1: faster). The
// unions' peak heap (the most each holds at once, its result with it) is counted in runs of
// their own: union_heap_mb, union_clipper_heap_mb, union_geos_heap_mb, and our peak over theirs
// in union_heap_vs_clipper and union_heap_vs_geos.
//
// The grown and shrunk layers are also compared with Clipper's: diff_ppm is the area of the
// symmetric difference in millionths of our area, and widest_piece_mil the inscribed width of the
// largest piece of that difference (a piece of copper one side has and the other has not shows
// there, where the chord tolerance alone leaves slivers of a fraction of a mil).
//
// The layers: hellboard front (2,205 outlines, one plane with 1,440 holes), ekf2 l0 (14,203
// outlines, 3,023 areas), arduino-uno cmp (11,379 outlines, 951 areas), StickHub F_Cu (980
// outlines, 34 areas) and a 5 x 5 panel of arduino-uno's top copper (its union only). The latest
// figures are in bench/README.md.
//
// QUILLON_GROW_BENCH_LAYER names another layer (testdata-relative) in place of the list below;
// QUILLON_GROW_BENCH_ALWAYS_CLEAN sends every raw offset ring through the Boolean clean-up (the
// slow road, to tell its results from the quick one's). QUILLON_GROW_BENCH_ONLY_OURS=union (or
// grow, or shrink) times only our own union (and that offset), without the peers, five times
// over: a run to profile, which also counts the process's page faults during the unions
// (union_first_faults, the first union's; union_later_faults, each later one's on average);
// QUILLON_GROW_BENCH_ONLY_OURS=heap counts our union's peak heap alone.

#include "bench/export/child_run.h"
#include "bench/support/empty_import_job.h"
#include "bench/support/heap_meter.h"
#include "bench/support/thread_cpu_clock.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/regroup_chain.h"
#include "support/checkout_paths.h"
#include "tests/support/densified_ring.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

const char* const k_layers[] = {
    "gerbv/example/hellboard/hellboard.front.gbr",
    "gerbv/example/ekf2/l0.grb",
    "tracespace/boards/arduino-uno/arduino-uno.cmp",
    "kicad9/StickHub/gerber/StickHub-F_Cu.gtl",
};
// Layer 4: a 5 x 5 production panel of arduino-uno's top copper (export/make_panel.py, 7.6 MB),
// written once into the scratch folder; only its union is timed.
constexpr int k_panel_layer = 4;

std::string layer_path(int index) {
    if (const char* other = std::getenv("QUILLON_GROW_BENCH_LAYER"))
        return std::string(QUILLON_TESTDATA_DIR) + "/" + other;
    if (index != k_panel_layer)
        return std::string(QUILLON_TESTDATA_DIR) + "/" + k_layers[index];
    return scratch_panel(std::string(QUILLON_TESTDATA_DIR) + "/" + k_layers[2],
                         "arduino_uno_cmp_panel.gbr");
}

// Clipper works on coordinates scaled by this (its arc tolerance and offsets in the same frame).
constexpr double k_clipper_scale = 4;

ClipperLib::Path clipper_ring(const lPOLY& p, double sagitta) {
    ClipperLib::Path path;
    for (const dPOINT& q : densified_ring(p, sagitta))
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x * k_clipper_scale)),
                                            ClipperLib::cInt(std::llround(q.y * k_clipper_scale))));
    return path;
}

// The rings of a chain of groups, outlines positive and holes negative as Clipper reads them.
ClipperLib::Paths clipper_rings(const lPOLYGROUP_CHAIN& chain, double sagitta) {
    ClipperLib::Paths out;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            out.push_back(clipper_ring(*p, sagitta));
            if (ClipperLib::Orientation(out.back()) != (p == g->polygons))
                ClipperLib::ReversePath(out.back());
        }
    return out;
}

GEOSGeometry* geos_ring_of(GEOSContextHandle_t ctx, const std::vector<dPOINT>& pts) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size() + 1), 2);
    for (size_t k = 0; k <= pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k % pts.size()].x, pts[k % pts.size()].y);
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

GEOSGeometry* geos_groups(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, double sagitta) {
    std::vector<GEOSGeometry*> polys;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        std::vector<GEOSGeometry*> holes;
        for (const lPOLY* h = g->holes(); h; h = h->next)
            holes.push_back(geos_ring_of(ctx, densified_ring(*h, sagitta)));
        polys.push_back(GEOSGeom_createPolygon_r(
            ctx, geos_ring_of(ctx, densified_ring(*g->polygons, sagitta)), holes.data(),
            unsigned(holes.size())));
    }
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polys.data(),
                                       unsigned(polys.size()));
}

// Clipper's result paths (scaled) as one GEOS geometry in database units, through a union that
// sorts them into outlines and holes.
GEOSGeometry* geos_of_paths(GEOSContextHandle_t ctx, const ClipperLib::Paths& paths) {
    ClipperLib::Clipper sort;
    sort.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    sort.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    auto ring = [&](const ClipperLib::Path& p) {
        std::vector<dPOINT> pts;
        for (const ClipperLib::IntPoint& q : p)
            pts.push_back(dPOINT(double(q.X) / k_clipper_scale, double(q.Y) / k_clipper_scale));
        return geos_ring_of(ctx, pts);
    };
    std::vector<GEOSGeometry*> polys;
    std::vector<const ClipperLib::PolyNode*> todo(tree.Childs.begin(), tree.Childs.end());
    while (!todo.empty()) {
        const ClipperLib::PolyNode* outer = todo.back();
        todo.pop_back();
        std::vector<GEOSGeometry*> holes;
        for (const ClipperLib::PolyNode* hole : outer->Childs) {
            holes.push_back(ring(hole->Contour));
            todo.insert(todo.end(), hole->Childs.begin(), hole->Childs.end());
        }
        polys.push_back(
            GEOSGeom_createPolygon_r(ctx, ring(outer->Contour), holes.data(), unsigned(holes.size())));
    }
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polys.data(),
                                       unsigned(polys.size()));
}

// A digest of every word of every ring of the chain, in order (to tell whether a change of the
// engine left its results as they were).
uint64_t chain_digest(const lPOLYGROUP_CHAIN& chain) {
    uint64_t h = 1469598103934665603ull;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            for (int32_t k = 0; k < p->used; ++k)
                h = (h ^ uint32_t(p->coords[k])) * 1099511628211ull;
            h = (h ^ 0x5a5a5a5au) * 1099511628211ull;
        }
    return h;
}

struct DIFFERENCE {
    double ppm = 0;
    double widest = 0; // database units
    double wx = 0, wy = 0;
};

// The symmetric difference of the two regions, and the widest of its pieces (twice the largest
// inscribed circle's radius, taken from the piece of largest area and the next few).
DIFFERENCE compare(GEOSContextHandle_t ctx, const GEOSGeometry* ours, const GEOSGeometry* theirs) {
    DIFFERENCE out;
    GEOSGeometry* a = GEOSMakeValid_r(ctx, ours);
    GEOSGeometry* b = GEOSMakeValid_r(ctx, theirs);
    GEOSGeometry* d = GEOSSymDifference_r(ctx, a, b);
    double area = 0, total = 0;
    GEOSArea_r(ctx, d, &area);
    GEOSArea_r(ctx, a, &total);
    out.ppm = total > 0 ? 1e6 * area / total : 0;
    std::vector<std::pair<double, int>> pieces;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, d); ++k) {
        double s = 0;
        GEOSArea_r(ctx, GEOSGetGeometryN_r(ctx, d, k), &s);
        pieces.push_back({s, k});
    }
    std::sort(pieces.rbegin(), pieces.rend());
    for (size_t k = 0; k < pieces.size() && k < 20; ++k) {
        const GEOSGeometry* piece = GEOSGetGeometryN_r(ctx, d, pieces[k].second);
        GEOSGeometry* circle = GEOSMaximumInscribedCircle_r(ctx, piece, 0.5);
        if (!circle)
            continue;
        double len = 0, x = 0, y = 0;
        GEOSLength_r(ctx, circle, &len);
        const GEOSGeometry* start = GEOSGeomGetStartPoint_r(ctx, circle);
        if (start) {
            GEOSGeomGetX_r(ctx, start, &x);
            GEOSGeomGetY_r(ctx, start, &y);
            GEOSGeom_destroy_r(ctx, const_cast<GEOSGeometry*>(start));
        }
        if (2 * len > out.widest) {
            out.widest = 2 * len;
            out.wx = x;
            out.wy = y;
        }
        GEOSGeom_destroy_r(ctx, circle);
    }
    for (GEOSGeometry* g : {a, b, d})
        GEOSGeom_destroy_r(ctx, g);
    return out;
}

// The merged layer of one file, with its polarity stack's outlines for the peers' unions.
struct LAYER {
    lPOLYGROUP_CHAIN merged;
    double merge_cpu = 0;
    // The process's page faults (minor ones, fresh pages) during the merge.
    long merge_faults = 0;
    int64_t merge_heap = -1;
    int outlines = 0;
    ClipperLib::Paths stack_paths;
    std::vector<lPOLYGROUP_CHAIN*> dark_chains;
};

// The merge is timed, or with `metered` its peak heap is counted instead (a run of its own: the
// meter's counting is not in any timed run).
bool load_layer(const std::string& path, double sagitta, LAYER& out, GEOSContextHandle_t ctx,
                GEOSGeometry*& geos_stack, bool metered = false) {
    empty_import_job();
    if (!import_gerber_file(path.c_str(), 1))
        return false;
    POLARITY_STACK stack;
    if (!layer_polarity_stack(stack, 1))
        return false;
    // The peers get the stack's dark layers only when it has no clear ones (their union of the
    // outlines is then the same region).
    std::vector<GEOSGeometry*> polys;
    for (const auto& layer : stack.layers) {
        for (const lPOLYGROUP* g = layer->groups.head; g; g = g->next) {
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                out.stack_paths.push_back(clipper_ring(*p, sagitta));
                if (ClipperLib::Orientation(out.stack_paths.back()) != (p == g->polygons))
                    ClipperLib::ReversePath(out.stack_paths.back());
            }
            ++out.outlines;
        }
        GEOSGeometry* all = geos_groups(ctx, layer->groups, sagitta);
        polys.push_back(all);
    }
    geos_stack = polys.size() == 1 ? polys[0] : nullptr;
    for (size_t k = 1; k < polys.size(); ++k)
        GEOSGeom_destroy_r(ctx, polys[k]);
    if (polys.size() > 1)
        GEOSGeom_destroy_r(ctx, polys[0]);
    if (metered) {
        out.merge_heap = heap_peak_of([&] { out.merged = merge_polarity_stack(stack); });
        return true;
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const double cpu = thread_cpu_seconds();
    out.merged = merge_polarity_stack(stack);
    out.merge_cpu = thread_cpu_seconds() - cpu;
    getrusage(RUSAGE_SELF, &after);
    out.merge_faults = after.ru_minflt - before.ru_minflt;
    return true;
}

// Clipper's non-zero union of the outlines, its result dropped.
void clipper_union_of(const ClipperLib::Paths& outlines) {
    ClipperLib::Clipper c;
    c.AddPaths(outlines, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(united);
}

void BM_LayerUnionAndGrow(benchmark::State& state) {
    install_boolean_engine();
    UnitsScope units(1000, 0);
    const std::string path = layer_path(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the panel could not be written (python3, bench/export/make_panel.py)");
        return;
    }
    const double sagitta_mil = double(state.range(1)) / 100;
    GEOSContextHandle_t ctx = GEOS_init_r();
    g_offset_rings_always_cleaned = std::getenv("QUILLON_GROW_BENCH_ALWAYS_CLEAN") != nullptr;
    const char* only_ours = std::getenv("QUILLON_GROW_BENCH_ONLY_OURS");
    for (auto _ : state) {
        const double sagitta = sagitta_mil * g_db_units_per_mil;
        if (only_ours && std::string(only_ours) == "heap") {
            // The union's peak heap alone, measured as in the full run: after a timed union of
            // the same layer, in a run of its own after a fresh import.
            LAYER timed, metered;
            GEOSGeometry* geos_stack = nullptr;
            bool imported = true;
            for (LAYER* layer : {&timed, &metered}) {
                imported = load_layer(path, sagitta, *layer, ctx, geos_stack, layer == &metered);
                if (geos_stack)
                    GEOSGeom_destroy_r(ctx, geos_stack);
                geos_stack = nullptr;
                if (!imported)
                    break;
            }
            if (!imported) {
                state.SkipWithError(("the layer did not import: " + path).c_str());
                break;
            }
            constexpr double mb = 1024.0 * 1024.0;
            state.counters["union_heap_mb"] = double(metered.merge_heap) / mb;
            std::printf("union %s at %.2f mil: peak heap ours %.2f MB, digest %016llx\n",
                        path.c_str(), sagitta_mil, double(metered.merge_heap) / mb,
                        (unsigned long long)chain_digest(metered.merged));
            continue;
        }
        if (only_ours) {
            double union_cpu = 0, offset_cpu = 0;
            // The first union's page faults apart from the later ones' (the first makes the
            // memory the engine keeps for later runs).
            long first_faults = 0, later_faults = 0;
            const std::string what = only_ours;
            const int rounds = state.range(0) == k_panel_layer ? 1 : 5;
            for (int round = 0; round < rounds; ++round) {
                LAYER layer;
                GEOSGeometry* geos_stack = nullptr;
                if (!load_layer(path, sagitta, layer, ctx, geos_stack)) {
                    state.SkipWithError(("the layer did not import: " + path).c_str());
                    break;
                }
                if (geos_stack)
                    GEOSGeom_destroy_r(ctx, geos_stack);
                union_cpu += layer.merge_cpu;
                (round == 0 ? first_faults : later_faults) += layer.merge_faults;
                const uint64_t union_digest = chain_digest(layer.merged);
                if (what == "grow" || what == "shrink") {
                    const int w =
                        (what == "grow" ? 2 : -2) * int(std::llround(5 * g_db_units_per_mil));
                    const double cpu = thread_cpu_seconds();
                    offset_group_chain(layer.merged, w, false);
                    regroup_chain(layer.merged, true);
                    offset_cpu += thread_cpu_seconds() - cpu;
                }
                state.counters["areas"] = layer.merged.count();
                if (round == 0)
                    std::printf("%s at %.2f mil: union digest %016llx, %s digest %016llx\n",
                                path.c_str(), sagitta_mil, (unsigned long long)union_digest,
                                what.c_str(), (unsigned long long)chain_digest(layer.merged));
            }
            state.counters["union_cpu_ms"] = 1000 * union_cpu / rounds;
            state.counters["offset_cpu_ms"] = 1000 * offset_cpu / rounds;
            state.counters["union_first_faults"] = double(first_faults);
            if (rounds > 1)
                state.counters["union_later_faults"] = double(later_faults) / (rounds - 1);
            continue;
        }
        LAYER layer;
        GEOSGeometry* geos_stack = nullptr;
        if (!load_layer(path, sagitta, layer, ctx, geos_stack)) {
            state.SkipWithError(("the layer did not import: " + path).c_str());
            break;
        }
        const double mil = g_db_units_per_mil;
        const double sagitta_db = sagitta_mil * mil;
        // The union: Clipper and GEOS over the same outlines (GEOS only for a stack of one
        // polarity, whose union is the layer).
        double cpu = thread_cpu_seconds();
        clipper_union_of(layer.stack_paths);
        const double clipper_union = thread_cpu_seconds() - cpu;
        double geos_union = 0;
        if (geos_stack) {
            cpu = thread_cpu_seconds();
            GEOSGeometry* u = GEOSUnaryUnion_r(ctx, geos_stack);
            geos_union = thread_cpu_seconds() - cpu;
            GEOSGeom_destroy_r(ctx, u);
            GEOSGeom_destroy_r(ctx, geos_stack);
        }
        state.counters["outlines"] = layer.outlines;
        // The most heap each union holds at once, its result with it, in runs of their own
        // (after a fresh import, so that ours starts from the same state as the timed run).
        if (heap_meter_available()) {
            LAYER metered;
            GEOSGeometry* metered_stack = nullptr;
            if (load_layer(path, sagitta, metered, ctx, metered_stack, true)) {
                const int64_t clipper_heap =
                    heap_peak_of([&] { clipper_union_of(metered.stack_paths); });
                int64_t geos_heap = -1;
                if (metered_stack) {
                    GEOSGeometry* u = nullptr;
                    geos_heap = heap_peak_of([&] { u = GEOSUnaryUnion_r(ctx, metered_stack); });
                    GEOSGeom_destroy_r(ctx, u);
                    GEOSGeom_destroy_r(ctx, metered_stack);
                }
                constexpr double mb = 1024.0 * 1024.0;
                state.counters["union_heap_mb"] = double(metered.merge_heap) / mb;
                state.counters["union_clipper_heap_mb"] = double(clipper_heap) / mb;
                state.counters["union_heap_vs_clipper"] =
                    double(metered.merge_heap) / double(clipper_heap);
                if (geos_heap > 0) {
                    state.counters["union_geos_heap_mb"] = double(geos_heap) / mb;
                    state.counters["union_heap_vs_geos"] =
                        double(metered.merge_heap) / double(geos_heap);
                }
                std::printf("union %s at %.2f mil: peak heap ours %.1f MB, Clipper %.1f MB, "
                            "GEOS %.1f MB\n",
                            path.c_str(), sagitta_mil, double(metered.merge_heap) / mb,
                            double(clipper_heap) / mb, double(geos_heap) / mb);
            }
        }
        if (state.range(0) == k_panel_layer) {
            state.counters["areas"] = layer.merged.count();
            state.counters["union_cpu_ms"] = 1000 * layer.merge_cpu;
            state.counters["union_vs_clipper"] = layer.merge_cpu / clipper_union;
            state.counters["union_clipper_ms"] = 1000 * clipper_union;
            if (geos_union > 0)
                state.counters["union_vs_geos"] = layer.merge_cpu / geos_union;
            continue;
        }
        state.counters["areas"] = layer.merged.count();
        state.counters["union_cpu_ms"] = 1000 * layer.merge_cpu;
        state.counters["union_vs_clipper"] = layer.merge_cpu / clipper_union;
        if (geos_union > 0)
            state.counters["union_vs_geos"] = layer.merge_cpu / geos_union;

        const ClipperLib::Paths rings = clipper_rings(layer.merged, sagitta_db);
        GEOSGeometry* input = geos_groups(ctx, layer.merged, sagitta_db);
        const int quadsegs =
            int(std::ceil((M_PI / 2) / (2 * std::acos(1 - sagitta_db / (5 * mil)))));
        for (const int sign : {1, -1}) {
            const char* name = sign > 0 ? "grow" : "shrink";
            const int w = sign * 2 * int(std::llround(5 * mil));
            lPOLYGROUP_CHAIN ours(layer.merged);
            cpu = thread_cpu_seconds();
            offset_group_chain(ours, w, false);
            regroup_chain(ours, true);
            const double ours_cpu = thread_cpu_seconds() - cpu;

            cpu = thread_cpu_seconds();
            ClipperLib::ClipperOffset co(2.0, sagitta_db * k_clipper_scale);
            co.AddPaths(rings, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths theirs;
            co.Execute(theirs, sign * 5 * mil * k_clipper_scale);
            const double clipper_cpu = thread_cpu_seconds() - cpu;

            cpu = thread_cpu_seconds();
            GEOSGeometry* buffered = GEOSBuffer_r(ctx, input, sign * 5 * mil, quadsegs);
            const double geos_cpu = thread_cpu_seconds() - cpu;

            GEOSGeometry* ours_geos = geos_groups(ctx, ours, sagitta_db);
            GEOSGeometry* clipper_geos = geos_of_paths(ctx, theirs);
            const DIFFERENCE d = compare(ctx, ours_geos, clipper_geos);
            const DIFFERENCE dg = compare(ctx, ours_geos, buffered);
            std::printf("%s %s at %.2f mil: ours %.0f ms, Clipper %.0f ms, GEOS %.0f ms; "
                        "difference from Clipper %.1f ppm (widest piece %.3f mil at %.0f %.0f), "
                        "from GEOS %.1f ppm (widest %.3f mil at %.0f %.0f)\n",
                        name, path.c_str(), sagitta_mil, 1000 * ours_cpu, 1000 * clipper_cpu,
                        1000 * geos_cpu, d.ppm, d.widest / mil, d.wx, d.wy, dg.ppm,
                        dg.widest / mil, dg.wx, dg.wy);
            state.counters[std::string(name) + "_cpu_ms"] = 1000 * ours_cpu;
            state.counters[std::string(name) + "_vs_clipper"] = ours_cpu / clipper_cpu;
            state.counters[std::string(name) + "_vs_geos"] = ours_cpu / geos_cpu;
            state.counters[std::string(name) + "_diff_ppm"] = d.ppm;
            state.counters[std::string(name) + "_widest_piece_mil"] =
                std::max(d.widest, dg.widest) / mil;
            for (GEOSGeometry* g : {buffered, ours_geos, clipper_geos})
                GEOSGeom_destroy_r(ctx, g);
        }
        GEOSGeom_destroy_r(ctx, input);
        state.counters["union_clipper_ms"] = 1000 * clipper_union;
    }
    GEOS_finish_r(ctx);
    g_offset_rings_always_cleaned = false;
    clear_database(true, true);
    clear_aperture_tables();
}
BENCHMARK(BM_LayerUnionAndGrow)
    ->ArgsProduct({{0, 1, 2, 3, k_panel_layer}, {5, 1}})
    ->ArgNames({"layer", "sagitta_cmil"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
