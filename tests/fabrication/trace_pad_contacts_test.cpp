// The trace and pad contact finder: small figures as a table (a trace from pad to pad, two
// overlapping pads, a trace inside a pad, a graze near both ends, a trace of zero width, arcs
// refused or cut into chords, a caller's own pads and segments), and rs232_cm.top against GEOS:
// for every pad D code of a supported shape, the entries and exits of each trace are the ends of
// the pieces of its centre line inside the pads grown by half the trace width, within 1 unit.
#include "fabrication/trace_pad_contacts.h"

#include "database/APERTURE.h"
#include "database/aperture_services.h"
#include "database/kind_actions.h"
#include "database/region_apertures.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Shared set-up for the contact tests. The pad candidates, the contacts, the current slot and the
// layer range are globals, so a test fills them through run(), or by hand in the same order, and
// then reads them directly.
class TracePadContacts : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        saved_range_ = g_op_layer_range;
        g_op_layer_range = {1, 1};
    }
    void TearDown() override {
        // The candidates and contacts carry links to database elements, so they are dropped before
        // the base class takes its environment down.
        find_trace_pad_contacts(nullptr, false, false);
        collect_pads(false);
        g_op_layer_range = saved_range_;
        TraceRepairEnv::TearDown();
    }
    // Collects the pads of the slot and walks layer 1; the contacts stay for the test.
    static bool run(int pad_slot, bool allow_arcs = false) {
        g_current_slot[0] = pad_slot;
        EXPECT_TRUE(classify_pad_zone(false));
        collect_pads(true);
        // The walk asks for the next layer and starts with a negative number: it is given 1, then
        // -1, which ends it. Just layer 1 is visited.
        return find_trace_pad_contacts([](int layer) { return layer < 0 ? 1 : -1; }, true,
                                       allow_arcs);
    }
    static std::vector<std::pair<int, int32_t>> kinds_and_x() {
        std::vector<std::pair<int, int32_t>> out;
        // The last record only terminates the list and is left out. Writing i + 1 < size() keeps
        // the loop from wrapping around when there are no contacts.
        for (size_t i = 0; i + 1 < g_contacts.size(); ++i)
            out.emplace_back(g_contacts[i].kind, g_contacts[i].at.x);
        return out;
    }
    // Collects what one element's contacts turn into. A null end from the emitter is passed on
    // through null_result, which is left unwritten when the element has no contact.
    static std::vector<END_PTS> pieces(const DBP& trace_element, int mode, bool* null_result) {
        std::vector<END_PTS> out;
        const INT_P* first = first_contact_of_element(trace_element);
        EXPECT_NE(first, nullptr);
        if (!first)
            return out;
        const INT_P* end = emit_trace_pieces(first, nullptr, mode,
                                             [&](const END_PTS& p) { out.push_back(p); });
        *null_result = end == nullptr;
        return out;
    }
    LAYER_RANGE saved_range_;
};

TEST_F(TracePadContacts, Figures) {
    const int pad_slot = define_test_dcode(11, k_shape_circle, 1000, 0); // zone radius 550
    const int trace_slot = define_test_dcode(10, k_shape_circle, 100, 0);
    const int32_t near = 4 * RESOLUTION;
    // Kind 0 enters a pad zone, kind 1 leaves one, and kind 2 is a contact that bounds no free
    // piece. With zones of radius 550, the overlapping pads cover 4450..5550 and 5050..6150: the
    // trace enters at 4450, the ends at 5050 and 5550 lie within the other zone and become kind 2,
    // and it leaves at 6150. A start inside a zone, as in pad to pad, adds no entry.
    struct CASE {
        const char* name;
        std::vector<lPOINT> pads;
        END_PTS trace;
        std::vector<std::pair<int, int32_t>> contacts;
        bool null_in_mode_0;
        std::vector<std::pair<int32_t, int32_t>> pieces; // x of each piece's ends
    } cases[] = {
        {"pad to pad", {{0, 0}, {10000, 0}}, END_PTS(0, 0, 10000, 0),
         {{1, 550}, {0, 9450}}, false, {{550, 9450}}},
        {"two overlapping pads", {{5000, 0}, {5600, 0}}, END_PTS(0, 0, 10000, 0),
         {{0, 4450}, {2, 5050}, {2, 5550}, {1, 6150}}, false, {{0, 4450}, {6150, 10000}}},
        {"inside one pad", {{0, 0}}, END_PTS(-100, 0, 100, 0), {{2, -100}}, false, {}},
        {"graze near both ends", {{0, 0}, {10000 + 2 * 550 - 20, 0}},
         END_PTS(540, 0, 10000 + 550 - 10, 0), {{1, 550}, {0, 10000 + 550 - 20}}, true, {}},
        {"reversed trace, ordered", {{0, 0}}, END_PTS(3000, 0, 0, 0), {{1, 550}}, false,
         {{550, 3000}}},
    };
    // The graze case depends on this. Its trace runs from 540 to 10540 and its contacts are at 550
    // and 10530, each 10 from an end. That is below 4 * RESOLUTION, and the emitter then gives
    // null and no piece in mode 0.
    ASSERT_GT(near, 10);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each figure from an empty database; pads of the figure before would add contacts
        // of their own.
        clear_database(true, true);
        for (lPOINT p : c.pads)
            pad(0, 1, pad_slot, p);
        const DBP t = trace(0, 1, trace_slot, c.trace);
        ASSERT_TRUE(run(pad_slot));
        EXPECT_EQ(kinds_and_x(), c.contacts);
        // Counts traces, not contacts: four contacts on one trace still give 1.
        EXPECT_EQ(g_traces_with_contacts, 1u);
        bool null_result = false;
        const auto got = pieces(t, 0, &null_result);
        EXPECT_EQ(null_result, c.null_in_mode_0);
        std::vector<std::pair<int32_t, int32_t>> xs;
        for (const END_PTS& p : got)
            xs.emplace_back(p.p1.x, p.p2.x);
        EXPECT_EQ(xs, c.pieces);
        // The bounds skip the sentinels at both ends. The finder marks a touched pad with state 8;
        // records start at state 0.
        for (size_t i = 1; i < g_candidate_table.stored() - 1; ++i)
            EXPECT_EQ(g_candidate_table[i].state, 8) << "every pad touched";
    }
}

