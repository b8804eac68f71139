/*
 * Checks how layers made of numbered parts are split into one layer per part, joined again, and
 * renumbered. Odd part numbers read as paint and even ones as scratch, while a layer can also
 * carry a Scratch bit, so the tests follow both through each operation. Most of them compare a
 * compact text of names, part numbers and that bit with a literal. Where undo is tested, the job
 * signature and this text are taken before the operation and compared after one undo.
 */
#include "layers_dcodes/polarity_layers.h"

#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "foundation/messages.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PolarityLayers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
    }
    // Layer l with one pad in each part number given, named.
    void load(int l, std::vector<int> parts, const char* name) {
        int i = 0;
        // Elements are placed at a different x for each part, with the part number as y, so the
        // signature can tell the parts apart.
        for (const int number : parts)
            pad(0, l, number, slot(10), 1000 * l + 10 * i++, number);
        LAYER_DESCRIPTORS[l].name = name;
    }
    // Each loaded layer: name, part numbers and the Scratch bit ("3:b[1]s").
    static std::string stack(int last = 12) {
        std::string text;
        for (int l = 1; l <= last; ++l) {
            if (!layer_has_data(l))
                continue;
            text += std::to_string(l) + ":" + LAYER_DESCRIPTORS[l].name.GetString() + "[";
            // Table 0 is written before table 1, so a number present in both appears twice. The
            // digits have no separator, which keeps the text readable only for part numbers below
            // 10.
            for (int t = 0; t < 2; ++t)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    text += std::to_string(s->number);
            text += "]";
            text += (LAYER_DESCRIPTORS[l].state & LAYER_SCRATCH) ? "s " : " ";
        }
        return text;
    }
    void expect_undo_restores(const std::vector<std::string>& job, const std::string& layers) {
        ASSERT_TRUE(undo_last_step());
        EXPECT_EQ(job_signature(), job);
        EXPECT_EQ(stack(), layers);
        expect_layer_counts_match_recount();
    }
};

TEST_F(PolarityLayers, SwitchesAndPolarityText) {
    load(1, {1, 2, 3, 4}, "a");
    // Four parts with alternating parity have three boundaries, hence 3 switches.
    EXPECT_EQ(layer_switch_count(1), 3);
    EXPECT_EQ(std::string(layer_polarity_text(1).GetString()), "P S P S");
    load(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "b");
    // Twelve parts are one too many for the text: eleven letters are written, then dots.
    EXPECT_EQ(std::string(layer_polarity_text(2).GetString()), "P S P S P S P S P S P ...");
    // One number in both tables is one place.
    pad(1, 1, 2, slot(10), 5, 5);
    EXPECT_EQ(layer_switch_count(1), 3);
    EXPECT_FALSE(layer_starts_with_scratch(1));
    load(3, {2, 3}, "c");
    // The lowest part number is 2, an even one, so the layer begins with scratch.
    EXPECT_TRUE(layer_starts_with_scratch(3));
    EXPECT_TRUE(any_layer_needs_separation());
}

TEST_F(PolarityLayers, SeparateMovesEachPartOntoALayerAndUndoes) {
    load(3, {1, 2, 3}, "psp");
    load(4, {1}, "four");
    load(5, {1}, "five");
    clear_undo();
    const auto job = job_signature();
    const std::string before = stack();
    EXPECT_EQ(separate_one_layer(3), 3);
    // Each part becomes part 1 of its own layer, so the parity of old part 2 is lost and the
    // Scratch bit on layer 4 takes over its meaning. The two extra layers push "four" and "five"
    // up from 4 and 5 to 6 and 7.
    EXPECT_EQ(stack(), "3:psp[1] 4:psp[1]s 5:psp[1] 6:four[1] 7:five[1] ");
    EXPECT_EQ(std::string(g_status_text.GetString()), "Layer 3 separated into 3-5");
    expect_undo_restores(job, before);
}

TEST_F(PolarityLayers, ALayerOfOneScratchPartIsNormalised) {
    load(3, {2}, "scratch");
    // There is nothing to split, but the part is still renumbered from 2 to 1 and the polarity
    // moves into the Scratch bit, so the layer keeps its meaning.
    EXPECT_EQ(separate_one_layer(3), 1);
    EXPECT_EQ(stack(), "3:scratch[1]s ");
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "Normalized layer 3. It is now a scratch layer.");
}

