// Pad and trace filleting on small figures and on a real board: snowman sizes and centres (pad
// size only, pad and trace sizes, the centrepoint factor), one D code per trace width, the
// inconsistent factors refused, a diameter of no size skipped, existing D codes out of tolerance
// abandoning the run with nothing kept; teardrops only at round and drill pads, tangent to the pad
// circle, shared between two pads, limited by a free trace end, aimed along an off-centre trace;
// Undo; and ekf2's copper with teardrops and snowmen against GEOS (every new element inside the
// trace-and-pad copper grown by its trace width, no island merged, no gap below the former
// minimum). hellboard's copper layers hold no traces (its copper is poured polygons and pads).
#include "fabrication/filleting.h"

#include "database/APERTURE.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "polyops/DBP_outlines.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"

#include "support/geos_polygons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

class Filleting : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        mil_ = int32_t(std::lround(g_db_units_per_mil));
        g_app_settings.reset_to_defaults();
        LAYER_DESCRIPTORS[1].state |= LAYER_PICKED;
    }
    void TearDown() override {
        LAYER_DESCRIPTORS[1].state &= ~LAYER_PICKED;
        TraceRepairEnv::TearDown();
    }
    int32_t mils(double m) const { return int32_t(std::lround(m * mil_)); }
    static void set_flags(uint8_t flags) { g_app_settings.set(settings_field::fillet_flags, flags); }
    struct NEW_PAD {
        lPOINT pos;
        int32_t size;
    };
    // The pads of layer 1 other than those at the given positions.
    static std::vector<NEW_PAD> pads_except(const std::set<std::pair<int, int>>& old) {
        std::vector<NEW_PAD> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        if (!old.count({p.x, p.y}))
                            out.push_back({p, aperture_of_slot(r->slot)->x});
                    }
        return out;
    }
    struct NEW_TRACE {
        END_PTS seg;
        int32_t slot;
    };
    static std::vector<NEW_TRACE> traces_except(const std::set<const ITEM_LINK*>& old) {
        std::vector<NEW_TRACE> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        if (!old.count(i))
                            out.push_back({static_cast<TRACE_ITEM*>(i)->seg, r->slot});
        return out;
    }
    int32_t mil_ = 1;
};

// Distance from p to the line through s.
double line_distance(const END_PTS& s, const lPOINT& p) {
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    return std::abs(dx * (double(p.y) - s.p1.y) - dy * (double(p.x) - s.p1.x)) /
           std::hypot(dx, dy);
}

TEST_F(Filleting, SnowmanSizesAndCentres) {
    struct CASE {
        bool pad_and_trace;
        double cf;
        double size_mil;   // the snowman pad
        double centre_mil; // its distance from the pad centre
    };
    const CASE cases[] = {
        {false, 1.0, 30, 30}, // (60 x 0.5), on the pad's edge
        {true, 1.0, 35, 30},  // (60 - 10) x 0.5 + 10
        {false, 0.8, 30, 24}, // 0.8 of the pad radius
    };
    for (const CASE& c : cases) {
        clear_database(true, true);
        clear_dcode_table();
        clear_undo();
        const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
        const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
        pad(0, 1, pad_slot, {0, 0});
        trace(0, 1, trace_slot, END_PTS(0, 0, mils(200), 0));
        set_flags(FILLET_SNOWMAN_NEW_DCODES | (c.pad_and_trace ? FILLET_SNOWMAN_PAD_AND_TRACE : 0));
        g_app_settings.set(settings_field::fillet_centerpoint_factor, c.cf);
        g_app_settings.set(settings_field::fillet_round_index, uint8_t(4));
        EXPECT_EQ(run_filleting(0), 1) << c.size_mil;
        const auto added = pads_except({{0, 0}});
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NEAR(added[0].size, mils(c.size_mil), 1) << c.size_mil;
        EXPECT_NEAR(added[0].pos.x, mils(c.centre_mil), 1) << c.size_mil;
        EXPECT_EQ(added[0].pos.y, 0);
        EXPECT_EQ(g_status_text, "Pads added = 1. D Codes set = 1");
    }
}

