// Fewer paint and scratch switches: Optimize sinks elements below the parts of the other
// polarity they do not touch, deletes scratch that clears nothing and makes a scratch polygon
// inside one paint polygon its hole; Raise To Top lifts the selected parts above the
// unselected ones; Scratch Holes To Polygons resolves a layer into plain polygons. On the
// polarity example board one Undo gives back the elements and parts there were (the picture is
// compared with gerbv's in polygon_gerbv_render_test).

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_DATA.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/polarity_optimize.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_booleans.h"
#include "support/polygon_edit_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::string status() {
    return g_status_text.GetString();
}

// Every polygon of layer 1 (both tables) by its rings' vertex words, sorted.
std::vector<std::vector<int32_t>> polygon_fingerprint() {
    // The first word of each entry is the part number, so a polygon that keeps its shape but moves
    // to another part changes the result. The table number is left out, so selecting or
    // deselecting alone does not.
    std::vector<std::vector<int32_t>> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        std::vector<int32_t> words{s->number};
                        for (const lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons; p;
                             p = p->next)
                            words.insert(words.end(), p->coords, p->coords + p->used);
                        out.push_back(std::move(words));
                    }
    // Sorting makes two fingerprints comparable even when an undo links the same polygons back in
    // another order.
    std::sort(out.begin(), out.end());
    return out;
}

// Builds small boards on layer 1 from rectangles. Table 1 holds the selected elements and table 0
// the unselected ones; odd part numbers paint and even ones are scratch, so parts 1, 2, 3 mean two
// switches.
class PolarityCleanup : public PolygonEditEnv {
protected:
    // A rectangle polygon at the table, layer 1 and part number; its item.
    static POLY_ITEM* rect(int table, int part, lRECT box) {
        // The region has to be placed first, as the polygon is then added without naming a table
        // or part. The cursor is read straight after the insertion, while it still stands on the
        // new item.
        EL_PLACE{table, 1, part}.add_region(KIND_POLYGON, NO_SLOT);
        EXPECT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(box))));
        return static_cast<POLY_ITEM*>(g_walk_cursor.item);
    }

    static std::vector<int> part_numbers(int table) {
        std::vector<int> out;
        // A part without regions is skipped, so one whose elements have all sunk or been deleted
        // does not count, even if its sublayer is still linked.
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            if (s->first)
                out.push_back(s->number);
        return out;
    }

    // The part of the polygon whose box starts at x.
    static int part_of(int table, int32_t x) {
        // Each item is cast to a polygon without a check of its kind, so call this only on tables
        // that hold nothing but polygons. The first match wins, and 0 means that no polygon starts
        // at x; the parts used here begin at 1.
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (static_cast<POLY_ITEM*>(i)->group.polygons->box.xmin == x)
                        return s->number;
        return 0;
    }

    // The optimizer runs inside the environment's edit(), and the tests then take its changes back
    // with a single undo_last_step().
    int optimize(POLARITY_OPTIMIZE_RESULT* result = nullptr) {
        int n = 0;
        edit([&] { n = optimize_polarity(result); });
        return n;
    }
};

