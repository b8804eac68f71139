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
    EXPECT_EQ(layer_switch_count(1), 3);
    EXPECT_EQ(std::string(layer_polarity_text(1).GetString()), "P S P S");
    load(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "b");
    EXPECT_EQ(std::string(layer_polarity_text(2).GetString()), "P S P S P S P S P S P ...");
    // One number in both tables is one place.
    pad(1, 1, 2, slot(10), 5, 5);
    EXPECT_EQ(layer_switch_count(1), 3);
    EXPECT_FALSE(layer_starts_with_scratch(1));
    load(3, {2, 3}, "c");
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
    EXPECT_EQ(stack(), "3:psp[1] 4:psp[1]s 5:psp[1] 6:four[1] 7:five[1] ");
    EXPECT_EQ(std::string(g_status_text.GetString()), "Layer 3 separated into 3-5");
    expect_undo_restores(job, before);
}

TEST_F(PolarityLayers, ALayerOfOneScratchPartIsNormalised) {
    load(3, {2}, "scratch");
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
    LAYER_DESCRIPTORS[3].state &= static_cast<uint8_t>(~LAYER_VISIBLE);
    clear_undo();
    const auto job = job_signature();
    const std::string before = stack();
    sink.next_answer = IDYES;
    EXPECT_EQ(combine_at_layer(2), 2);
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("Layer 3 is invisible and will not be combined"), -1);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Layers 1-2 combined into layer 1");
    // Two paint layers fuse into one part; layers 3 and 4 close up.
    EXPECT_EQ(stack(), "1:L1[1] 2:L3[1] 3:L4[1] ");
    expect_undo_restores(job, before);
}

TEST_F(PolarityLayers, CombineAllJoinsEveryRunAndClosesTheGaps) {
    for (int l = 1; l <= 9; ++l) {
        load(l, {1}, ("L" + std::to_string(l)).c_str());
        LAYER_DESCRIPTORS[l].bnum = static_cast<uint8_t>(l);
    }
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
    EXPECT_EQ(stack(), "1:L1[1] 2:L2[1] 3:L4[1] 4:L5[1] 5:L6[123] 6:L9[1] ");
    EXPECT_TRUE(LAYER_DESCRIPTORS[7].name.IsEmpty()) << "descriptors 7 to 9 are reset";
    expect_undo_restores(job, before);
}

TEST_F(PolarityLayers, SeparateAllWithoutRoomChangesNothing) {
    load(1, {1, 2, 3, 4, 5}, "many");
    for (int l = 2; l <= 253; ++l)
        load(l, {1}, "full");
    const std::string before = stack(255);
    EXPECT_EQ(separate_all_layers(), -1);
    EXPECT_EQ(stack(255), before);
    EXPECT_FALSE(undo_available());
}

} // namespace
