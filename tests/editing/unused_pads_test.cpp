// Unused and superfluous pads: Select Unused Pads on small figures (a pad alone, two overlapping
// pads, a pad touched by a selected trace, by an unselected one, a pad of a negative layer) and
// on rs232_cm.top against GEOS (the union of the selected copper, islands holding no trace);
// Delete Pads: three identical pads leave one, duplicates added to a real layer are removed
// exactly, the centre offset clusters, unused pads by the pad gap, transfer to a layer, and Undo.
#include "editing/unused_pads.h"

#include "editing/edit_scaffolding.h"

#include "database/LYDESC.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "polyops/DBP_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"

#include "support/geos_polygons.h"

#include <map>
#include <set>

namespace {

class UnusedPads : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        trace_slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        pad_slot_ = define_test_dcode(11, k_shape_circle, 1000, 0);
        small_slot_ = define_test_dcode(12, k_shape_circle, 400, 0);
        g_delete_pads = DELETE_PADS_SETTINGS{};
    }
    static std::set<std::pair<int, int>> selected_pads() {
        std::set<std::pair<int, int>> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.insert({static_cast<PAD_ITEM*>(i)->pos.x,
                                        static_cast<PAD_ITEM*>(i)->pos.y});
        return out;
    }
    int trace_slot_ = 0, pad_slot_ = 0, small_slot_ = 0;
};

TEST_F(UnusedPads, SelectUnusedPadsFigures) {
    pad(1, 1, pad_slot_, {0, 0});     // alone: unused
    pad(1, 1, pad_slot_, {10000, 0}); // two overlapping pads: both unused
    pad(1, 1, pad_slot_, {10600, 0});
    pad(1, 1, pad_slot_, {20000, 0}); // a selected trace ends in it: used
    trace(1, 1, trace_slot_, END_PTS(20000, 0, 25000, 0));
    pad(1, 1, pad_slot_, {30000, 0}); // only an unselected trace: unused
    trace(0, 1, trace_slot_, END_PTS(30000, 0, 35000, 0));
    LAYER_DESCRIPTORS[2].state |= LAYER_NEGATIVE;
    pad(1, 2, pad_slot_, {40000, 0});    // negative layer: never reported
    pad(1, 3, pad_slot_, {20000, 2000}); // another board layer: the trace of layer 1 is no help
    LAYER_DESCRIPTORS[3].bnum = 3;
    EXPECT_EQ(select_unused_pads(), 5);
    EXPECT_EQ(selected_pads(), (std::set<std::pair<int, int>>{
                                   {0, 0}, {10000, 0}, {10600, 0}, {30000, 0}, {20000, 2000}}));
    EXPECT_EQ(g_status_text, "5 unused pads selected");
    EXPECT_FALSE(undo_available());
}

TEST_F(UnusedPads, ScratchThatCutsTheTraceOffLeavesThePadUnused) {
    // A pad whose trace only just overlaps its edge, and a selected scratch trace (sublayer 2)
    // across that overlap: the pad's copper is cut off the trace. A second pad's trace is only
    // nicked along its side by scratch: still joined.
    pad(1, 1, pad_slot_, {0, 0});
    trace(1, 1, trace_slot_, END_PTS(540, 0, 5000, 0));
    pad(1, 1, pad_slot_, {0, 20000});
    trace(1, 1, trace_slot_, END_PTS(0, 20000, 5000, 20000));
    const int wide = define_test_dcode(13, k_shape_circle, 140, 0);
    EL_PLACE{1, 1, 2}.add_region(KIND_TRACE, wide);
    ASSERT_TRUE(add_trace_item(END_PTS(550, -1000, 550, 1000)));
    ASSERT_TRUE(add_trace_item(END_PTS(1000, 20060, 2000, 20060)));
    ASSERT_TRUE(g_walk_cursor.region->is_scratch()) << "sublayer 2 clears";
    const EngineGuard engine;
    EXPECT_EQ(select_unused_pads(), 1);
    EXPECT_EQ(selected_pads(), (std::set<std::pair<int, int>>{{0, 0}}));
}

TEST_F(UnusedPads, NoPadsInTheSelection) {
    trace(1, 1, trace_slot_, END_PTS(0, 0, 1000, 0));
    EXPECT_EQ(select_unused_pads(), 0);
    EXPECT_EQ(g_status_text, "There are no pads in the selection!");
    EXPECT_EQ(count_kind(1, KIND_TRACE), 0) << "the selection is cleared";
}

TEST_F(UnusedPads, ThreeIdenticalStackedPadsLeaveOne) {
    for (int k = 0; k < 3; ++k)
        pad(0, 1, pad_slot_, {5000, 5000});
    pad(0, 1, small_slot_, {5100, 5000}); // inside the big pad: stacked
    pad(0, 1, small_slot_, {9000, 5000}); // apart
    const auto before = elements(false);
    g_delete_pads.flags = DELETE_PADS_STACKED;
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 3);
    EXPECT_EQ(count_kind(0, KIND_PAD), 2);
    EXPECT_EQ(g_status_text, "3 found");
    undo_all();
    EXPECT_EQ(elements(false), before);
}

