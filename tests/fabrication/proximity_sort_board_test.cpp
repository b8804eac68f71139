// Sort By Proximity on the arduino-uno board's two copper layers, with the elements of layer 1
// selected: the layers sorted are the active layers with data, only the current one unless the
// all-layers mode is on, and the selection is cleared first so that every element takes part
// (the sort's stated behaviour, which a report took for a fault: "reorders every layer, then
// clears the selection" with the all-layers mode on).
#include "fabrication/proximity_sort.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProximitySortBoard : public ImportedBoardEnv, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        install_proximity_sort_undo();
        const std::string board = "tracespace/boards/arduino-uno/arduino-uno";
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".cmp", 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".sol", 2));
        for (int l : {1, 2})
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
        saved_mode_ = ALL_LAYERS_MODE;
    }
    void TearDown() override {
        ALL_LAYERS_MODE = saved_mode_;
        ImportedBoardEnv::TearDown();
    }
    // The pads' positions of a layer (both tables) in stored order.
    static std::vector<std::pair<int32_t, int32_t>> pad_order(int layer) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            out.emplace_back(p.x, p.y);
                        }
        return out;
    }
    bool saved_mode_ = true;
};

TEST_P(ProximitySortBoard, TheLayersAreTheScopesAndTheSelectionIsCleared) {
    const bool all_layers = GetParam();
    const auto before1 = pad_order(1), before2 = pad_order(2);
    ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false), 0);
    g_selection_state.set_current_layer(1, false);
    ALL_LAYERS_MODE = all_layers;
    EXPECT_GT(sort_by_proximity(false), 0);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 0) << "the selection is cleared";
    EXPECT_NE(pad_order(1), before1) << "the current layer is sorted";
    EXPECT_EQ(pad_order(2) != before2, all_layers) << "the other layer only in all-layers mode";
}

INSTANTIATE_TEST_SUITE_P(Scopes, ProximitySortBoard, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AllLayers" : "CurrentLayerOnly");
});

} // namespace