TEST_F(Filleting, InconsistentFactorsAndNothingToFillet) {
    const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
    const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
    pad(0, 1, pad_slot, {0, 0});
    trace(0, 1, trace_slot, END_PTS(0, 0, mils(200), 0));
    const auto before = elements();
    set_flags(0);
    g_app_settings.set(settings_field::fillet_centerpoint_factor, 0.5);
    EXPECT_EQ(run_filleting(0), -1);
    EXPECT_EQ(g_last_error_text, "The settings RF=0.5 and CF=0.5 are inconsistent");
    EXPECT_EQ(elements(), before);
    EXPECT_FALSE(undo_available());
    // A reduction factor so small that the snowman has no size: the pass is skipped.
    g_app_settings.set(settings_field::fillet_centerpoint_factor, 1.0);
    g_app_settings.set(settings_field::fillet_reduction_factor, 1e-9);
    set_flags(FILLET_SNOWMAN_NEW_DCODES);
    EXPECT_EQ(run_filleting(0), 0);
    EXPECT_EQ(g_status_text, "No fillets");
    EXPECT_EQ(elements(), before);
    EXPECT_EQ(find_dcode(100), nullptr);
    EXPECT_FALSE(undo_available()) << "a run that adds nothing records nothing";
}

TEST_F(Filleting, OneSnowmanDCodePerTraceWidth) {
    const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
    const int thin = define_test_dcode(21, k_shape_circle, mils(10), 0);
    const int wide = define_test_dcode(22, k_shape_circle, mils(20), 0);
    pad(0, 1, pad_slot, {0, 0});
    pad(0, 1, pad_slot, {mils(500), 0});
    trace(0, 1, thin, END_PTS(0, 0, 0, mils(300)));
    trace(0, 1, wide, END_PTS(mils(500), 0, mils(500), mils(300)));
    set_flags(FILLET_SNOWMAN_NEW_DCODES | FILLET_SNOWMAN_PAD_AND_TRACE);
    EXPECT_EQ(run_filleting(0), 2);
    std::set<int32_t> sizes;
    for (const NEW_PAD& p : pads_except({{0, 0}, {mils(500), 0}}))
        sizes.insert(p.size);
    EXPECT_EQ(sizes, (std::set<int32_t>{mils(35), mils(40)})) << db_unit_decimals() << " " << mil_;
    EXPECT_EQ(g_status_text, "Pads added = 2. D Codes set = 2");
}

TEST_F(Filleting, ExistingDCodesOutOfToleranceAbandonTheRun) {
    const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
    const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
    // Two pad D codes: the first gets its snowman D code made, the second finds none.
    const int other = define_test_dcode(30, k_shape_circle, mils(200), 0);
    pad(0, 1, pad_slot, {0, 0});
    trace(0, 1, trace_slot, END_PTS(0, 0, mils(200), 0));
    pad(0, 1, other, {mils(1000), 0});
    trace(0, 1, trace_slot, END_PTS(mils(1000), 0, mils(1400), 0));
    const auto before = elements();
    set_flags(0); // existing D codes within the tolerance
    g_app_settings.set(settings_field::fillet_dcode_tolerance, 0.0);
    define_test_dcode(40, k_shape_circle, mils(30), 0); // fits the 60 mil pad exactly
    EXPECT_EQ(run_filleting(0), -1);
    EXPECT_EQ(g_last_error_code, 94);
    EXPECT_EQ(elements(), before) << "the fillets of the abandoned run are discarded";
}

