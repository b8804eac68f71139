// The selection rules the selections share: the table each mode searches (a new selection
// deselects first), the count text of the whole selection, and the layer predicates of the
// layer scope.
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "view/selection_engine.h"
#include "view/selection_mode.h"
#include "view/selection_test_env.h"

#include <gtest/gtest.h>

namespace {

// LAYER_DESCRIPTORS is global, and the predicate test overwrites three of its states, so they are
// saved before a test and put back after it.
class SelectionModeTest : public SelectionTestEnv {
protected:
    void SetUp() override {
        SelectionTestEnv::SetUp();
        install_selection_services();
        // Table 0 holds the unselected elements: three pads on layer 1 at x = 0, 10 and 20, and
        // one more on layer 2.
        for (int i = 0; i < 3; ++i)
            pad(0, 1, 1, NO_SLOT, i * 10, 0);
        pad(0, 2, 1, NO_SLOT, 0, 0);
        saved_ = {LAYER_DESCRIPTORS[1].state, LAYER_DESCRIPTORS[2].state,
                  LAYER_DESCRIPTORS[3].state};
    }
    void TearDown() override {
        for (int l = 1; l <= 3; ++l)
            LAYER_DESCRIPTORS[l].state = saved_[l - 1];
        SelectionTestEnv::TearDown();
    }
    std::vector<uint8_t> saved_;
};

TEST_F(SelectionModeTest, EachModeSearchesItsTable) {
    g_selection_state.set_layer_scope(true);
    // With the scope set to all layers both are reached: 3 + 1 = 4 pads.
    ASSERT_EQ(select_global(0), 4);
    // The return value is the table to search: removing looks among the selected elements in table
    // 1, adding and a new selection in table 0.
    EXPECT_EQ(selection_mode_prepare(-1), 1);
    EXPECT_EQ(count_selected_elements(), 4) << "removing keeps the selection";
    EXPECT_EQ(selection_mode_prepare(1), 0);
    EXPECT_EQ(count_selected_elements(), 4) << "adding keeps the selection";
    EXPECT_EQ(selected_count_text(), "4 elements selected");
    // Mode 0 also empties the selection, so it has to come after the checks that count on four
    // selected elements.
    EXPECT_EQ(selection_mode_prepare(0), 0);
    EXPECT_EQ(count_selected_elements(), 0) << "a new selection starts empty";
    EXPECT_EQ(selected_count_text(), "No elements selected");
}

TEST_F(SelectionModeTest, LayerPredicatesFollowTheStateBitsAndTheScope) {
    LAYER_DESCRIPTORS[1].state = LAYER_VISIBLE;
    // Layer 2 is active and negative at once, while layer 3 is scratch without the visible bit, so
    // the two predicates are told apart.
    LAYER_DESCRIPTORS[2].state = LAYER_VISIBLE | LAYER_NEGATIVE;
    LAYER_DESCRIPTORS[3].state = LAYER_SCRATCH;
    EXPECT_TRUE(layer_is_active(1));
    EXPECT_FALSE(layer_is_active(3));
    // 256 is one past the last layer number, and the answer there is false.
    EXPECT_FALSE(layer_is_active(256));
    EXPECT_FALSE(layer_is_negative_or_scratch(1));
    EXPECT_TRUE(layer_is_negative_or_scratch(2));
    EXPECT_TRUE(layer_is_negative_or_scratch(3));
    g_selection_state.layer = 2;
    const auto all = layer_scope_predicate(true);
    const auto current = layer_scope_predicate(false);
    EXPECT_TRUE(all(1) && all(2));
    EXPECT_FALSE(all(3));
    EXPECT_FALSE(current(1));
    EXPECT_TRUE(current(2));
    g_selection_state.layer = 3;
    EXPECT_FALSE(current(3)) << "the current layer must be active too";
}

} // namespace