// The scratch square ends at x = 1500 and the second paint starts at 5000, so the order of these
// two does not matter and part 3 can join part 1. The scratch overlaps the first paint from 500 to
// 1000 and has to stay above it: two switches become one.
TEST_F(PolarityCleanup, PaintAwayFromTheScratchSinksBesideTheFirstPaint) {
    rect(1, 1, lRECT(0, 0, 1000, 1000));
    rect(1, 2, lRECT(500, 500, 1500, 1500));
    rect(1, 3, lRECT(5000, 0, 6000, 1000));
    clear_undo();
    const auto signature = job_signature();
    ASSERT_EQ(count_selected_switches(), 2);
    POLARITY_OPTIMIZE_RESULT result;
    EXPECT_EQ(optimize(&result), 1);
    EXPECT_EQ(status(), "One polarity switch eliminated");
    EXPECT_EQ(part_of(1, 5000), 1);
    EXPECT_EQ(part_of(1, 500), 2);
    EXPECT_EQ(count_selected_switches(), 1);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

TEST_F(PolarityCleanup, ScratchInsideOnePaintPolygonBecomesItsHole) {
    POLY_ITEM* paint = rect(1, 1, lRECT(0, 0, 10000, 10000));
    EL_PROP p;
    ASSERT_TRUE(p.set("Net", "GND"));
    // The property is put on the paint polygon to check that the polygon with the hole still
    // carries it.
    prop_list_set(paint->props, p);
    rect(1, 2, lRECT(4000, 4000, 6000, 6000));
    clear_undo();
    const auto signature = job_signature();
    const auto shapes = polygon_fingerprint();
    EXPECT_EQ(optimize(), 1);
    EXPECT_EQ(status(), "One polarity switch eliminated");
    ASSERT_EQ(part_numbers(1), std::vector<int>{1});
    REGION* r = ELEMENT_TABLES[1].layers[1].head->first;
    ASSERT_EQ(r->item_count(), 1);
    const auto* holed = static_cast<POLY_ITEM*>(r->first_item());
    ASSERT_NE(holed->group.holes(), nullptr);
    // The outline covers 10000 x 10000 = 1e8 and the hole 2000 x 2000 = 4e6.
    EXPECT_NEAR(holed->group.area(), 1e8 - 4e6, 1.0);
    std::string props;
    prop_list_for_each_const(holed->props, [&](const EL_PROP& e) { props += e.format(false).str(); });
    EXPECT_EQ(props, "Net=GND");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(polygon_fingerprint(), shapes);
}

// The scratch starts at 5000, well beyond the paint's edge at 1000, so dropping it leaves the
// picture unchanged and saves the only switch.
TEST_F(PolarityCleanup, ScratchThatClearsNothingIsDeleted) {
    rect(1, 1, lRECT(0, 0, 1000, 1000));
    rect(1, 2, lRECT(5000, 5000, 6000, 6000));
    clear_undo();
    const auto signature = job_signature();
    EXPECT_EQ(optimize(), 1);
    EXPECT_EQ(part_numbers(1), std::vector<int>{1});
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

TEST_F(PolarityCleanup, OnePartIsAlreadyAtTheOptimumAndRecordsNothing) {
    rect(1, 1, lRECT(0, 0, 1000, 1000));
    rect(1, 1, lRECT(5000, 0, 6000, 1000));
    clear_undo();
    EXPECT_EQ(optimize(), 0);
    EXPECT_EQ(status(), "Already at optimum");
    // A run without changes must not leave an empty undo step behind.
    EXPECT_FALSE(undo_available());
}

// The scratch runs from x = 500 to 2500 across the gap between the paints and bites 500 out of
// each. It lies inside neither, so it cannot become a hole, and it does clear something, so it
// cannot be deleted.
TEST_F(PolarityCleanup, ScratchOverTwoPaintsStays) {
    rect(1, 1, lRECT(0, 0, 1000, 1000));
    rect(1, 1, lRECT(2000, 0, 3000, 1000));
    rect(1, 2, lRECT(500, 200, 2500, 800));
    clear_undo();
    EXPECT_EQ(optimize(), 0);
    EXPECT_EQ(status(), "Already at optimum");
    EXPECT_EQ(part_numbers(1), (std::vector<int>{1, 2}));
    EXPECT_FALSE(undo_available());
}

// These are the same three selected rectangles from which the first test saves a switch; the
// unselected one in table 0 is the only difference, and it is enough to have the layer skipped.
TEST_F(PolarityCleanup, ALayerWithUnselectedElementsIsLeftAlone) {
    rect(0, 1, lRECT(0, 0, 100, 100));
    rect(1, 1, lRECT(0, 0, 1000, 1000));
    rect(1, 2, lRECT(500, 500, 1500, 1500));
    rect(1, 3, lRECT(5000, 0, 6000, 1000));
    clear_undo();
    const auto signature = job_signature();
    POLARITY_OPTIMIZE_RESULT result;
    EXPECT_EQ(optimize(&result), 0);
    EXPECT_EQ(result.skipped_layers, 1);
    EXPECT_NE(status().find("left alone"), std::string::npos) << status();
    EXPECT_EQ(job_signature(), signature);
}

// The selected parts move up by an even number, which keeps their polarity: with offset 2, paint
// part 1 joins the top unselected paint part 3 and scratch part 2 becomes 4. A second raise then
// has nothing to do.
TEST_F(PolarityCleanup, RaiseToTopLiftsTheSelectedPartsAboveTheRest) {
    rect(0, 1, lRECT(0, 0, 100, 100));
    rect(0, 2, lRECT(0, 0, 50, 50));
    rect(0, 3, lRECT(10, 10, 40, 40));
    rect(1, 1, lRECT(1000, 0, 2000, 1000));
    rect(1, 2, lRECT(1500, 0, 2500, 1000));
    clear_undo();
    const auto signature = job_signature();
    ASSERT_TRUE(can_raise_selection());
    EXPECT_EQ(raise_selection_to_top(), 1);
    EXPECT_EQ(status(), "Done");
    EXPECT_EQ(part_numbers(1), (std::vector<int>{3, 4}));
    EXPECT_FALSE(can_raise_selection());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

class PolarityBoard : public PolarityCleanup {
protected:
    void SetUp() override {
        PolarityCleanup::SetUp();
        // A fatal failure inside a helper returns only from that helper; this wrapper also ends
        // SetUp when the import fails.
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "gerbv/example/polarity/6_vbat.gbr", 1));
        ASSERT_GE(ELEMENT_TABLES[0].layers[1].count, 2);
        clear_undo();
    }
};

// The picture of both runs is checked against gerbv's render in polygon_gerbv_render_test.
TEST_F(PolarityBoard, OptimizeChangesElementsAndUndoGivesThemBack) {
    // Taken while nothing is selected. The selection is dropped again before the later comparison,
    // so that a difference comes from the optimizer and not from elements sitting in the other
    // table.
    const auto signature = job_signature();
    ASSERT_GT(select_all(true), 0);
    const int switches = count_selected_switches();
    POLARITY_OPTIMIZE_RESULT result;
    optimize(&result);
    EXPECT_EQ(result.switches_before, switches);
    EXPECT_LE(result.switches_after, switches);
    EXPECT_GT(result.changed, 0) << status();
    select_all(false);
    EXPECT_NE(job_signature(), signature);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

// Works on the whole layer without a selection, so the result is looked up in table 0.
TEST_F(PolarityBoard, ScratchHolesToPolygonsLeavesOnePart) {
    const auto signature = job_signature();
    EXPECT_TRUE(layer_has_scratch_holes(1));
    EXPECT_EQ(scratch_holes_to_polygons({1}), 1);
    EXPECT_EQ(status(), "One layer changed");
    EXPECT_EQ(part_numbers(0), std::vector<int>{1});
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].polarity_changes(100), 0);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

// Each square starts at the origin and has a side of 1000 times its part number, so every part
// covers those below it. The refusal has to leave both the elements and the undo list untouched.
TEST_F(PolarityCleanup, ScratchHolesRefusesFourPartsAndSaysNoChanges) {
    for (int part = 1; part <= 4; ++part)
        rect(0, part, lRECT(0, 0, 1000 * part, 1000 * part));
    clear_undo();
    const auto signature = job_signature();
    EXPECT_FALSE(scratch_holes_convertible(1));
    EXPECT_EQ(scratch_holes_to_polygons({1}), 0);
    EXPECT_EQ(status(), "No changes");
    EXPECT_EQ(job_signature(), signature);
    EXPECT_FALSE(undo_available());
}

} // namespace
