// The selection engine: global and frame selections with the modes new, add and remove, their
// counts and status texts, and the filters they apply.
#include "database/EL_PLACE.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "geometry/lPOLYGROUP.h"
#include "support/boolean_engine_guard.h"
#include "view/selection_engine.h"
#include "view/selection_test_env.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SelectionEngineTest : public SelectionTestEnv {
protected:
    void SetUp() override {
        SelectionTestEnv::SetUp();
        install_selection_services();
    }
    // Layer 1: 6 pads on a row (x 0, 10, ... 50) and 4 traces; layer 2: 3 pads.
    static void fill_board() {
        for (int i = 0; i < 6; ++i)
            pad(0, 1, 1, NO_SLOT, i * 10, 0);
        for (int i = 0; i < 4; ++i)
            trace(0, 1, 1, NO_SLOT, END_PTS{{0, 100 + i * 10}, {50, 100 + i * 10}});
        for (int i = 0; i < 3; ++i)
            pad(0, 2, 1, NO_SLOT, i * 10, 0);
    }
};

TEST_F(SelectionEngineTest, GlobalNewSelectsEveryElementOfTheOperationLayers) {
    fill_board();
    EXPECT_EQ(select_global(0), 13);
    EXPECT_EQ(count_selected_elements(), 13);
    EXPECT_TRUE(ELEMENT_TABLES[0].empty());
    EXPECT_TRUE(ELEMENT_TABLES[2].empty() && ELEMENT_TABLES[3].empty());
}

TEST_F(SelectionEngineTest, OnlyTheCurrentLayerWithoutAllLayers) {
    fill_board();
    g_selection_state.set_layer_scope(false);
    g_selection_state.layer = 2;
    EXPECT_EQ(select_global(0), 3);
    EXPECT_EQ(count_selected_elements(), 3);
}

TEST_F(SelectionEngineTest, AddWithTheTracesCriterionAddsOnlyTraces) {
    fill_board();
    g_selection_state.set_type_filter_by_name("Traces", false);
    EXPECT_EQ(select_global(1), 4);
    EXPECT_EQ(count_selected_elements(), 4);
    g_selection_state.set_type_filter_by_name("Pads", false);
    EXPECT_EQ(select_global(1), 9);
    EXPECT_EQ(count_selected_elements(), 13);
}

TEST_F(SelectionEngineTest, RemovingThreeOfTenReportsTheRemovalAndTheTotal) {
    for (int i = 0; i < 7; ++i)
        pad(0, 1, 1, NO_SLOT, i * 10, 0);
    for (int i = 0; i < 3; ++i)
        trace(0, 1, 1, NO_SLOT, END_PTS{{0, 100 + i * 10}, {50, 100 + i * 10}});
    ASSERT_EQ(select_global(0), 10);
    g_selection_state.set_type_filter_by_name("Traces", false);
    EXPECT_EQ(select_global(-1), 3);
    EXPECT_EQ(count_selected_elements(), 7);
    EXPECT_EQ(selection_change_text(-1, 3, false, false),
              "3 elements removed from selection. Total elements selected: 7");
}

TEST_F(SelectionEngineTest, NewSelectionReportsCountAndLimits) {
    fill_board();
    g_selection_state.set_type_filter_by_name("Pads", false);
    select_global(0);
    EXPECT_EQ(selection_change_text(0, 9, false, true), "9 elements selected (Only Pads)");
}

TEST_F(SelectionEngineTest, NewSelectionWithAnEmptyFrameClearsTheSelection) {
    fill_board();
    ASSERT_EQ(select_global(0), 13);
    const END_PTS empty_frame{{1000, 1000}, {2000, 2000}};
    EXPECT_EQ(select_by_frame(0, operation_layer_set(), &empty_frame, 0, true), 0);
    EXPECT_EQ(count_selected_elements(), 0);
}

TEST_F(SelectionEngineTest, RemovingFromAnEmptySelectionLeavesTheViewClean) {
    fill_board();
    g_view_dirty = 0;
    EXPECT_EQ(select_global(-1), 0);
    EXPECT_EQ(g_view_dirty, 0);
}

TEST_F(SelectionEngineTest, WindowFrameSelectsThePadsInside) {
    fill_board();
    const END_PTS window{{-5, -5}, {25, 5}};
    EXPECT_EQ(select_by_frame(0, LAYER_CHOOSER_BASE::range_of(1, 1), &window, 0, true), 3);
    EXPECT_EQ(count_selected_elements(), 3);
}