TEST_F(TracePadContacts, PointsAtThePadsInMode1) {
    const int pad_slot = define_test_dcode(11, k_shape_circle, 1000, 0);
    const int trace_slot = define_test_dcode(10, k_shape_circle, 100, 0);
    pad(0, 1, pad_slot, {0, 0});
    pad(0, 1, pad_slot, {10000, 0});
    const DBP t = trace(0, 1, trace_slot, END_PTS(0, 0, 10000, 0));
    ASSERT_TRUE(run(pad_slot));
    // Set to the opposite of what is expected, so the check proves that the value was written.
    bool null_result = true;
    const auto points = pieces(t, 1, &null_result);
    EXPECT_FALSE(null_result);
    // Half the trace width from each contact towards its pad.
    ASSERT_EQ(points.size(), 2u);
    // The contacts are at 550 and 9450 and half the trace width is 50. Moving towards the pads
    // gives 550 - 50 = 500 and 9450 + 50 = 9500.
    EXPECT_EQ(points[0].p1, (lPOINT{500, 0}));
    EXPECT_EQ(points[1].p1, (lPOINT{9500, 0}));
}

// A caller with pads and segments of its own (filleting): the pads go straight into the
// candidate table, classified as another shape; two segments of one element with their own piece
// numbers are two runs, and each point emitted in mode 1 comes with its contact.
TEST_F(TracePadContacts, FedPadsAndSegmentsRunApartWithTheirContacts) {
    const int pad_slot = define_test_dcode(11, k_shape_circle, 1000, 0);
    const int trace_slot = define_test_dcode(10, k_shape_circle, 100, 0);
    const DBP left = pad(0, 1, pad_slot, {0, 0});
    const DBP right = pad(0, 1, pad_slot, {10000, 0});
    const DBP t = trace(0, 1, trace_slot, END_PTS(0, 0, 10000, 0));
    g_current_slot[0] = pad_slot;
    // The circle is classified as a square, which gives a rectangular zone with the same reach of
    // 550 along the axis. The trace runs through the pad centres, so its contacts stay at 550 and
    // 9450.
    ASSERT_TRUE(classify_pad_zone(true, k_shape_square));
    EXPECT_EQ(g_pad_zone_class, PAD_ZONE_RECTANGLE);
    g_candidate_table.begin();
    // The right pad is appended first, out of x order, so sort_candidates() has to run before the
    // segments are tested.
    for (const auto& [link, at] : {std::pair{right, lPOINT{10000, 0}}, {left, lPOINT{0, 0}}}) {
        SHAPE_REC r;
        r.p1 = r.p2 = at;
        r.link = link;
        g_candidate_table.append(r);
    }
    g_candidate_table.end();
    sort_candidates();
    free_contacts();
    // The second argument is half the trace width, 100 / 2, by which the pad zones grow.
    ASSERT_TRUE(set_trace_zone(trace_slot, 50));
    add_segment_contacts(END_PTS(0, 0, 5000, 0), t, 0);
    // This segment belongs to the same element and points the other way, from 10000 to 5000. Its
    // piece number alone separates its run from the first one, and its contact is still reported
    // as an entry at 9450, so the direction given does not matter.
    add_segment_contacts(END_PTS(10000, 0, 5000, 0), t, 1);
    // Comes after the last segment and before the contacts are read, since the runs are followed
    // up to the terminating record.
    ASSERT_TRUE(close_contacts(false));
    EXPECT_EQ(kinds_and_x(), (std::vector<std::pair<int, int32_t>>{{1, 550}, {0, 9450}}));
    const INT_P* first = g_contacts.data();
    const INT_P* second = next_contact_run(first);
    ASSERT_EQ(second, first + 1);
    EXPECT_EQ(second->piece, 1u);
    EXPECT_EQ(next_contact_run(second), first + 2); // the terminating record
    // The offset adds to the half width of 50, so the points move 150 towards their pads: 550 -
    // 150 = 400 and 9450 + 150 = 9600.
    g_contact_offset = 100;
    std::vector<std::pair<int32_t, DBP>> got;
    for (const INT_P* run : {first, second})
        EXPECT_NE(emit_contact_pieces(run, nullptr, 1,
                                      [&](const END_PTS& e, const INT_P& c) {
                                          EXPECT_EQ(e.p1, e.p2);
                                          got.emplace_back(e.p1.x, c.pad);
                                      }),
                  nullptr);
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, DBP>>{{400, left}, {9600, right}}));
}