TEST_F(Filleting, TeardropsOnlyAtRoundAndDrillPads) {
    struct CASE {
        int shape;
        bool gets;
    };
    const CASE cases[] = {{k_shape_circle, true},     {k_shape_drill, true},
                          {k_shape_square, false},    {k_shape_rectangle, false},
                          {k_shape_obround, false},   {k_shape_octagon, false}};
    for (const CASE& c : cases) {
        clear_database(true, true);
        clear_dcode_table();
        clear_undo();
        const int pad_slot = define_test_dcode(20, c.shape, mils(60), c.shape == k_shape_rectangle || c.shape == k_shape_obround ? mils(40) : 0);
        const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
        pad(0, 1, pad_slot, {0, 0});
        trace(0, 1, trace_slot, END_PTS(0, 0, mils(300), 0));
        set_flags(FILLET_TEARDROP);
        const int n = run_filleting(0);
        EXPECT_EQ(n > 0, c.gets) << c.shape << " " << n;
    }
}

TEST_F(Filleting, TeardropIsTangentToThePadAndLimited) {
    const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
    const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
    pad(0, 1, pad_slot, {0, 0});
    const DBP t = trace(0, 1, trace_slot, END_PTS(0, 0, mils(300), 0));
    set_flags(FILLET_TEARDROP);
    const auto before = elements();
    const int n = run_filleting(0);
    ASSERT_GT(n, 2);
    EXPECT_EQ(g_status_text, "Traces added = " + std::to_string(n) + ". D Codes set = 0");
    const auto added = traces_except({t.item});
    ASSERT_EQ(int(added.size()), n);
    const double R = mils(30), w = mils(10), rho = R - w / 2;
    // The apex: EF x R minus half the trace width from the pad centre, on the trace.
    const lPOINT apex(int32_t(std::lround(1.5 * R - w / 2)), 0);
    int tangent = 0;
    for (const NEW_TRACE& e : added) {
        EXPECT_EQ(e.slot, trace_slot) << "the incoming trace's D code";
        // Every fan trace's outer edge stays inside the pad circle's tangent: its centre line is
        // no closer to the pad centre than rho - 1 and no farther than rho + 1 at its pad end.
        const double d = line_distance(e.seg, {0, 0});
        EXPECT_LE(d, rho + 1.5);
        if (std::abs(d - rho) <= 1.5)
            ++tangent;
        EXPECT_LE(std::max(e.seg.p1.x, e.seg.p2.x), apex.x);
    }
    EXPECT_EQ(tangent, 2) << "the two outer traces are tangent to the pad circle";
    undo_all();
    EXPECT_EQ(elements(), before);
}

TEST_F(Filleting, TeardropsBetweenTwoPadsAndAtAFreeEnd) {
    const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
    const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
    // Centres 76 mil apart: each teardrop is at most 38 mil long (less than the full 40).
    pad(0, 1, pad_slot, {0, 0});
    pad(0, 1, pad_slot, {mils(76), 0});
    const DBP between = trace(0, 1, trace_slot, END_PTS(0, 0, mils(76), 0));
    // A free end 37 mil from the pad centre.
    pad(0, 1, pad_slot, {0, mils(1000)});
    const DBP free_end = trace(0, 1, trace_slot, END_PTS(0, mils(1000), mils(37), mils(1000)));
    set_flags(FILLET_TEARDROP);
    ASSERT_GT(run_filleting(0), 0);
    int at_a = 0, at_b = 0, at_free = 0;
    for (const NEW_TRACE& e : traces_except({between.item, free_end.item})) {
        const int32_t lo = std::min(e.seg.p1.x, e.seg.p2.x), hi = std::max(e.seg.p1.x, e.seg.p2.x);
        if (e.seg.p1.y > mils(500)) {
            ++at_free;
            EXPECT_LE(hi, mils(37) + 1) << "no farther than the free end";
        } else if (lo < mils(38) && hi <= mils(38) + 1) {
            ++at_a;
        } else {
            ++at_b;
            EXPECT_GE(lo, mils(38) - 1);
        }
    }
    EXPECT_GT(at_a, 0);
    EXPECT_EQ(at_a, at_b) << "a teardrop at each pad, alike";
    EXPECT_GT(at_free, 0);
}

