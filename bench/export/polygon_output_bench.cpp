// The polygon outputs on the pours of the largest board of the shared test data
// (hellboard.back, 2176 regions): filling them with traces of a 5 mil round aperture should take
// at most twice their strip export; and the triangles of the 3-D data of that copper.
//
// Measured (RelWithDebInfo, CPU time, a shared machine under load): the whole layer filled
// 416-473 ms against 10-12 ms for its strips (39x); the largest pour alone 2.1 ms against
// 0.48 ms (4.4x). The parts apart: shrinking every pour by the aperture (the Voronoi offsets and
// their clean-up) 329-473 ms, scanning the shrunk pours' rows 4.8 ms (138,715 spans), the rest
// (output units, contours, 324,525 lines of 4.9 MB against the strips' 46,867 lines of 0.73 MB)
// about 80 ms. The offsets alone cost over 25 times the strip export, so the goal cannot be met
// while the fill strokes the offset contour; scanning and writing would not reach it either.
// Re-measured at a load of about 29 on 8 cores: the layer 1,056-1,101 ms against 16.7-27 ms
// (about 50x); the largest pour 2.6 ms against 0.28 ms. perf shows the time spread over the
// offset engine (the Boolean clean-up of the offset rings, the Voronoi offsets, hypot and
// atan2, allocation), none of it in the fill's own code; skipping the 304 pours too small to
// survive the shrink left the output byte for byte and the time unchanged (they are cheap).
// Again at a load of 28-30: the layer 986 ms against 25.3 ms; the largest pour 2.87 ms against
// 0.24 ms (1,875 lines against 68). The fill offsets every pour once, by the one distance, so a
// skeleton kept for several distances has nothing to share; the offset of a pour with holes is
// every ring's raw offset, its clean-up and the subtraction of the grown holes, all in the
// offset engine.
// The largest pour is one ring of 56 straight vertices without holes, so a pass over all rings
// of a group at once has nothing to gain there. Counted in instructions (callgrind, per export,
// load-proof): the fill 3.10M (4.01M before the coordinate blocks were built in one buffer)
// against the strips' 0.21M; of the fill, the coordinate blocks 1.43M (3,750 lines), the offset
// of the one ring 1.09M (its untangling 0.66M, the receiver 0.38M), the row scan 0.25M. The
// strips' time is mostly the file's system calls (create, rename), so the goal of twice the
// strips' time (about 0.45 ms) leaves about 0.8M instructions for the fill: less than the one
// ring's offset alone. At a load of about 25: the fill 0.9-1.4 ms against 0.21-0.32 ms.
// Counted again with the count switched on for export_layers only (callgrind, per export): the
// fill 3.11M before, 2.34M after the coordinate blocks were built in place (two digits a step)
// and written to the stream in 64 KB pieces, and the offset's untangling lost its allocation per
// site and per detour and most of its arc tangents; the strips 0.108M before, 0.088M after. Of
// the fill now: the coordinate blocks 0.73M (1.43M before; 1,865 blocks), the offset of the ring
// 1.00M (the kit's offset 0.57M, the receiver 0.38M of which its snapping 0.21M), the row scan
// 0.31M. Time, old and new binaries in turns at a load of 24-26 (CPU, medians of 5 repetitions,
// 3 turns each): the fill 0.75, 0.72, 0.91 ms before, 0.59, 0.65, 0.67 ms after, against
// 0.15-0.30 ms for the strips: about 3x, the goal of twice not met.
// Later, counted the same way: the fill 2.34M -> 1.96M. Move and draw blocks go straight into
// the batch's buffer with their D code and block end kept for the batch, and the usual format's
// digits are moved with one fixed-size copy: the span blocks 0.73M -> 0.40M (1,776 blocks, of
// it the digits 0.23M); the row scan sorts its few crossings in place (0.25M); the offset's
// tangent slide takes its per-column and per-row terms once and the clean-parting test skips
// the arc sweeps of meeting points at the shared vertex (the ring's offset 1.00M -> 0.96M: the
// kit 0.53M, the receiver 0.37M of which snapping 0.19M). The rest: the contour in output units,
// normalised and written 0.24M, the file and its header 0.03M. The strips: 0.075M, of which
// the region's contour 0.045M; their time is mostly the file's system calls (create, write,
// chmod, rename: about a dozen an export). Time at a load of 26-28 (CPU, medians of 5, three
// turns): the fill 0.61, 0.64, 0.52 ms before, 0.36, 0.52, 0.50 ms after, the strips
// 0.12-0.21 ms: still 2.5-3x. Twice the strips leaves the fill about 0.6M instructions beyond
// what the strips do: less than the ring's offset alone.
// Then the fill shrinks pours of straight edges directly (shrink_straight_outline_directly,
// polyops/polygon_offset.h: edges moved in, cut at convex corners, arcs about concave ones,
// swallowed edges dropped, the ring shown simple by a sweep over its pieces; necks and the like
// take the general offset): the ring's offset 0.96M -> 0.24M, the fill 1.96M -> 1.23M (the
// strips 0.075M). The largest pour's file is byte for byte the same; over the whole layer
// (2,176 pours, 1,563 shrunk directly) every contour and every row is the same, some contours
// starting at another vertex. Of the fill now: the rows 0.69M (span blocks 0.44M, the scan
// 0.25M), the shrink 0.24M, the contour in output units, normalised and written 0.23M. Time,
// old and new binaries in turns at a load of 31-34 (CPU, medians of 5, nine turns): the fill
// 0.30-0.61 ms before (median 0.435), 0.28-0.41 ms after (median 0.320), the strips
// 0.07-0.24 ms (median 0.121): about 2.6x, the goal of twice not met; the rows' blocks
// and scan alone are now more than the budget left beyond the strips. Quiet (load under 1,
// medians of 5): the fill 0.218 ms before the direct shrink, 0.151 ms after, the strips 0.048 and
// 0.050 ms: 4.5x before, 3.0x after.
// Then the rows lost their per-span call through std::function (the scan's span loop is a
// template the fill calls directly), a span's move and draw are built together in the batch
// with their shared checks made once, the usual format's digits are written in place four and
// two at a time and inlined into the block writer, the two X texts written last are written
// again without formatting (the rows' ends repeat along straight sides), and the row scan
// brings its edges up and takes its crossings in one function: the fill 1.23M -> 0.99M
// instructions (callgrind, export_layers only), the strips 0.074M. Of the fill now: the span
// blocks 0.26M (0.44M before), the scan 0.17M (0.25M), the shrink 0.24M, the contour in
// output units 0.07M, normalised 0.08M and written 0.08M. The largest pour's file and the
// whole layer's fill are byte for byte the same. Time at a load of 33-36 (CPU, medians of 5,
// nine turns, medians of the turns): the fill 0.300 ms before, 0.296 ms after, the strips
// 0.169 and 0.127 ms (the same code both times: the load's noise is larger than the change).
// Estimated from the quiet figures (their time per instruction beyond the file's system calls,
// not measured quiet) the fill is now about 2.6x the strips; twice
// needs about 0.65M instructions: the shrink, the normalising and the contour's conversion
// (0.39M together) are now larger than the rows.
// Then the direct shrink builds its ring from an array of edges instead of a list (a node per
// edge) and rounds every piece's end once (each piece starts where the one before it ends):
// the fill 0.995M -> 0.952M instructions (callgrind, export_layers only; the shrink 0.239M ->
// 0.206M, of it the ring's words 0.036M, its two areas 0.035M, the joints 0.030M). The
// largest pour's fill and strips and the whole layer's fill are byte for byte the same. Time
// at a load of about 27 (CPU, medians of 5, three turns): the fill 0.368, 0.258, 0.282 ms
// before, 0.322, 0.375, 0.352 ms after, the strips 0.13-0.19 ms: the load's noise is larger
// than the change. Of the rest: the span blocks 0.26M (their digits 0.20M), the scan 0.16M,
// the contour normalised 0.083M (three collapse passes, each reading and writing the whole
// ring: 438 -> 376 -> 352 words, the third changing nothing; the touch points sorted 0.021M),
// written 0.079M (arcs through strings 0.049M), converted 0.068M.
// Then the stroked contour is converted and cleaned in one pass in place of the copy, the
// conversion and the normalising (fill_contour_in_output_units: a vertex rounding onto the next
// dropped, an arc straying less than half an output unit from its chord drawn as the chord,
// straight vertices on the line through their neighbours dropped), arc blocks are built in place,
// and a row whose ends repeat the row before's is that span's text with its Y changed (824 of the
// 888 rows): the fill 0.952M -> 0.741M instructions (callgrind, export_layers only), the strips
// 0.074M as before. The contour was written with 36 arcs, now with 4 and chords: the largest pour's
// file 28,415 -> 28,072 bytes, 1,875 -> 1,881 lines (vertices the normalising dropped within 0.7
// units of a line are kept; six rows' moves shift by a unit), the whole layer's fill 4.90 -> 4.84
// MB; the rows' reused text changes no byte. Of the fill now: the spans 0.19M (their Y digits
// 0.05M), the scan 0.19M, the shrink 0.21M (its two areas 0.035M, two atan2 an arc), the contour
// 0.07M. Time at a load of about 25 (CPU, medians of 5, old and new in turns): the fill 0.208,
// 0.213, 0.243 ms before, 0.183, 0.202, 0.187 ms after, the strips 0.08-0.15 ms. From the quiet
// figures (0.046-0.054 ms for the strips' 0.074M, 0.137-0.150 ms for the fill's 0.952M: about 0.042
// ms fixed and 0.106 ns an instruction) the fill is now about 0.12 ms, 2.4x; twice needs about
// 0.55M instructions.
// Then a span with the ends of the row before writes that span's kept text again with its Y
// digits overwritten in place (a number as wide, its digits written inline) and copied with one
// fixed-size copy, the general span writer out of line; the row scan writes its crossings in
// place, an upright edge crosses at its x, and below the next vertex with only upright edges
// active a row is the row before's crossings as they are; the direct shrink takes an arc's end
// angle from the vertex's turn where the arc ends on its tangent point (the usual joint), and
// shows the built ring's area positive from its chords less the most its arcs can take away
// (lPOLY::area, two atan2 an arc, only where that is not clear): the fill 0.741M -> 0.548M
// instructions (callgrind, export_layers only), the strips 0.074M as before. Of the fill now:
// the spans 0.131M (0.19M before; the repeated rows' Y digits 0.048M), the scan 0.085M (0.19M;
// its rows 0.052M), the shrink 0.183M (0.21M; the two areas' 0.035M now 0.016M with the check,
// its atan2 0.032M -> 0.013M), the contour converted 0.036M and written 0.033M. The largest
// pour's fill and strips and the whole layer's fill are byte for byte the same. Time, old and new
// binaries in turns at a load of 24-27 (CPU, medians of 5, nine turns, medians of the turns):
// the fill 0.293 ms before (0.230-0.416), 0.243 ms after (0.192-0.279), the strips 0.124 and
// 0.142 ms (the same code: the load's noise). Again at a load of about 8 (nine turns): the fill
// 0.228 ms before (0.174-0.239), 0.204 ms after (0.159-0.223), the strips 0.098 and 0.101 ms:
// 2.3x before, 2.0x after. From the quiet figures (0.042 ms fixed, 0.106 ns an instruction) the
// fill is now about 0.100 ms against the strips' 0.050 ms: 2.0x, the goal of twice just met.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "export/gerber_export.h"
#include "polyops/triangulate_polygon.h"
#include "geometry/CHORD_PARAMS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"
#include "support/checkout_paths.h"
#include "view/ScanConversion.h"