TEST_F(PolarityLayers, CombineStopsAtAnInvisibleLayerAndUndoGivesFusedPartsBack) {
    for (int l = 1; l <= 4; ++l) {
        load(l, {1}, ("L" + std::to_string(l)).c_str());
        LAYER_DESCRIPTORS[l].bnum = 7;
    }
    // All four layers share board layer 7, so visibility alone ends the run: layer 3 cuts it to
    // 1-2, and layer 4 behind it stays out too.
    LAYER_DESCRIPTORS[3].state &= static_cast<uint8_t>(~LAYER_VISIBLE);
    clear_undo();
    const auto job = job_signature();
    const std::string before = stack();
    // The answer must be set before the call, because combining asks through a message box.
    sink.next_answer = IDYES;
    EXPECT_EQ(combine_at_layer(2), 2);
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("Layer 3 is invisible and will not be combined"), -1);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Layers 1-2 combined into layer 1");
    // Two paint layers fuse into one part; layers 3 and 4 close up.
    EXPECT_EQ(stack(), "1:L1[1] 2:L3[1] 3:L4[1] ");
    // Two parts numbered 1 have become one, so undo must know which elements came from which layer
    // to split them again.
    expect_undo_restores(job, before);
}

TEST_F(PolarityLayers, CombineAllJoinsEveryRunAndClosesTheGaps) {
    for (int l = 1; l <= 9; ++l) {
        load(l, {1}, ("L" + std::to_string(l)).c_str());
        LAYER_DESCRIPTORS[l].bnum = static_cast<uint8_t>(l);
    }
    // The board layers are now 1, 2, 2, 4, 5, 6, 6, 6, 9, which leaves two runs to join: 2-3 and
    // 6-8.
    LAYER_DESCRIPTORS[3].bnum = 2;
    LAYER_DESCRIPTORS[7].bnum = 6;
    LAYER_DESCRIPTORS[8].bnum = 6;
    // Layer 7 is a scratch layer: it stays a part of its own inside layer 5.
    LAYER_DESCRIPTORS[7].state |= LAYER_SCRATCH;
    clear_undo();
    const auto job = job_signature();
    const std::string before = stack();
    EXPECT_EQ(combine_all_board_layers(), 2);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Combined: 2-3, 6-8");
    // Nine layers lose one in the first run and two in the second, leaving six. In the second run
    // paint, scratch and paint become parts 1, 2 and 3: the even number now carries the polarity
    // of old layer 7.
    EXPECT_EQ(stack(), "1:L1[1] 2:L2[1] 3:L4[1] 4:L5[1] 5:L6[123] 6:L9[1] ");
    EXPECT_TRUE(LAYER_DESCRIPTORS[7].name.IsEmpty()) << "descriptors 7 to 9 are reset";
    expect_undo_restores(job, before);
}

TEST_F(PolarityLayers, SeparateAllWithoutRoomChangesNothing) {
    load(1, {1, 2, 3, 4, 5}, "many");
    for (int l = 2; l <= 253; ++l)
        load(l, {1}, "full");
    const std::string before = stack(255);
    // Five parts need four more layers, but with 1 to 253 loaded just 254 and 255 are free. The
    // full stack up to 255 is compared, as the default of 12 would miss a layer moved near the
    // top.
    EXPECT_EQ(separate_all_layers(), -1);
    EXPECT_EQ(stack(255), before);
    EXPECT_FALSE(undo_available());
}