TEST_F(Filleting, OffCentreTraceGetsACentralTrace) {
    const int pad_slot = define_test_dcode(20, k_shape_circle, mils(60), 0);
    const int trace_slot = define_test_dcode(21, k_shape_circle, mils(10), 0);
    pad(0, 1, pad_slot, {0, 0});
    // A trace 10 mil off the pad centre, crossing the pad.
    const DBP t = trace(0, 1, trace_slot, END_PTS(-mils(20), mils(10), mils(300), mils(10)));
    set_flags(FILLET_TEARDROP);
    ASSERT_GT(run_filleting(0), 0);
    const double L = 1.5 * mils(30) - mils(5);
    bool central = false;
    for (const NEW_TRACE& e : traces_except({t.item}))
        for (const lPOINT& p : {e.seg.p1, e.seg.p2})
            if (std::abs(std::hypot(double(p.x), double(p.y)) - L) <= 2 &&
                std::abs(p.y - mils(10)) <= 2)
                central = true;
    EXPECT_TRUE(central) << "the apex lies on the trace line at the teardrop length";
}

// ---- ekf2's inner copper against GEOS ----------------------------------------------------


struct COPPER {
    GEOSGeometry* area = nullptr;
    int islands = 0;
    double min_gap = 1e300;
};

// The union of the layer's elements, its islands and the smallest gap between two of them.
COPPER copper_of(GEOSContextHandle_t ctx, const std::vector<DBP>& elements, double reach) {
    lPOLYGROUP_CHAIN chain;
    for (const DBP& d : elements)
        chain.append_copy(outline_polygons(d));
    COPPER c;
    c.area = geos_chain_union(ctx, chain, 1.0);
    c.islands = GEOSGetNumGeometries_r(ctx, c.area);
    // Each pair of islands measured once (from the one first in the list), and only when their
    // boxes lie nearer than the smallest gap found so far (the boxes' distance is a lower bound
    // of the islands'); the first of a pair is prepared, for an indexed distance.
    struct ISLAND {
        const GEOSGeometry* g;
        int k;
        double x0, y0, x1, y1;
    };
    std::vector<ISLAND> islands(size_t(c.islands));
    GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
    for (int k = 0; k < c.islands; ++k) {
        ISLAND& i = islands[size_t(k)];
        i.g = GEOSGetGeometryN_r(ctx, c.area, k);
        i.k = k;
        GEOSGeom_getXMin_r(ctx, i.g, &i.x0);
        GEOSGeom_getYMin_r(ctx, i.g, &i.y0);
        GEOSGeom_getXMax_r(ctx, i.g, &i.x1);
        GEOSGeom_getYMax_r(ctx, i.g, &i.y1);
        GEOSSTRtree_insert_r(ctx, tree, i.g, &i);
    }
    for (int k = 0; k < c.islands; ++k) {
        const ISLAND& island = islands[size_t(k)];
        GEOSGeometry* envelope = GEOSEnvelope_r(ctx, island.g);
        GEOSGeometry* probe = GEOSBuffer_r(ctx, envelope, reach, 1);
        GEOSGeom_destroy_r(ctx, envelope);
        struct Q {
            GEOSContextHandle_t ctx;
            const ISLAND* island;
            const GEOSPreparedGeometry* prepared;
            double* best;
        } q{ctx, &island, nullptr, &c.min_gap};
        GEOSSTRtree_query_r(
            ctx, tree, probe,
            [](void* item, void* data) {
                auto* q = static_cast<Q*>(data);
                const auto* other = static_cast<const ISLAND*>(item);
                const ISLAND& a = *q->island;
                if (other->k <= a.k)
                    return;
                const double dx = std::max({0.0, other->x0 - a.x1, a.x0 - other->x1});
                const double dy = std::max({0.0, other->y0 - a.y1, a.y0 - other->y1});
                if (std::hypot(dx, dy) >= *q->best)
                    return;
                if (!q->prepared)
                    q->prepared = GEOSPrepare_r(q->ctx, a.g);
                double d = 0;
                GEOSPreparedDistance_r(q->ctx, q->prepared, other->g, &d);
                *q->best = std::min(*q->best, d);
            },
            &q);
        if (q.prepared)
            GEOSPreparedGeom_destroy_r(ctx, q.prepared);
        GEOSGeom_destroy_r(ctx, probe);
    }
    GEOSSTRtree_destroy_r(ctx, tree);
    return c;
}