#include "batch_job.h"
#include "child_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.back.gbr";

// With `largest_only` the board keeps only its largest pour (by area, holes taken away).
bool load_board(benchmark::State& state, bool largest_only = false) {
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
    if (largest_only) {
        const lPOLYGROUP* largest = nullptr;
        double most = -1;
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(i)->group;
                        if (std::fabs(g.area()) > most) {
                            most = std::fabs(g.area());
                            largest = &g;
                        }
                    }
        if (!largest) {
            state.SkipWithError("the board has no pour");
            return false;
        }
        auto* kept = new lPOLYGROUP(*largest);
        clear_database(true, true);
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(kept);
        ELEMENT_TABLES[0].raise_highest(1);
        layer_desc(1).state |= 1;
    }
    return true;
}

void export_polygons(benchmark::State& state, bool fill, bool largest_only = false) {
    if (!load_board(state, largest_only))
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
    // The size of what was written: the fill's rows against the strips' contours.
    double bytes = 0, lines = 0;
    for (const auto& f : std::filesystem::directory_iterator(out)) {
        std::ifstream in(f.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            bytes += double(line.size()) + 1;
            ++lines;
        }
    }
    state.counters["bytes"] = bytes;
    state.counters["lines"] = lines;
    // QUILLON_BENCH_KEEP=<folder>: the written files are copied there (to compare exports of
    // two builds byte for byte), in a sub-folder named for the mode and the pours written.
    if (const char* keep = std::getenv("QUILLON_BENCH_KEEP"); keep && *keep) {
        const std::filesystem::path to = std::filesystem::path(keep) /
                                         (std::string(fill ? "fill" : "strips") +
                                          (largest_only ? "_largest" : "_all"));
        std::filesystem::create_directories(to);
        std::filesystem::copy(out, to,
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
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
// The largest pour alone (the board's ground plane with its holes).
void BM_FillLargestPourWithTraces(benchmark::State& state) {
    export_polygons(state, true, true);
}
void BM_LargestPourAsStrips(benchmark::State& state) {
    export_polygons(state, false, true);
}
BENCHMARK(BM_FillLargestPourWithTraces)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_LargestPourAsStrips)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_FillPoursWithTraces)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of the fill apart: every pour shrunk by the 5 mil aperture (the offsets alone), and
// the rows of the shrunk pours scanned without writing them (the spans counted).
std::vector<lPOLYGROUP> board_pours() {
    std::vector<lPOLYGROUP> pours;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    pours.push_back(static_cast<const POLY_ITEM*>(i)->group);
    return pours;
}
void BM_ShrinkPoursOnly(benchmark::State& state) {
    if (!load_board(state))
        return;
    const std::vector<lPOLYGROUP> pours = board_pours();
    size_t rings = 0;
    for (auto _ : state) {
        rings = 0;
        for (const lPOLYGROUP& g : pours) {
            lPOLYGROUP_CHAIN shrunk;
            shrunk.assign_group(g);
            offset_group_chain(shrunk, -int32_t(5 * g_db_units_per_mil), false);
            for (const lPOLYGROUP* h = shrunk.head; h; h = h->next)
                for (const lPOLY* p = h->polygons; p; p = p->next)
                    ++rings;
        }
    }
    state.counters["pours"] = double(pours.size());
    state.counters["rings"] = double(rings);
}
BENCHMARK(BM_ShrinkPoursOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest pour alone: its shrink by the 5 mil aperture, and its rows scanned.
void BM_ShrinkLargestPourOnly(benchmark::State& state) {
    if (!load_board(state, true))
        return;
    const std::vector<lPOLYGROUP> pours = board_pours();
    size_t rings = 0, vertices = 0, arcs = 0;
    for (const lPOLY* p = pours.front().polygons; p; p = p->next) {
        ++rings;
        vertices += size_t(p->count);
        p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) { arcs += e.is_arc() ? 1 : 0; });
    }
    for (auto _ : state) {
        lPOLYGROUP_CHAIN shrunk;
        shrunk.assign_group(pours.front());
        offset_group_chain(shrunk, -int32_t(5 * g_db_units_per_mil), false);
        benchmark::DoNotOptimize(shrunk.head);
    }
    state.counters["rings"] = double(rings);
    state.counters["vertices"] = double(vertices);
    state.counters["arcs"] = double(arcs);
}
BENCHMARK(BM_ShrinkLargestPourOnly)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ScanShrunkPoursOnly(benchmark::State& state) {
    if (!load_board(state))
        return;
    std::vector<lPOLYGROUP_CHAIN> shrunk;
    for (const lPOLYGROUP& g : board_pours()) {
        shrunk.emplace_back();
        shrunk.back().assign_group(g);
        offset_group_chain(shrunk.back(), -int32_t(5 * g_db_units_per_mil), false);
    }
    // The row step of a 5 mil aperture in database units (the export scans output units).
    const int32_t step = int32_t(5 * g_db_units_per_mil * 0.9);
    size_t spans = 0;
    for (auto _ : state) {
        spans = 0;
        for (const lPOLYGROUP_CHAIN& c : shrunk)
            for (const lPOLYGROUP* g = c.head; g; g = g->next)
                ScanFillSpans(g->polygons, step, [&](int32_t, int32_t, int32_t) {
                    ++spans;
                    return false;
                });
    }
    state.counters["spans"] = double(spans);
}
BENCHMARK(BM_ScanShrunkPoursOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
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
    const std::string command =
        std::string("/usr/bin/python3 ") + QUILLON_BENCH_DIR + "/export/earcut_time.py " + rings;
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
