// The fabrication engines on real boards. The arduino-uno solid fill (the outline copied as F
// traces onto its copper, 10 mil traces, 8 mil clearance) should take at most the time GEOS
// takes to subtract the copper grown by the clearance from the outline. The trace and pad
// contacts (every pad D code in turn) should take at most 1/20 of testing every trace against
// every pad, on hellboard's back copper (its pours' contours drawn as 10 mil traces: 39,968
// traces, 360 pads) and on ekf2's layer 1.
//
// Measured (RelWithDebInfo, CPU time, a shared machine under load): the solid fill 56 ms against
// GEOS's 2,272 ms; contacts on hellboard 4.8 ms against 400 ms for all pairs (1/84), on ekf2
// 15.7 ms against 1,283 ms (1/82).
#include "bench/support/headless_session.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "editing/area_fill.h"
#include "fabrication/trace_pad_contacts.h"
#include "geometry/CHORD_PARAMS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/POLYGON_TRACER.h"
#include "tests/support/outline_f_traces.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void import_or_abort(const std::string& relative, int layer) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + relative;
    if (!import_gerber_file(path.c_str(), layer)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
}

struct ARDUINO {
    std::vector<std::vector<lPOINT>> rings;
    std::vector<FILL_OBSTACLE> obstacles;
    int32_t width = 0, clearance = 0;
};

const ARDUINO& arduino() {
    static ARDUINO a = [] {
        start_headless_session();
        clear_database(true, true);
        import_or_abort("tracespace/boards/arduino-uno/arduino-uno.cmp", 1);
        import_or_abort("tracespace/boards/arduino-uno/arduino-uno.gko", 2);
        copy_outline_as_f_traces(2, 1, 901);
        ARDUINO out;
        out.width = 10 * to_db_units(1.0);
        out.clearance = 8 * to_db_units(1.0);
        out.obstacles = layer_fill_obstacles(1, out.clearance + out.width / 2);
        init_trace_options(1, 0);
        g_trace_options.layer = 1;
        trace_polygons_by_id(nullptr, [&] {
            std::function<void(const std::list<TRACED_POLYGON>&)> add =
                [&](const std::list<TRACED_POLYGON>& list) {
                    for (const TRACED_POLYGON& p : list) {
                        out.rings.push_back(p.ring.points);
                        add(p.holes);
                    }
                };
            add(trace_poly_list);
        });
        return out;
    }();
    return a;
}

// With variable overlap the rows hug the copper (extra rows where elements start and end).
void BM_solid_fill_arduino(benchmark::State& state, bool variable_overlap) {
    const ARDUINO& a = arduino();
    SCAN_FILL_OPTIONS options;
    options.variable_step = variable_overlap;
    size_t traces = 0;
    for (auto _ : state) {
        const auto fill = scan_fill_polygon(a.rings, a.obstacles, 0, a.width - 2000,
                                            a.width / 2 + 20000, 0, options);
        traces = fill.size();
        benchmark::DoNotOptimize(fill.data());
    }
    state.counters["traces"] = double(traces);
}
BENCHMARK_CAPTURE(BM_solid_fill_arduino, set_overlap, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_solid_fill_arduino, variable_overlap, true)->Unit(benchmark::kMillisecond);

// The outline of the same fill traced round the copper at its clearance.
void BM_fill_outline_round_copper_arduino(benchmark::State& state) {
    const ARDUINO& a = arduino();
    TRACED_POLYGON polygon;
    polygon.ring.points = a.rings.front();
    for (size_t k = 1; k < a.rings.size(); ++k) {
        polygon.holes.emplace_back();
        polygon.holes.back().ring.points = a.rings[k];
    }
    size_t traces = 0;
    for (auto _ : state) {
        const auto outline =
            fill_outline_traces(polygon, a.obstacles, a.width / 2 + 20000, true, true);
        traces = outline.size();
        benchmark::DoNotOptimize(outline.data());
    }
    state.counters["traces"] = double(traces);
}
BENCHMARK(BM_fill_outline_round_copper_arduino)->Unit(benchmark::kMillisecond);

// The same outline and copper in GEOS: the copper grown by the clearance (round pads and traces
// as buffered points and lines, the rest as boxes) subtracted from the outline.
void BM_geos_outline_minus_grown_copper(benchmark::State& state) {
    const ARDUINO& a = arduino();
    GEOSContextHandle_t ctx = GEOS_init_r();
    auto ring_polygon = [&](const std::vector<lPOINT>& ring) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, unsigned(ring.size() + 1), 2);
        for (size_t i = 0; i <= ring.size(); ++i)
            GEOSCoordSeq_setXY_r(ctx, s, unsigned(i), ring[i % ring.size()].x,
                                 ring[i % ring.size()].y);
        return GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    };
    for (auto _ : state) {
        std::vector<GEOSGeometry*> parts;
        for (const FILL_OBSTACLE& o : a.obstacles) {
            if (o.shape == 1) {
                parts.push_back(GEOSGeom_createRectangle_r(ctx, o.a.x - o.hx, o.a.y - o.hy,
                                                           o.a.x + o.hx, o.a.y + o.hy));
            } else if (o.shape == 3) {
                std::vector<lPOINT> ring;
                for (const dPOINT& p : o.points)
                    ring.push_back({int32_t(p.x), int32_t(p.y)});
                parts.push_back(ring_polygon(ring));
            } else {
                GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, 2, 2);
                GEOSCoordSeq_setXY_r(ctx, s, 0, o.a.x, o.a.y);
                GEOSCoordSeq_setXY_r(ctx, s, 1, o.b.x + (o.shape == 0 ? 1 : 0), o.b.y);
                GEOSGeometry* line = GEOSGeom_createLineString_r(ctx, s);
                parts.push_back(GEOSBuffer_r(ctx, line, o.r, 8));
                GEOSGeom_destroy_r(ctx, line);
            }
        }
        GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                        unsigned(parts.size()));
        GEOSGeometry* copper = GEOSUnaryUnion_r(ctx, all);
        GEOSGeometry* board = ring_polygon(a.rings.front());
        GEOSGeometry* left = GEOSDifference_r(ctx, board, copper);
        benchmark::DoNotOptimize(left);
        for (GEOSGeometry* g : {all, copper, board, left})
            GEOSGeom_destroy_r(ctx, g);
    }
    GEOS_finish_r(ctx);
}
BENCHMARK(BM_geos_outline_minus_grown_copper)->Unit(benchmark::kMillisecond);