// The traces, arcs and pads of a layer (its poured polygons left out).
// Those whose box meets the window.
std::vector<DBP> layer_elements(int layer, const lRECT& window) {
    std::vector<DBP> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD || r->kind == KIND_TRACE || r->kind == KIND_ARC)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (!DBP{r, i}.extent(true).is_disjoint(window))
                        out.push_back(DBP{r, i});
    return out;
}

TEST_F(Filleting, Ekf2CopperAgainstGeos) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "gerbv/example/ekf2/l1.grb", 1));
    clear_undo();
    // The run is limited to a window of the board by the job frame; the oracle looks at the
    // copper around it.
    const lRECT extent = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
    const int32_t w4 = (extent.xmax - extent.xmin) / 6, h4 = (extent.ymax - extent.ymin) / 6;
    const lRECT frame(extent.xmin + w4, extent.ymin + h4, extent.xmin + 2 * w4,
                      extent.ymin + 2 * h4);
    g_app_settings.set(settings_field::job_frame,
                       StoredRect{frame.xmin, frame.ymin, frame.xmax, frame.ymax});
    lRECT window = frame;
    window.inflate(mils(200));
    const std::vector<DBP> original = layer_elements(1, window);
    std::set<const ITEM_LINK*> old_items;
    for (const DBP& d : original)
        old_items.insert(d.item);
    GEOSContextHandle_t ctx = GEOS_init_r();
    const double reach = mils(50);
    const COPPER before = copper_of(ctx, original, reach);
    ASSERT_GT(before.islands, 10);
    for (const bool teardrop : {true, false}) {
        SCOPED_TRACE(teardrop ? "teardrops" : "snowmen");
        set_flags(FILLET_IN_FRAME | (teardrop ? FILLET_TEARDROP : FILLET_SNOWMAN_NEW_DCODES));
        const auto start = elements();
        const int n = run_filleting(0);
        ASSERT_GT(n, 10) << g_status_text.GetString();
        std::vector<DBP> now = layer_elements(1, window), added;
        for (const DBP& d : now)
            if (!old_items.count(d.item))
                added.push_back(d);
        ASSERT_EQ(int(added.size()), n);
        // Every new element lies inside the copper grown by its trace width (a snowman pad: by
        // its own radius).
        std::map<int32_t, std::pair<GEOSGeometry*, const GEOSPreparedGeometry*>> grown;
        int outside = 0;
        for (const DBP& d : added) {
            const int32_t w = teardrop ? d.aperture()->x : d.aperture()->x / 2;
            auto it = grown.find(w);
            if (it == grown.end()) {
                GEOSGeometry* g = GEOSBuffer_r(ctx, before.area, w + 2, 8);
                it = grown.emplace(w, std::make_pair(g, GEOSPrepare_r(ctx, g))).first;
            }
            lPOLYGROUP_CHAIN one;
            one.append_copy(outline_polygons(d));
            GEOSGeometry* g = geos_chain_union(ctx, one, 1.0);
            if (GEOSPreparedCovers_r(ctx, it->second.second, g) != 1)
                ++outside;
            GEOSGeom_destroy_r(ctx, g);
        }
        EXPECT_EQ(outside, 0);
        for (auto& [w, g] : grown) {
            GEOSPreparedGeom_destroy_r(ctx, g.second);
            GEOSGeom_destroy_r(ctx, g.first);
        }
        const COPPER after = copper_of(ctx, now, reach);
        EXPECT_EQ(after.islands, before.islands) << "no fillet bridges two islands";
        EXPECT_GE(after.min_gap, before.min_gap - 2);
        GEOSGeom_destroy_r(ctx, after.area);
        undo_all();
        EXPECT_EQ(elements(), start);
    }
    GEOSGeom_destroy_r(ctx, before.area);
    GEOS_finish_r(ctx);
}

} // namespace
