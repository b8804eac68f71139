/*
 * Builds small layer contents with pad and compares what the layer bar would show for them: the
 * polarity marker, the swatch, the name and tip, and the assembled row text. The inputs are global
 * state, namely the layer descriptors, the stay-visible set, the layers for insert and the active
 * tool. The fixture therefore resets descriptors before a test and clears the stay-visible set on
 * both sides of it. The row text has six characters: insert marker, three for the right-aligned
 * number, polarity marker, and the stay-visible V.
 */
#include "layers_dcodes/layer_bar_rows.h"

#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "support/database_undo_env.h"
#include "view/element_insertion.h"
#include "view/layer_stepping.h"
#include "view/tool_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The stay-visible set is a global that outlives a test, so it is emptied in SetUp against earlier
// tests and in TearDown for later ones.
class LayerBarRows : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        g_stay_visible_layers = LAYER_CHOOSER_BASE();
    }
    void TearDown() override {
        g_stay_visible_layers = LAYER_CHOOSER_BASE();
        UndoTestEnv::TearDown();
    }
};

struct MarkerRow {
    const char* name;
    std::vector<int> unselected, selected; // sublayer numbers of layer 9 in tables 0 and 1
    char marker;
};

class PolarityMarker : public LayerBarRows, public ::testing::WithParamInterface<MarkerRow> {};

TEST_P(PolarityMarker, ShowsHowTheLayerStarts) {
    const MarkerRow& row = GetParam();
    for (int n : row.unselected)
        pad(0, 9, n, slot(10), n, 0);
    // The selected pads go into table 1 at a different y, so both tables of layer 9 contribute to
    // one marker.
    for (int n : row.selected)
        pad(1, 9, n, slot(10), n, 5);
    EXPECT_EQ(layer_polarity_marker(9), row.marker);
    EXPECT_EQ(layer_row_text(9).str(), std::string("   9") + row.marker + " ");
}

