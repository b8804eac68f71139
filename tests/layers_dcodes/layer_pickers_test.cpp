// What the layer pickers list and choose: the list box rows with a single choice, a preselect
// set and an excluded layer; board-layer rows; the combo's items of an empty set; the drill
// list without drill layers; typed layer entries.
#include "layers_dcodes/layer_pickers.h"

#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the pickers four loaded, visible layers, 2 to 5, among 255 descriptors with known board
// layers. Layer 3 is the one with a name and a CPU type, so that row texts can be told apart.
class LayerPickers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        // Everything starts on board layer 200; the next loop moves the loaded layers, so that 2
        // and 3 are on board layer 1 and 4 and 5 on board layer 2.
        for (int l = 1; l <= 255; ++l)
            LAYER_DESCRIPTORS[l].bnum = 200;
        for (int l = 2; l <= 5; ++l) {
            pad(0, l, 1, slot(10), 10 * l, 10 * l);
            LAYER_DESCRIPTORS[l].bnum = static_cast<uint8_t>(l / 2);
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
        }
        LAYER_DESCRIPTORS[3].name = "top.gbr";
        LAYER_DESCRIPTORS[3].type = k_lt_cpu;
    }
    // Reduces rows to the numbers of the selected ones, in row order, so a wrong order fails as
    // well.
    static std::vector<int> chosen(const std::vector<LAYER_PICKER_ROW>& rows) {
        std::vector<int> out;
        for (const LAYER_PICKER_ROW& r : rows)
            if (r.selected)
                out.push_back(r.layer);
        return out;
    }
};

TEST_F(LayerPickers, RowTextNamesBoardLayerTypeAndName) {
    // B1 is the board layer, 3 / 2 = 1 from the fixture.
    EXPECT_EQ(std::string(layer_select_row_text(3).GetString()), " 3) B1 (CPU) top.gbr");
}

// One fill of the list box. A 0 in single or excluded means that there is no such layer.
struct SelectCase {
    const char* name;
    const char* candidates;
    int single, excluded;
    const char* preselect; // null: none
    std::vector<int> chosen;
};

class LayerSelectFill : public LayerPickers, public ::testing::WithParamInterface<SelectCase> {};

// The set goes in as the candidates and comes back narrowed to the chosen layers, so the rows and
// the caller's set must agree.
TEST_P(LayerSelectFill, ChoosesAndNarrowsTheCallersSet) {
    const SelectCase& c = GetParam();
    LAYER_CHOOSER_BASE set, pre;
    init_from_text(set, c.candidates);
    if (c.preselect)
        init_from_text(pre, c.preselect);
    // A null pointer stands for no preselection; an empty set is not passed in its place.
    const auto rows = layer_select_rows(&set, c.single, c.excluded, c.preselect ? &pre : nullptr);
    EXPECT_EQ(chosen(rows), c.chosen);
    EXPECT_EQ(set.to_vector(), c.chosen);
}

// Preselect {3, 9} shares only 3 with the candidates 2 to 5, so {3} is chosen. {9, 10} shares
// nothing, and the choice falls back to the candidates without the excluded 4: {2, 3, 5}. A single
// choice of 9 is not among the candidates, so the first one, 2, is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerSelectFill,
    ::testing::Values(SelectCase{"AllButExcluded", "2-5", 0, 4, nullptr, {2, 3, 5}},
                      SelectCase{"PreselectShared", "2-5", 0, 4, "3, 9", {3}},
                      SelectCase{
                          "PreselectDisjointSelectsAllButExcluded", "2-5", 0, 4, "9-10", {2, 3, 5}},
                      SelectCase{"SingleChoice", "2-5", 4, 0, nullptr, {4}},
                      SelectCase{"SingleChoiceAbsentTakesFirst", "2-5", 9, 0, nullptr, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerPickers, BoardLayerRowsListEachNumberOnce) {
    LAYER_CHOOSER_BASE chosen_numbers;
    chosen_numbers.base = -1;
    chosen_numbers.set(1, true);
    const auto rows = board_layer_rows(chosen_numbers);
    std::vector<int> numbers;
    for (const auto& r : rows)
        numbers.push_back(r.layer);
    // 251 layers share board layer 200, yet it appears once; the numbers come in ascending order.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 200}));
    // Board layer 1 holds layers 2 and 3. The text describes the unnamed SIG layer 2, the lower
    // one, and not layer 3 with its name top.gbr.
    EXPECT_EQ(std::string(rows[0].text.GetString()), "1) (SIG)   <Unnamed>");
    EXPECT_EQ(chosen(rows), (std::vector<int>{1}));
}

TEST_F(LayerPickers, ComboOfAnEmptySetListsLayerOne) {
    std::vector<int> layers;
    // selected is read and written: 7 is not in the empty set, so it is replaced by 1, the only
    // item offered.
    int selected = 7;
    EXPECT_EQ(layer_combo_items(LAYER_CHOOSER_BASE(), false, &selected, &layers), 0);
    EXPECT_EQ(layers, std::vector<int>{1});
    EXPECT_EQ(selected, 1);
    LAYER_CHOOSER_BASE set;
    init_from_text(set, "2-5");
    selected = 4;
    // The result is the position in the list, not the layer number: in 2, 3, 4, 5 layer 4 is at
    // index 2, and selected keeps its value.
    EXPECT_EQ(layer_combo_items(set, false, &selected, &layers), 2);
    EXPECT_EQ(selected, 4);
}

TEST_F(LayerPickers, DrillListIsEmptyWithoutVisibleDrillLayers) {
    EXPECT_TRUE(drill_layer_rows().empty());
    LAYER_DESCRIPTORS[5].type = k_lt_dri;
    LAYER_DESCRIPTORS[4].type = k_lt_via;
    // Layer 4 is hidden, so its type must not bring it into the list; the visible drill layer 5 is
    // the single row and is preselected.
    LAYER_DESCRIPTORS[4].state &= ~LAYER_VISIBLE;
    const auto rows = drill_layer_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].layer, 5);
    EXPECT_TRUE(rows[0].selected);
}

// One typed text, whether layer 0 is offered, and the expected outcome; layer has a meaning only
// where ok is true.
struct EntryCase {
    const char* name;
    const char* text;
    bool with_layer0;
    bool ok;
    int layer;
};

class LayerEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LayerEntry, ReadsTypedOrListedLayers) {
    const EntryCase& c = GetParam();
    // No case expects -1, so an accepted entry must really have written its layer.
    int layer = -1;
    EXPECT_EQ(read_layer_entry(c.text, c.with_layer0, &layer), c.ok);
    if (c.ok) {
        EXPECT_EQ(layer, c.layer);
    }
}

// A list entry such as " 12) top.gbr" is read up to the parenthesis, but "12x" is refused because
// other text follows the number. "Same" means 0 and counts only when layer 0 is offered. Typed
// numbers must lie in 1 to 255 here.
INSTANTIATE_TEST_SUITE_P(Cases, LayerEntry,
                         ::testing::Values(EntryCase{"Number", "12", false, true, 12},
                                           EntryCase{"ListedEntry", " 12) top.gbr", false, true,
                                                     12},
                                           EntryCase{"Same", "Same", true, true, 0},
                                           EntryCase{"SameNotOffered", "Same", false, false, 0},
                                           EntryCase{"Zero", "0", false, false, 0},
                                           EntryCase{"TooHigh", "256", false, false, 0},
                                           EntryCase{"Words", "top", false, false, 0},
                                           EntryCase{"TrailingText", "12x", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