TEST_F(UnusedPads, UnusedByThePadGapAndCentreOffsetClusters) {
    pad(0, 1, pad_slot_, {0, 0});
    trace(0, 1, trace_slot_, END_PTS(700, 0, 5000, 0)); // 200 beyond the pad's edge
    pad(0, 1, pad_slot_, {20000, 0});                   // nothing near
    g_delete_pads.flags = DELETE_PADS_UNUSED;
    g_delete_pads.pad_gap = 300;
    const auto before = elements(false);
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 1);
    undo_all();
    EXPECT_EQ(elements(false), before);
    g_delete_pads.pad_gap = 100;
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 2);
    undo_all();
    // Centre offset: the small pad 50 from the big one goes, the big one stays.
    pad(0, 1, small_slot_, {20050, 0});
    g_delete_pads.flags = DELETE_PADS_CENTRE_OFFSET;
    g_delete_pads.centre_offset = 60;
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 1);
    g_delete_pads.centre_offset = 0; // only equal centres
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 0);
    EXPECT_EQ(g_status_text, "0 found");
}

// "Inside the job frame only" reaches the run as the layer jobs' frame-only flag: pads outside
// the installed frame are not looked at, and the flag follows each run's setting.
TEST_F(UnusedPads, InFrameOnlyKeepsTheRunToTheFrame) {
    for (int k = 0; k < 2; ++k) {
        pad(0, 1, pad_slot_, {0, 0});
        pad(0, 1, pad_slot_, {50000, 0});
    }
    const END_PTS frame(-1000, -1000, 1000, 1000);
    const END_PTS* installed = g_selection_frame;
    g_selection_frame = &frame;
    const auto before = elements(false);
    g_delete_pads.flags = DELETE_PADS_STACKED | DELETE_PADS_IN_FRAME;
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 1);
    EXPECT_TRUE(layer_job_hidden());
    undo_all();
    EXPECT_EQ(elements(false), before);
    g_delete_pads.flags = DELETE_PADS_STACKED;
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), 2);
    EXPECT_FALSE(layer_job_hidden());
    undo_all();
    g_selection_frame = installed;
}

TEST_F(UnusedPads, TransferMovesTheFoundPadsToTheDestination) {
    pad(0, 1, pad_slot_, {0, 0});
    pad(0, 1, pad_slot_, {0, 0});
    g_delete_pads.flags = DELETE_PADS_STACKED | DELETE_PADS_TRANSFER;
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 7), 1);
    int on7 = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[7].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            on7 += r->item_count();
    EXPECT_EQ(on7, 1);
    EXPECT_EQ(count_kind(0, KIND_PAD), 2);
}

TEST_F(UnusedPads, DuplicatesAddedToARealLayerAreRemovedExactly) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    g_delete_pads.flags = DELETE_PADS_STACKED;
    // The layer's own stacked pads first, so that only the duplicates remain to find.
    remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0);
    clear_undo();
    const auto original = elements(false);
    // A duplicate of every fifth pad.
    std::vector<std::pair<int, lPOINT>> copies;
    int k = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (k++ % 5 == 0)
                        copies.push_back({r->slot, static_cast<PAD_ITEM*>(i)->pos});
    ASSERT_GT(copies.size(), 5u);
    for (const auto& [slot, p] : copies)
        pad(0, 1, slot, p);
    EXPECT_EQ(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), int(copies.size()));
    EXPECT_EQ(elements(false), original);
}

// ---- Select Unused Pads against GEOS ----------------------------------------------------------


TEST_F(UnusedPads, Rs232TopEqualsGeosIslands) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    // The oracle: the union of every element's area; a pad is unused when the island holding its
    // centre meets no trace.
    GEOSContextHandle_t ctx = GEOS_init_r();
    lPOLYGROUP_CHAIN everything;
    std::vector<DBP> pads, traces;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const DBP d{r, i};
                (r->kind == KIND_PAD ? pads : traces).push_back(d);
                everything.append_copy(outline_polygons(d));
            }
    GEOSGeometry* copper = geos_chain_union(ctx, everything, 1.0);
    std::vector<GEOSGeometry*> trace_areas;
    for (const DBP& t : traces)
        trace_areas.push_back(geos_chain_union(ctx, outline_polygons(t), 1.0));
    std::set<std::pair<int, int>> expected;
    const int islands = GEOSGetNumGeometries_r(ctx, copper);
    for (const DBP& p : pads) {
        const lPOINT c = static_cast<PAD_ITEM*>(p.item)->pos;
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(ctx, c.x, c.y);
        for (int k = 0; k < islands; ++k) {
            const GEOSGeometry* island = GEOSGetGeometryN_r(ctx, copper, k);
            if (GEOSIntersects_r(ctx, island, point) != 1)
                continue;
            bool used = false;
            for (GEOSGeometry* t : trace_areas)
                used = used || GEOSIntersects_r(ctx, island, t) == 1;
            if (!used)
                expected.insert({c.x, c.y});
        }
        GEOSGeom_destroy_r(ctx, point);
    }
    for (GEOSGeometry* t : trace_areas)
        GEOSGeom_destroy_r(ctx, t);
    GEOSGeom_destroy_r(ctx, copper);
    GEOS_finish_r(ctx);
    select_all(true);
    select_unused_pads();
    EXPECT_EQ(selected_pads(), expected);
}

} // namespace