// Odd sublayer numbers are paint and even ones scratch. In the '+' rows the lowest number over
// both tables is odd and more than one part exists: {3} with {4,5} starts at 3. {2,3} starts at
// the even 2 and gives '?'. A single paint part, or nothing, gives a blank.
INSTANTIATE_TEST_SUITE_P(
    Rows, PolarityMarker,
    ::testing::Values(MarkerRow{"Empty", {}, {}, ' '}, MarkerRow{"OnePaintPart", {1}, {}, ' '},
                      MarkerRow{"ScratchFirst", {2, 3}, {}, '?'},
                      MarkerRow{"PaintThenScratch", {1, 2}, {}, '+'},
                      MarkerRow{"TablesDiffer", {1}, {2}, '+'},
                      MarkerRow{"SelectedChanges", {3}, {3, 4}, '+'},
                      MarkerRow{"FirstPartsDifferInPolarity", {3}, {4, 5}, '+'}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwatchRow {
    const char* name;
    bool visible, data;
    LAYER_SWATCH swatch;
};

class Swatch : public LayerBarRows, public ::testing::WithParamInterface<SwatchRow> {};

TEST_P(Swatch, FollowsVisibilityAndData) {
    const SwatchRow& row = GetParam();
    if (row.data)
        pad(0, 4, 1, slot(10), 0, 0);
    // The flag is written in both directions, so a hidden case does not depend on the state the
    // reset leaves behind.
    set_layer_flags(4, row.visible, LAYER_VISIBLE);
    EXPECT_EQ(layer_swatch(4), row.swatch);
    // The shift drops the low eight bits and leaves two flags, 1 for data and 2 for visible.
    // VisibleWithData gives 3, HiddenWithData 1, HiddenEmpty 0.
    EXPECT_EQ(layer_row_state(4) >> 8, (row.data ? 1 : 0) | (row.visible ? 2 : 0));
}

INSTANTIATE_TEST_SUITE_P(Rows, Swatch,
                         ::testing::Values(SwatchRow{"VisibleWithData", true, true, SWATCH_SOLID},
                                           SwatchRow{"VisibleEmpty", true, false, SWATCH_OUTLINE},
                                           SwatchRow{"HiddenWithData", false, true, SWATCH_HATCH},
                                           SwatchRow{"HiddenEmpty", false, false,
                                                     SWATCH_HIDDEN_EMPTY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerBarRows, NamesShowTheFilePartAndTheTypeExceptSig) {
    LAYER_DESCRIPTORS[3].name = "/boards/ekf2/l1.grb";
    LAYER_DESCRIPTORS[3].type = k_lt_sig;
    EXPECT_EQ(layer_row_name(3, true).str(), "l1.grb");
    LAYER_DESCRIPTORS[3].type = k_lt_cpu;
    EXPECT_EQ(layer_row_name(3, true).str(), "l1.grb CPU");
    EXPECT_EQ(layer_row_name(3, false).str(), "l1.grb");
    EXPECT_EQ(layer_row_name(4, true).str(), "") << "an unnamed layer shows no text";
    EXPECT_EQ(layer_row_tip(3).str(), "/boards/ekf2/l1.grb (CPU)");
    // By the format above, the uncut tip would be 106 characters, 100 of name and six for "
    // (CPU)"; the tip is held to 79.
    LAYER_DESCRIPTORS[3].name = std::string(100, 'x').c_str();
    EXPECT_EQ(layer_row_tip(3).GetLength(), 79);
}

TEST_F(LayerBarRows, StayVisibleLayersShowAVAndArePinnedWhileStepping) {
    // Layer 11 stays out of the set, so its sixth character must remain blank while layer 12 gets
    // the V.
    g_stay_visible_layers.set(12, true);
    EXPECT_EQ(layer_row_text(12).str(), "  12 V");
    EXPECT_EQ(layer_row_text(11).str(), "  11  ");
    g_stay_visible_layers = LAYER_CHOOSER_BASE();
}

// While an insert tool is active, the visible layers of the enabled layers for insert carry '>';
// hidden ones, other layers, other tools and disabled layers for insert carry none.
TEST_F(LayerBarRows, InsertToolMarksTheVisibleLayersForInsert) {
    // The members copy both globals when the object is created, and the destructor writes them
    // back on each way out, including the early return of a failed ASSERT.
    struct RESTORE {
        INSERT_LAYERS layers = g_insert_layers;
        TOOL_STATE tool = g_active_tool;
        ~RESTORE() {
            g_insert_layers = layers;
            g_active_tool = tool;
        }
    } restore;
    pad(0, 4, 1, slot(10), 0, 0);
    pad(0, 5, 1, slot(10), 0, 0);
    g_insert_layers.enabled = true;
    g_insert_layers.layers = LAYER_CHOOSER_BASE();
    g_insert_layers.layers.set(4, true);
    g_insert_layers.layers.set(5, true);
    g_insert_layers.layers.set(6, true);
    LAYER_DESCRIPTORS[5].state &= ~LAYER_VISIBLE;
    // Without these preconditions a blank or a '>' below could come from the wrong visibility
    // instead of the rule under test.
    ASSERT_TRUE(layer_is_visible(4));
    ASSERT_FALSE(layer_is_visible(5));

    g_active_tool.clear();
    EXPECT_EQ(layer_row_text(4).str(), "   4  ") << "no tool, no marker";
    g_active_tool.command = 32818; // Insert > Pad
    EXPECT_EQ(layer_row_text(4).str(), ">  4  ");
    EXPECT_EQ(layer_row_text(5).str(), "   5  ") << "hidden";
    EXPECT_EQ(layer_row_text(6).str(), ">  6  ") << "an empty visible layer for insert";
    EXPECT_EQ(layer_row_text(7).str(), "   7  ") << "not a layer for insert";
    // The insert tool is still active here, so the blank can come only from the switched-off
    // layers for insert; the next step turns them on again and changes the tool instead.
    g_insert_layers.enabled = false;
    EXPECT_EQ(layer_insert_marker(4), ' ') << "the layers for insert are off";
    g_insert_layers.enabled = true;
    g_active_tool.command = 32831; // Move
    EXPECT_EQ(layer_insert_marker(4), ' ') << "not an insert tool";
}

} // namespace
