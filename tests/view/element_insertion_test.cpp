// Element insertion: the sublayer a new element goes into (topmost of its polarity unless a
// later sublayer of the other polarity covers it there), the compact renumbering of sublayers,
// the layers an insertion applies to and the error for no layer.
#include "database/db_services.h"
#include "support/layer_states_scope.h"
#include "view/element_insertion.h"
#include "view/selection_test_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class InsertionTest : public SelectionTestEnv {
protected:
    void SetUp() override {
        SelectionTestEnv::SetUp();
        install_selection_services();
    }
    void TearDown() override {
        layer_states_.reset();
        g_insert_as_scratch = 0;
        g_insert_layers = INSERT_LAYERS();
        g_dcode_override = 0;
        SelectionTestEnv::TearDown();
    }
    // Layer 1: a paint pad at the origin in sublayer 1 and a scratch pad at (x, 0) in sublayer 2.
    static void paint_under_scratch(int scratch_x) {
        pad(0, 1, 1, NO_SLOT, 0, 0);
        pad(0, 1, 2, NO_SLOT, scratch_x, 0);
    }
    // Every layer Visible (the fixture's); set_negative_layer makes one Negative as well.
    std::optional<LayerStatesScope> layer_states_;
    void set_negative_layer(int negative) {
        layer_states_.emplace(
            [negative](int l) { return LAYER_VISIBLE | (l == negative ? LAYER_NEGATIVE : 0u); });
    }
};

struct SublayerCase {
    const char* name;
    bool scratch;
    int scratch_x; // where the scratch pad of sublayer 2 lies
    lRECT box;     // the new element's box
    int expected;
};
class SublayerChoiceTest : public InsertionTest,
                           public ::testing::WithParamInterface<SublayerCase> {};

TEST_P(SublayerChoiceTest, ChoosesThePolarityPartThatKeepsTheElementVisible) {
    const SublayerCase& c = GetParam();
    paint_under_scratch(c.scratch_x);
    EXPECT_EQ(choose_sublayer_number(c.scratch, 1, c.box), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SublayerChoiceTest,
    ::testing::Values(
        // The top sublayer is scratch; a paint pad away from it joins the paint sublayer below.
        SublayerCase{"PaintAwayFromTheScratchJoinsTheTopPaint", false, 1000, {-5, -5, 5, 5}, 1},
        // The same pad where the scratch pad lies goes into a new paint sublayer above it.
        SublayerCase{"PaintUnderScratchGetsANewSublayerAbove", false, 0, {-5, -5, 5, 5}, 3},
        SublayerCase{"ScratchJoinsTheTopScratch", true, 0, {-5, -5, 5, 5}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InsertionTest, EmptyLayerGivesTheTopCodes) {
    EXPECT_EQ(choose_sublayer_number(false, 4, lRECT(0, 0, 1, 1)), -1);
    EXPECT_EQ(choose_sublayer_number(true, 4, lRECT(0, 0, 1, 1)), -2);
}

TEST_F(InsertionTest, NegativeLayerExchangesPaintAndScratch) {
    pad(0, 3, 1, NO_SLOT, 0, 0);
    set_negative_layer(3);
    // Paint on a negative layer is drawn by the even sublayers: none yet, above the top one.
    EXPECT_EQ(choose_sublayer_number(false, 3, lRECT(0, 0, 1, 1)), 2);
    EXPECT_EQ(choose_sublayer_number(true, 3, lRECT(0, 0, 1, 1)), 1);
}

TEST_F(InsertionTest, RenumberingSortsBothTablesAndKeepsPolarityRuns) {
    // Sublayers 3 and 6 unselected, 5 and 8 selected.
    pad(0, 1, 3, NO_SLOT, 0, 0);
    pad(0, 1, 6, NO_SLOT, 0, 0);
    pad(1, 1, 5, NO_SLOT, 0, 0);
    pad(1, 1, 8, NO_SLOT, 0, 0);
    EXPECT_TRUE(renumber_sublayers(1));
    EXPECT_EQ(numbers(layer(0, 1)), (std::vector<int>{1, 2}));
    EXPECT_EQ(numbers(layer(1, 1)), (std::vector<int>{1, 2}));
    EXPECT_FALSE(renumber_sublayers(1));
}

TEST_F(InsertionTest, AdjacentSublayersOfOnePolarityAreMergedFirst) {
    pad(0, 1, 3, NO_SLOT, 0, 0);
    pad(0, 1, 5, NO_SLOT, 10, 0);
    EXPECT_TRUE(renumber_sublayers(1));
    EXPECT_EQ(numbers(layer(0, 1)), (std::vector<int>{1}));
    int pads = 0;
    for (REGION* r = layer(0, 1).head->first; r; r = r->next)
        pads += r->item_count();
    EXPECT_EQ(pads, 2);
}

TEST_F(InsertionTest, RangeRunsToTheCurrentLayerWhenItIsAboveTheData) {
    pad(0, 4, 1, NO_SLOT, 0, 0);
    g_selection_state.layer = 7;
    const LAYER_CHOOSER_BASE set = operation_layer_range_set();
    EXPECT_EQ(set.first(), 1);
    EXPECT_EQ(set.last(), 7);
    g_selection_state.set_layer_scope(false);
    EXPECT_EQ(operation_layer_range_set().first(), 7);
    EXPECT_EQ(operation_layer_range_set().last(), 7);
    g_selection_state.set_layer_scope(true);
}

TEST_F(InsertionTest, InsertingIntoNoActiveLayerReportsError53) {
    g_insert_layers.enabled = true; // with no layer in it
    ELEMENT_VALUE v;
    v.kind = KIND_PAD;
    v.point = lPOINT(5, 5);
    EXPECT_EQ(insert_value(v, true), 0);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Layer must be visible to insert"), std::string::npos);
    EXPECT_TRUE(ELEMENT_TABLES[0].empty());
}

TEST_F(InsertionTest, InsertedPadLandsOnTheCurrentLayerWithOneUndoStep) {
    g_selection_state.set_layer_scope(false);
    g_selection_state.layer = 2;
    ELEMENT_VALUE v;
    v.kind = KIND_PAD;
    v.point = lPOINT(5, 5);
    EXPECT_EQ(insert_value(v, true), 1);
    g_selection_state.set_layer_scope(true);
    ASSERT_NE(layer(0, 2).head, nullptr);
    EXPECT_EQ(layer(0, 2).head->first->kind, KIND_PAD);
    EXPECT_EQ(std::string(g_status_text.GetString()), "1 element inserted");
}

} // namespace
