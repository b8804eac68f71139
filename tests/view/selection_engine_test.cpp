// The selection engine: global and frame selections with the modes new, add and remove, their
// counts and status texts, and the filters they apply.
#include "database/element_counts.h"
#include "view/selection_engine.h"
#include "view/selection_test_env.h"

#include <gtest/gtest.h>

#include <string>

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

// The criterion that judges polygon validity waits for the polygon checks: asking for it
// selects nothing and says why, rather than reporting an empty selection.
TEST_F(SelectionEngineTest, UnbuiltCriteriaSayWhyNothingIsSelected) {
    for (const char* name : {"Invalid Polygons"}) {
        fill_board();
        ASSERT_TRUE(g_selection_state.set_type_filter_by_name(name, false)) << name;
        sink.boxes.clear();
        EXPECT_EQ(select_global(0), 0) << name;
        EXPECT_EQ(count_selected_elements(), 0) << name;
        ASSERT_EQ(box_texts().size(), 1u) << name;
        EXPECT_NE(box_texts()[0].find("is not built yet"), std::string::npos) << box_texts()[0];
        EXPECT_NE(box_texts()[0].find(name), std::string::npos) << box_texts()[0];
    }
}

} // namespace