// Loads one board's copper into layer 1 and returns the slots of its pad D codes. With
// `stroke_pours` every contour edge of its polygons becomes a 10 mil round trace as well:
// hellboard's copper is all pours and flashed pads, and the pours' contours run into the pads
// along the thermal spokes, so the traces meet the pads there.
std::set<int> load_board_pads(const char* relative, bool stroke_pours) {
    start_headless_session();
    clear_database(true, true);
    import_or_abort(relative, 1);
    std::set<int> out;
    std::vector<END_PTS> edges;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (r->kind == KIND_PAD)
                out.insert(r->slot);
            if (r->kind == KIND_POLYGON && stroke_pours)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    for (const lPOLY* c = static_cast<POLY_ITEM*>(i)->group.polygons; c;
                         c = c->next)
                        for (int32_t k = 0; k < c->used; k += c->vertex_size(k))
                            edges.push_back(
                                {c->vertex_point(k), c->vertex_point(c->next_vertex_index(k))});
        }
    if (stroke_pours) {
        APERTURE round;
        round.reset(k_shape_circle);
        round.x = 10 * to_db_units(1.0);
        if (!define_dcode(round, 9991)) {
            std::fprintf(stderr, "cannot define the trace D code\n");
            std::abort();
        }
        for (const END_PTS& e : edges) {
            EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(9991));
            add_trace_item(e);
        }
        ELEMENT_TABLES[0].raise_highest(1);
    }
    return out;
}

void BM_contacts(benchmark::State& state, const char* board, bool stroke_pours) {
    const std::set<int> slots = load_board_pads(board, stroke_pours);
    g_op_layer_range = {1, 1};
    size_t contacts = 0, traces = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++traces;
    for (auto _ : state) {
        contacts = 0;
        for (int slot : slots) {
            g_current_slot[0] = slot;
            if (!classify_pad_zone(false))
                continue;
            collect_pads(true);
            find_trace_pad_contacts([](int layer) { return layer < 0 ? 1 : -1; }, true, true);
            contacts += g_contacts.size();
        }
    }
    state.counters["contacts"] = double(contacts);
    state.counters["pad_codes"] = double(slots.size());
    state.counters["pads"] = double(g_candidate_table.count());
    state.counters["traces"] = double(traces);
}
BENCHMARK_CAPTURE(BM_contacts, ekf2, "gerbv/example/ekf2/l1.grb", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_contacts, hellboard, "gerbv/example/hellboard/hellboard.back.gbr", true)
    ->Unit(benchmark::kMillisecond);

// Every trace segment against every pad of each D code, with the same zone test.
void BM_contacts_all_pairs(benchmark::State& state, const char* board, bool stroke_pours) {
    const std::set<int> slots = load_board_pads(board, stroke_pours);
    g_op_layer_range = {1, 1};
    std::vector<std::pair<REGION*, END_PTS>> traces;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    traces.emplace_back(r, static_cast<TRACE_ITEM*>(i)->seg);
    size_t touching = 0;
    for (auto _ : state) {
        touching = 0;
        for (int slot : slots) {
            g_current_slot[0] = slot;
            if (!classify_pad_zone(false))
                continue;
            collect_pads(true);
            for (auto& [region, seg] : traces) {
                if (!prepare_trace_zone(*region))
                    continue;
                for (size_t k = 1; k + 1 < g_candidate_table.stored(); ++k) {
                    const lPOINT c = g_candidate_table[k].p1;
                    // The segment's nearest point to the pad's centre inside the zone.
                    const double dx = double(seg.p2.x) - seg.p1.x, dy = double(seg.p2.y) - seg.p1.y;
                    const double len2 = dx * dx + dy * dy;
                    double t =
                        len2 > 0 ? ((c.x - seg.p1.x) * dx + (c.y - seg.p1.y) * dy) / len2 : 0;
                    t = t < 0 ? 0 : t > 1 ? 1 : t;
                    const lPOINT p{int32_t(seg.p1.x + t * dx), int32_t(seg.p1.y + t * dy)};
                    touching += point_in_pad_zone_at(p, c.x, c.y);
                }
            }
        }
        benchmark::DoNotOptimize(touching);
    }
    state.counters["touching"] = double(touching);
}
BENCHMARK_CAPTURE(BM_contacts_all_pairs, ekf2, "gerbv/example/ekf2/l1.grb", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_contacts_all_pairs, hellboard, "gerbv/example/hellboard/hellboard.back.gbr",
                  true)
    ->Unit(benchmark::kMillisecond);

} // namespace