// The current walk element's pieces outside the pads: a trace between two pads, one leaving a
// pad, one without contacts; the walk cursor is put back.
TEST_F(TracePadContacts, CurrentTracesPiecesOutsideThePads) {
    const int pad_slot = define_test_dcode(11, k_shape_circle, 1000, 0);
    const int trace_slot = define_test_dcode(10, k_shape_circle, 100, 0);
    pad(0, 1, pad_slot, {0, 0});
    pad(0, 1, pad_slot, {10000, 0});
    pad(0, 1, pad_slot, {20000, 20000});
    const DBP between = trace(0, 1, trace_slot, END_PTS(0, 0, 10000, 0));
    const DBP leaving = trace(0, 1, trace_slot, END_PTS(20000, 20000, 20000, 0));
    // Passes 5000 above the first two pads, far beyond their reach of 550, so it has no contact
    // and the call returns false without emitting a piece.
    const DBP loose = trace(0, 1, trace_slot, END_PTS(0, 5000, 10000, 5000));
    ASSERT_TRUE(run(pad_slot));
    const struct {
        DBP element;
        bool emitted;
        std::vector<END_PTS> pieces;
    } cases[] = {{between, true, {END_PTS(550, 0, 9450, 0)}},
                 {leaving, true, {END_PTS(20000, 0, 20000, 19450)}}, // in the segment's order
                 {loose, false, {}}};
    for (const auto& c : cases) {
        // Stands in for a walk that has reached this element; the function takes the trace from
        // the cursor, not from an argument.
        g_walk_cursor = c.element;
        std::vector<END_PTS> got;
        EXPECT_EQ(process_current_trace_contacts([&](const END_PTS& e) { got.push_back(e); }),
                  c.emitted);
        EXPECT_EQ(g_walk_cursor, c.element) << "the cursor is put back";
        // Must hold before the loop, which indexes both lists by the same k.
        ASSERT_EQ(got.size(), c.pieces.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].p1, c.pieces[k].p1);
            EXPECT_EQ(got[k].p2, c.pieces[k].p2);
        }
    }
}

TEST_F(TracePadContacts, ZeroWidthTracesAreSkipped) {
    const int pad_slot = define_test_dcode(11, k_shape_circle, 1000, 0);
    const int zero = define_test_dcode(12, k_shape_circle, 0, 0);
    pad(0, 1, pad_slot, {0, 0});
    trace(0, 1, zero, END_PTS(0, 0, 10000, 0));
    // The centre line starts in the middle of the pad, so the width of 0 is what rules the trace
    // out. No terminating record is left either.
    EXPECT_FALSE(run(pad_slot));
    EXPECT_TRUE(g_contacts.empty());
}

