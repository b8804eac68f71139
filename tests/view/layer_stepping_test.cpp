/*
 * Checks how the current layer moves, by layers that hold data and by board layers, and which
 * layers are visible after a step. The fixture puts a pad on four layers, gives them board layers
 * and routes the current-layer callbacks to one integer, so a test picks its start by assignment
 * and reads the target back. Layer descriptors, pinned layers and view options are global state,
 * set before and reset after every test.
 */
#include "view/layer_stepping.h"

#include "database/LYDESC.h"
#include "foundation/APP_SETTINGS.h"
#include "support/database_test_env.h"
#include "view/SCREEN_GRID.h"

#include <gtest/gtest.h>

namespace {

int g_current = 1;

class LayerSteppingTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        reset_all_layer_descs();
        g_db_services.current_layer = [] { return g_current; };
        g_db_services.set_current_layer = [](int l) { g_current = l; };
        g_stay_visible_layers = LAYER_CHOOSER_BASE();
        set_view_options(0);
        // Data on layers 2, 5, 9 (board layers 1, 2, 3) and 12 (board layer 0).
        const int layers[] = {2, 5, 9, 12};
        const int boards[] = {1, 2, 3, 0};
        for (int i = 0; i < 4; ++i) {
            pad(0, layers[i], 1, 10, 100 * i, 0);
            // Board layer 0 is stored as 255, so layer 12 gets 255 while 2, 5 and 9 get 1, 2 and
            // 3.
            layer_desc(layers[i]).bnum = uint8_t(boards[i] == 0 ? 255 : boards[i]);
        }
        // These two share board layer 1 with layer 2 but hold no pad: a step by data passes them,
        // yet they become visible with their board layer.
        for (int l : {3, 4})
            layer_desc(l).bnum = 1;
        g_current = 2;
    }
    void TearDown() override {
        g_stay_visible_layers = LAYER_CHOOSER_BASE();
        set_view_options(0);
        reset_all_layer_descs();
        DatabaseTestEnv::TearDown();
    }
    static std::vector<int> visible() {
        std::vector<int> out;
        for (int l = 1; l < 256; ++l)
            if (layer_desc(l).is_visible())
                out.push_back(l);
        return out;
    }
};

TEST_F(LayerSteppingTest, DisplayBitsToggleOnlyTheirBit) {
    // Five ids must hit five different bits: 0xFF with bits 0 to 4 cleared leaves 0xE0.
    ELEMENT_DISPLAY_MASK = 0xFF;
    for (unsigned id : {32802u, 32803u, 32804u, 32805u, 33221u}) {
        const uint8_t before = ELEMENT_DISPLAY_MASK;
        toggle_display_bit(id);
        EXPECT_EQ(ELEMENT_DISPLAY_MASK ^ before, display_mask_bit(id)) << id;
    }
    EXPECT_EQ(ELEMENT_DISPLAY_MASK, 0xE0) << "bits 5 to 7 unchanged";
    EXPECT_EQ(display_mask_bit(1), 0);
}

TEST_F(LayerSteppingTest, NextLayerWrapsAndKeepsPinnedLayersVisible) {
    g_stay_visible_layers.set(5, true);
    next_layer(true);
    EXPECT_EQ(g_current, 9) << "pinned layer 5 is no target";
    EXPECT_EQ(visible(), (std::vector<int>{5, 9}));
    next_layer(true);
    EXPECT_EQ(g_current, 12);
    next_layer(true);
    EXPECT_EQ(g_current, 2);
    next_layer(false);
    EXPECT_EQ(g_current, 12);
}

TEST_F(LayerSteppingTest, NextBoardLayerWrapsAndHonoursBoardZero) {
    g_current = 9; // board layer 3, the highest
    next_board_layer(true);
    EXPECT_EQ(g_current, 12) << "wraps to the smallest board layer (0)";
    set_view_options(k_view_opt_board0_visible);
    g_current = 9;
    next_board_layer(true);
    EXPECT_EQ(g_current, 2) << "board layer 0 is never chosen with the option";
    // Layer 1 belongs to board layer 1 and 255 to board layer 0 by default.
    EXPECT_EQ(visible(), (std::vector<int>{1, 2, 3, 4, 12, 255}));
    // From board layer 1 backwards, board layer 0 is passed over, so the step wraps to board layer
    // 3.
    next_board_layer(false);
    EXPECT_EQ(g_current, 9);
}

TEST_F(LayerSteppingTest, ScratchFirstLayerOfABoardLayerIsReported) {
    set_layer_flags(3, true, LAYER_SCRATCH);
    layer_desc(2).bnum = 4;
    g_current = 12;
    next_board_layer(true);
    EXPECT_EQ(g_current, 5) << "board layer 2";
    g_current = 12;
    // Layer 1 has to leave board layer 1, or it would be the first layer there instead of layer 2.
    layer_desc(1).bnum = 7;
    layer_desc(2).bnum = 1;
    set_layer_flags(2, true, LAYER_SCRATCH);
    next_board_layer(true);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Layer 2 is the first layer in board layer 1 and is scratch"),
              std::string::npos);
}

TEST_F(LayerSteppingTest, ShowNextLayerOnlyAndCurrentLayerSteps) {
    show_next_layer_only(2, 1);
    EXPECT_EQ(g_current, 5);
    EXPECT_EQ(visible(), (std::vector<int>{5}));
    show_next_layer_only(12, 1);
    EXPECT_EQ(g_current, 2) << "wraps past the highest layer";
    // Single steps ignore data and wrap between 255 and 1, so layer 0 is not reached.
    g_current = 255;
    step_current_layer(1);
    EXPECT_EQ(g_current, 1);
    step_current_layer(-1);
    EXPECT_EQ(g_current, 255);
}

} // namespace