// The pending form of the frame selection leaves the chosen elements in the pending table: the
// selection changes only when the caller merges, and by exactly the count the walk gave.
TEST_F(SelectionEngineTest, PendingFrameSelectionWaitsForTheMerge) {
    fill_board();
    const END_PTS window{{-5, -5}, {25, 5}};
    const LAYER_CHOOSER_BASE layer_one = LAYER_CHOOSER_BASE::range_of(1, 1);
    EXPECT_EQ(select_by_frame_pending(0, layer_one, &window, 0), 3);
    EXPECT_EQ(count_selected_elements(), 0);
    EXPECT_EQ(commit_selection_change(true), 3);
    EXPECT_EQ(count_selected_elements(), 3);
    // Removing: the pads wait in table 3 until merged back.
    EXPECT_EQ(select_by_frame_pending(-1, layer_one, &window, 0), 3);
    EXPECT_EQ(count_selected_elements(), 0);
    EXPECT_EQ(commit_selection_change(false), 3);
    // A new selection deselects what was selected before its walk.
    ASSERT_EQ(select_by_frame(0, layer_one, &window, 0, true), 3);
    const END_PTS nothing{{-500, -500}, {-400, -400}};
    EXPECT_EQ(select_by_frame_pending(0, layer_one, &nothing, 0), 0);
    EXPECT_EQ(count_selected_elements(), 0);
}

// Set Precedence works on the selected paths: removing the last selected element ends it,
// removing some of them does not.
TEST_F(SelectionEngineTest, RemovingTheLastSelectedEndsSetPrecedence) {
    fill_board();
    const END_PTS window{{-5, -5}, {25, 5}};
    const END_PTS first{{-5, -5}, {5, 5}};
    const LAYER_CHOOSER_BASE layer_one = LAYER_CHOOSER_BASE::range_of(1, 1);
    ASSERT_EQ(select_by_frame(0, layer_one, &window, 0, true), 3);
    g_active_tool.clear();
    g_active_tool.command = tool_id::set_precedence;
    EXPECT_EQ(select_by_frame(-1, layer_one, &first, 0, true), 1);
    EXPECT_EQ(g_active_tool.command, tool_id::set_precedence) << "two are still selected";
    EXPECT_EQ(select_by_frame(-1, layer_one, &window, 0, true), 2);
    EXPECT_EQ(g_active_tool.command, 0u);
    g_active_tool.clear();
}

TEST_F(SelectionEngineTest, NetLimitSelectsOnlyThatNet) {
    fill_board();
    // Give the first two pads of layer 1 net 4.
    int n = 0;
    for (REGION* r = ELEMENT_TABLES[0].layers[1].head->first; r; r = r->next)
        if (r->kind == KIND_PAD)
            for (ITEM_LINK* i = r->items.next; i && n < 2; i = i->next, ++n)
                static_cast<PAD_ITEM*>(i)->net = 4 << 6;
    ASSERT_EQ(n, 2);
    g_selection_state.all_nets = 0;
    g_selection_state.net = 4 << 6;
    EXPECT_EQ(select_global(0), 2);
}

// Without the polygon operations' validity check, the Invalid Polygons criterion selects
// nothing and says why, rather than reporting an empty selection.
TEST_F(SelectionEngineTest, InvalidPolygonsWithoutTheCheckSaysWhyNothingIsSelected) {
    const BOOLEAN_ENGINE_HOOKS saved = g_boolean_engine;
    g_boolean_engine.first_self_crossing = nullptr;
    fill_board();
    ASSERT_TRUE(g_selection_state.set_type_filter_by_name("Invalid Polygons", false));
    sink.boxes.clear();
    EXPECT_EQ(select_global(0), 0);
    EXPECT_EQ(count_selected_elements(), 0);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("not in this run"), std::string::npos) << box_texts()[0];
    EXPECT_NE(box_texts()[0].find("Invalid Polygons"), std::string::npos) << box_texts()[0];
    g_boolean_engine = saved;
}

// With the check, exactly the polygons whose rings cross or touch themselves are selected, and
// the problem point of the last one judged is kept and brought into view.
TEST_F(SelectionEngineTest, InvalidPolygonsSelectsTheSelfCrossingOnes) {
    EngineGuard engine;
    fill_board();
    auto polygon = [](std::vector<lPOINT> points) {
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        ASSERT_TRUE(add_polygon_item(
            new lPOLYGROUP(lPOLY(points.data(), static_cast<int>(points.size())))));
    };
    polygon({{0, 1000}, {400, 1000}, {400, 1400}, {0, 1400}});
    polygon({{1000, 1000}, {1200, 1200}, {1200, 1000}, {1000, 1200}});
    polygon({{2000, 1000}, {2400, 1000}, {2400, 1400}, {2000, 1400}});
    ASSERT_TRUE(g_selection_state.set_type_filter_by_name("Invalid Polygons", false));
    g_match_points = END_PTS::invalid();
    EXPECT_EQ(select_global(0), 1);
    EXPECT_EQ(count_selected_elements(), 1);
    EXPECT_EQ(g_match_points.p1, lPOINT(1100, 1100));
    EXPECT_EQ(view_cursor(), lPOINT(1100, 1100)) << "the crossing is brought into view";
    // A window around the simple ones selects nothing.
    const END_PTS window{{-10, 990}, {500, 1500}};
    EXPECT_EQ(select_by_frame(0, operation_layer_set(), &window, 0, true), 0);
}

} // namespace