TEST_F(TracePadContacts, ArcsAreRefusedOrCutIntoChords) {
    const int pad_slot = define_test_dcode(11, k_shape_circle, 1000, 0);
    const int trace_slot = define_test_dcode(10, k_shape_circle, 100, 0);
    pad(0, 1, pad_slot, {10000, 0});
    arc(0, 1, trace_slot, make_arc({0, 0}, 10000, {-10000, 0}, {10000, 0})); // the upper half
    // The refusal does not come back as a return value: it leaves through the recovery point with
    // code 81. The next call shows that the finder can be used again afterwards.
    EXPECT_EQ(run_at_recovery_point([&] { run(pad_slot, false); }), 81);
    EXPECT_EQ(g_last_error_code, 81);
    EXPECT_TRUE(run(pad_slot, true));
    int exits = 0;
    // Either kind counts, because the order of the chord's ends decides whether the crossing is an
    // entry or an exit.
    for (size_t i = 0; i + 1 < g_contacts.size(); ++i)
        exits += g_contacts[i].kind == 1 || g_contacts[i].kind == 0;
    EXPECT_EQ(exits, 1) << "the arc leaves or enters the pad zone once";
}

// ---- rs232_cm.top against GEOS ---------------------------------------------------------------

struct Geos {
    GEOSContextHandle_t ctx = GEOS_init_r();
    ~Geos() { GEOS_finish_r(ctx); }
    GEOSGeometry* point(double x, double y) { return GEOSGeom_createPointFromXY_r(ctx, x, y); }
    GEOSGeometry* line(lPOINT a, lPOINT b) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, 2, 2);
        GEOSCoordSeq_setXY_r(ctx, s, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(ctx, s, 1, b.x, b.y);
        // The line string takes over the coordinate sequence, which is therefore not destroyed
        // here.
        return GEOSGeom_createLineString_r(ctx, s);
    }
    GEOSGeometry* box(double x0, double y0, double x1, double y1) {
        return GEOSGeom_createRectangle_r(ctx, x0, y0, x1, y1);
    }
};

// The grown zone of a pad as GEOS sees it: the pad's outline grown by half the trace width.
GEOSGeometry* zone_geometry(Geos& g, lPOINT c, int32_t hx, int32_t hy, int zone_class) {
    // Segments per quarter circle. GEOS buffers are polygons; with 4096, one of radius 1000000
    // stays within about 0.02 units of the true circle, well below the 1 unit allowed.
    const int quad = 4096;
    switch (zone_class) {
    case 0: {
        GEOSGeometry* p = g.point(c.x, c.y);
        GEOSGeometry* z = GEOSBuffer_r(g.ctx, p, hx, quad);
        GEOSGeom_destroy_r(g.ctx, p);
        return z;
    }
    case 1:
        return g.box(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
    default: {
        const bool along_x = zone_class == 2;
        // A slot is a line widened by its smaller half extent. With hx = 550 and hy = 350 the line
        // reaches 200 to each side and the radius is 350, which adds up to 550 again.
        const int32_t r = along_x ? hy : hx, core = along_x ? hx - hy : hy - hx;
        GEOSGeometry* core_line =
            along_x ? g.line({c.x - core, c.y}, {c.x + core, c.y})
                    : g.line({c.x, c.y - core}, {c.x, c.y + core});
        GEOSGeometry* z = GEOSBuffer_r(g.ctx, core_line, r, quad);
        GEOSGeom_destroy_r(g.ctx, core_line);
        return z;
    }
    }
}

// The expected contacts of one segment (ordered p1 -> p2): the ends of the union of its pieces
// inside the zones, except the segment's own ends.
std::vector<std::pair<int, dPOINT>> expected_contacts(Geos& g, const END_PTS& s,
                                                      const std::vector<GEOSGeometry*>& zones) {
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    const double len2 = dx * dx + dy * dy;
    std::vector<std::pair<double, double>> spans;
    GEOSGeometry* line = g.line(s.p1, s.p2);
    for (GEOSGeometry* z : zones) {
        GEOSGeometry* cut = GEOSIntersection_r(g.ctx, line, z);
        if (!cut)
            continue;
        const int n = GEOSGetNumGeometries_r(g.ctx, cut);
        for (int k = 0; k < n; ++k) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(g.ctx, cut, k);
            // A zone that just touches the line gives a point, which is no piece inside it. The
            // parts belong to the cut and are freed with it.
            if (GEOSGeomTypeId_r(g.ctx, part) != GEOS_LINESTRING)
                continue;
            const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.ctx, part);
            unsigned count = 0;
            GEOSCoordSeq_getSize_r(g.ctx, seq, &count);
            // Both start outside the range 0..1 of t and in reversed order, so a part without
            // points fails hi > lo and adds no span.
            double lo = 2, hi = -1;
            for (unsigned i = 0; i < count; ++i) {
                double x, y;
                GEOSCoordSeq_getXY_r(g.ctx, seq, i, &x, &y);
                // Projects the point onto the segment: t is 0 at p1 and 1 at p2, which lets spans
                // from different pads be compared.
                const double t = ((x - s.p1.x) * dx + (y - s.p1.y) * dy) / len2;
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
            if (hi > lo)
                spans.emplace_back(lo, hi);
        }
        GEOSGeom_destroy_r(g.ctx, cut);
    }
    GEOSGeom_destroy_r(g.ctx, line);
    // Merging in one pass needs the spans ordered by their start. On a trace of length 10000,
    // zones 4450..5550 and 5050..6150 give 0.445..0.555 and 0.505..0.615, which merge into
    // 0.445..0.615: one entry at 4450 and one exit at 6150.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> merged;
    for (auto sp : spans)
        if (!merged.empty() && sp.first <= merged.back().second + 1e-12)
            merged.back().second = std::max(merged.back().second, sp.second);
        else
            merged.push_back(sp);
    // A span that reaches an end of the segment means the trace starts or stops inside a zone, and
    // that end is not a contact. The margin absorbs rounding in t.
    const double eps = 1e-9;
    std::vector<std::pair<int, dPOINT>> out;
    auto at = [&](double t) { return dPOINT{s.p1.x + t * dx, s.p1.y + t * dy}; };
    for (auto [a, b] : merged) {
        if (a > eps)
            out.emplace_back(0, at(a));
        if (b < 1 - eps)
            out.emplace_back(1, at(b));
    }
    return out;
}

