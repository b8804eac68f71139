/*
 * Checks the operations that move whole layers to other numbers or rewrite their descriptors:
 * closing gaps, ordering by board layer, renumbering, permuting and guessing types. The undo tests
 * load a few layers, clear the undo history, keep a job signature and a text table of the layers,
 * run an operation and compare the new table with a literal. A single undo must then bring back
 * both snapshots, because the signature and the descriptor table are compared separately.
 */
#include "layers_dcodes/layer_reorganise.h"

#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each loaded layer: its number, name and board layer, and what it holds.
std::string layer_table() {
    std::string text;
    for (int l = 1; l <= 12; ++l) {
        const LYDESC& d = LAYER_DESCRIPTORS[l];
        // A layer without data still gets an entry if it has a name, so a test can see whether
        // such a descriptor is dropped and later restored.
        if (!layer_has_data(l) && d.name.IsEmpty())
            continue;
        // The last number counts pads and the trace together: load(4, 2, 4) reads "4:L4.gbr/B4/3".
        text += std::to_string(l) + ":" + d.name.GetString() + "/B" + std::to_string(d.bnum) + "/" +
                std::to_string(layer_kind_counts_both(l, false).total()) + " ";
    }
    return text;
}

class LayerReorganise : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
    }

    // A loaded layer named after its number, with `pads` pads and one trace.
    void load(int l, int pads, int board_layer) {
        for (int i = 0; i < pads; ++i)
            pad(0, l, 1, slot(10), 100 * l + i, 10 * i);
        // The trace is selected: both tables move.
        trace(1, l, 1, slot(11), END_PTS(0, l, 500, l));
        LAYER_DESCRIPTORS[l].name = ("L" + std::to_string(l) + ".gbr").c_str();
        LAYER_DESCRIPTORS[l].bnum = static_cast<uint8_t>(board_layer);
    }

    // The job and its layers before a step, the same after Undo.
    void expect_undo_restores(const std::vector<std::string>& job, const std::string& layers) {
        ASSERT_TRUE(undo_last_step());
        EXPECT_EQ(job_signature(), job);
        EXPECT_EQ(layer_table(), layers);
        expect_layer_counts_match_recount();
    }
    // The newest box, else the status line.
    std::string last_text() const {
        return (sink.boxes.empty() ? g_status_text : sink.boxes.back().text).GetString();
    }
};

TEST_F(LayerReorganise, CompactClosesGapsAsOneUndoStep) {
    load(1, 1, 1);
    load(4, 2, 4);
    load(9, 3, 9);
    // A name alone does not keep a layer in place. Layer 6 holds no elements, so compacting counts
    // it as a gap, yet its name is part of the saved table and has to return with undo.
    LAYER_DESCRIPTORS[6].name = "named but empty";
    clear_undo();
    const auto job = job_signature();
    const std::string layers = layer_table();

    EXPECT_EQ(compact_job_layers(), 6); // 2, 3, 5, 6, 7 and 8
    EXPECT_EQ(layer_table(), "1:L1.gbr/B1/2 2:L4.gbr/B4/3 3:L9.gbr/B9/4 ");
    EXPECT_EQ(last_text(), "6 layers compacted");
    expect_undo_restores(job, layers);
}

TEST_F(LayerReorganise, CompactWithoutGapsChangesAndRecordsNothing) {
    load(1, 1, 1);
    load(2, 1, 2);
    // An earlier step stays undoable: compacting nothing clears no history.
    MoveLayerData(LAYER_SWAP, 1, LAYER_CHOOSER_BASE::range_of(2, 2), false);
    const size_t steps = g_undo.nodes.size();
    // Guards the comparison below: with no recorded step, equal sizes before and after would prove
    // nothing about the history being kept.
    ASSERT_GT(steps, 0u);
    EXPECT_EQ(compact_job_layers(), 0);
    EXPECT_EQ(g_undo.nodes.size(), steps);
    EXPECT_TRUE(undo_available());
}

TEST_F(LayerReorganise, OrderByBoardLayerPlacesEachBoardLayerInTurn) {
    load(1, 1, 3);
    load(2, 2, 1);
    load(3, 3, 2);
    clear_undo();
    const auto job = job_signature();
    const std::string layers = layer_table();

    EXPECT_EQ(order_layers_by_board_layer(), 3);
    // Names, board layers and element counts travel together. Board layers 3, 1, 2 on layers 1, 2,
    // 3 put old layer 2 first, old layer 3 second and old layer 1 last.
    EXPECT_EQ(layer_table(), "1:L2.gbr/B1/3 2:L3.gbr/B2/4 3:L1.gbr/B3/2 ");
    const size_t steps = g_undo.nodes.size();
    // The second call finds nothing to move and must add no step; otherwise the single undo below
    // would take back that step and not the ordering.
    EXPECT_EQ(order_layers_by_board_layer(), 0);
    EXPECT_EQ(last_text(), "Layers are already ordered");
    EXPECT_EQ(g_undo.nodes.size(), steps);
    expect_undo_restores(job, layers);
}

TEST_F(LayerReorganise, OrderByBoardLayerPutsBoardLayerZeroLast) {
    load(1, 1, 0);
    load(2, 1, 5);
    EXPECT_EQ(order_layers_by_board_layer(), 2);
    EXPECT_EQ(layer_table(), "1:L2.gbr/B5/2 2:L1.gbr/B0/2 ");
}

TEST_F(LayerReorganise, RenumberGivesEveryLayerItsNumberAndUndoes) {
    load(2, 1, 7);
    load(5, 1, 5);
    load(6, 1, 1);
    clear_undo();
    const auto job = job_signature();
    const std::string layers = layer_table();
    // Layer 5 already has board layer 5, so it is not counted.
    EXPECT_EQ(renumber_board_layers(), 2); // layers 2 and 6
    EXPECT_EQ(layer_table(), "2:L2.gbr/B2/2 5:L5.gbr/B5/2 6:L6.gbr/B6/2 ");
    expect_undo_restores(job, layers);
}

TEST_F(LayerReorganise, PermuteRefusesTwoLayersOnOnePlace) {
    load(1, 1, 1);
    load(2, 1, 2);
    std::array<uint8_t, 256> map{};
    map[1] = 3;
    map[2] = 3;
    const std::string layers = layer_table();
    // The refusal has to come before anything moves: the table stays as it was and no undo step is
    // left behind.
    EXPECT_ANY_THROW(permute_layers(map));
    EXPECT_EQ(layer_table(), layers);
    EXPECT_FALSE(undo_available());
}

TEST_F(LayerReorganise, GuessTypesFromNames) {
    LAYER_DESCRIPTORS[1].name = "board.drl";
    LAYER_DESCRIPTORS[2].name = "board.gtl";
    LAYER_DESCRIPTORS[3].name = "readme";
    const int before3 = LAYER_DESCRIPTORS[3].type;
    // The names alone decide, as no layer here holds data. The third name has no extension to go
    // by, so its type stays and it is not counted.
    EXPECT_EQ(guess_layer_types_from_names(), 2);
    EXPECT_EQ(LAYER_DESCRIPTORS[1].type, k_lt_dri);
    EXPECT_EQ(LAYER_DESCRIPTORS[2].type, k_lt_cpu);
    EXPECT_EQ(LAYER_DESCRIPTORS[3].type, before3);
}

} // namespace