TEST_F(PolarityLayers, PartArrayOrdersByLayerThenNumberAndCountsSwitches) {
    load(2, {1, 2, 3}, "a");
    load(4, {3, 5}, "b");
    pad(1, 2, 2, slot(10), 7, 7);
    // The second argument decides whether invisible layers are left out; false takes them all.
    // Part 2 of layer 2 exists in both tables and so is listed twice.
    const SUBL_ARRAY all(LAYER_CHOOSER_BASE::all_layers(), false);
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < all.size(); ++i)
        order.emplace_back(all[i]->layer(), all[i]->number);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 2}, {2, 3}, {4, 3},
                                                        {4, 5}}));
    // 1|2, 2|3 and 3 (layer 2) | 3 (layer 4) is no switch: parity only.
    EXPECT_EQ(all.count_switches(), 2);
    EXPECT_EQ(SUBL_ARRAY(LAYER_CHOOSER_BASE::range_of(4, 4), false).count_switches(), 0);
    LAYER_DESCRIPTORS[4].state &= ~LAYER_VISIBLE;
    // Of the six entries, the two from layer 4 go.
    EXPECT_EQ(SUBL_ARRAY(LAYER_CHOOSER_BASE::all_layers(), true).size(), 4)
        << "inactive layers are left out";
}

TEST_F(PolarityLayers, MergingSameParityNeighboursAndFlippingTheNumbering) {
    load(3, {1, 3, 4, 6, 7}, "a");
    const std::vector<std::string> before = job_signature();
    // Neighbours of equal parity fuse under the lower number: 1 and 3 become 1, 4 and 6 become 4,
    // and 7 stays. A second call finds parity alternating and reports false.
    EXPECT_TRUE(merge_adjacent_same_parity(ELEMENT_TABLES[0].layers[3]));
    EXPECT_EQ(stack(), "3:a[147] ");
    EXPECT_EQ(ELEMENT_TABLES[0].layers[3].count_elements(), 5) << "no element is lost";
    EXPECT_FALSE(merge_adjacent_same_parity(ELEMENT_TABLES[0].layers[3]));
    // Each number drops by one here, which turns its parity round, and the Scratch bit is set to
    // make up for it, so the resulting polarity is unchanged.
    flip_layer_polarity_numbering(3);
    EXPECT_EQ(stack(), "3:a[036]s ");
    // A shift by an even amount keeps parity, so 0, 3, 6 become 2, 5, 8 and the Scratch bit stays.
    shift_layer_sublayers(2, 3);
    EXPECT_EQ(stack(), "3:a[258]s ");
    EXPECT_EQ(before.size(), job_signature().size());
}

TEST_F(PolarityLayers, RangesAreSteppedAndWrittenInOrder) {
    LAYER_RANGE_SET set;
    for (const int l : {2, 6, 9})
        set.starts.set(l, true);
    for (const int l : {3, 8, 9})
        set.ends.set(l, true);
    std::vector<std::pair<int, int>> seen;
    // This is the cursor value the walk starts from; each call then moves it on to the next range
    // until false ends the loop.
    LAYER_RANGE cursor{INT32_MAX, 0};
    while (next_range(cursor, set))
        seen.emplace_back(cursor.first, cursor.last);
    // Layer 9 is both a start and an end, which makes a range of one layer, written without a
    // dash.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 3}, {6, 8}, {9, 9}}));
    EXPECT_EQ(std::string(layer_ranges_text(set).GetString()), "2-3, 6-8, 9");
}

struct EmptyLayerCase {
    std::vector<int> loaded;
    int from;
    int expected;
};

class FirstEmptyLayer : public PolarityLayers,
                        public ::testing::WithParamInterface<EmptyLayerCase> {};

TEST_P(FirstEmptyLayer, IsBelowTheHighestLayerInUse) {
    for (const int l : GetParam().loaded)
        load(l, {1}, "x");
    // 0 means that no free layer lies between the start and the highest loaded one. With 1, 2 and
    // 3 loaded, layer 4 is free but above them and does not count; with 1 and 3 loaded and a start
    // of 3, the gap at 2 is already passed.
    EXPECT_EQ(first_empty_layer_from(GetParam().from), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstEmptyLayer,
                         ::testing::Values(EmptyLayerCase{{1, 2, 5}, 1, 3},
                                           EmptyLayerCase{{1, 2, 5}, 4, 4},
                                           EmptyLayerCase{{1, 2, 3}, 1, 0},
                                           EmptyLayerCase{{}, 1, 0},
                                           EmptyLayerCase{{2}, 1, 1},
                                           EmptyLayerCase{{1, 3}, 3, 0}));

} // namespace