TEST_F(TracePadContacts, Rs232CmTopAgainstGeos) {
    TestFolder folder;
    // The import has assertions of its own; a fatal one stops the test here instead of going on
    // with an empty database.
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    std::set<int> pad_slots;
    std::vector<std::pair<DBP, END_PTS>> traces;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (r->kind == KIND_PAD)
                pad_slots.insert(r->slot);
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    traces.emplace_back(DBP{r, i}, static_cast<TRACE_ITEM*>(i)->seg);
        }
    // Lower bounds on the figure, so that a nearly empty import cannot pass for agreement.
    ASSERT_GT(pad_slots.size(), 3u);
    ASSERT_GT(traces.size(), 50u);
    Geos g;
    int compared = 0, slots_run = 0;
    for (int slot : pad_slots) {
        g_current_slot[0] = slot;
        // Returns false for a shape that has no zone class, and the slot is passed over; slots_run
        // counts the others.
        if (!classify_pad_zone(true))
            continue;
        ++slots_run;
        collect_pads(true);
        find_trace_pad_contacts([](int layer) { return layer < 0 ? 1 : -1; }, true, false);
        for (const auto& [element, segment] : traces) {
            END_PTS ordered = segment;
            // The finder works on ordered segments. Without the same ordering here, entries and
            // exits would swap on reversed traces.
            order_segment(ordered);
            int32_t trace_hx = 0, trace_hy = 0;
            aperture_half_size(element.region->slot, &trace_hx, &trace_hy);
            std::vector<GEOSGeometry*> zones;
            // Takes the records between the two sentinels: these are the pads of the slot, and
            // their zones are rebuilt for each trace because they depend on its width.
            for (size_t i = 1; i + 1 < g_candidate_table.stored(); ++i)
                zones.push_back(zone_geometry(g, g_candidate_table[i].p1,
                                              g_pad_half_extent.x + trace_hx,
                                              g_pad_half_extent.y + trace_hx, g_pad_zone_class));
            const auto expected = expected_contacts(g, ordered, zones);
            for (GEOSGeometry* z : zones)
                GEOSGeom_destroy_r(g.ctx, z);
            std::vector<std::pair<int, lPOINT>> got;
            if (const INT_P* c = first_contact_of_element(element))
                for (const INT_P* end = next_contact_run(c); c < end; ++c)
                    if (c->kind != 2)
                        got.emplace_back(c->kind, c->at);
            // The counts must agree before the contacts are compared by index; the message names
            // the trace and slot that differ.
            ASSERT_EQ(got.size(), expected.size())
                << "trace " << segment.p1.x << "," << segment.p1.y << " - " << segment.p2.x
                << "," << segment.p2.y << " slot " << slot;
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].first, expected[k].first);
                // The finder stores whole units and the expected point is a double, so rounding
                // alone can make them differ.
                EXPECT_LE(std::abs(got[k].second.x - expected[k].second.x), 1.0);
                EXPECT_LE(std::abs(got[k].second.y - expected[k].second.y), 1.0);
                ++compared;
            }
        }
    }
    // Guards against an empty comparison: at least 3 slots must have been run and more than 30
    // contacts checked.
    EXPECT_GE(slots_run, 3);
    EXPECT_GT(compared, 30);
}

} // namespace
