/*
 * Runs the operations that swap, transfer, replicate, shift, delete, combine and restate whole
 * layers, and checks them against three views of the job: the element signature, the descriptors
 * of layers 1 to 12, and the running element counters compared with a fresh recount. The usual
 * path is to build a job, take snapshots, operate, check, undo one step and compare with the
 * snapshots. That works only because the undo list is cleared after building, so the newest step
 * belongs to the operation under test. Where an operation is refused or finds nothing, the tests
 * ask that no undo step exists.
 */
#include "layers_dcodes/layer_data_ops.h"

#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "foundation/exceptions.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A detached copy of the descriptor fields these tests follow. The name is held as std::string, so
// the defaulted comparison goes by content and an image stays as it was when the live descriptor
// changes.
struct DescImage {
    std::string name;
    int colour, state, bnum, type;
    bool operator==(const DescImage&) const = default;
};

DescImage image(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    return {d.name.GetString(), d.colour, d.state, d.bnum, d.type};
}

class LayerDataOps : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        // The undo actions must be in place before an operation is undone. They sit in a global
        // table, so TearDown takes the swap_layers entry out again.
        install_layer_data_undo_actions();
    }
    void TearDown() override {
        g_undo_payload_actions.swap_layers = nullptr;
        UndoTestEnv::TearDown();
    }

    // The region is opened first because add_arc_item is given no place of its own: the arc goes
    // into the region just added.
    static void arc(int table, int l, int sublayer, int slot, lARC a) {
        EL_PLACE{table, l, sublayer}.add_region(KIND_ARC, slot);
        add_arc_item(a);
    }

    // Layers 2 to 7 with pads, traces and an arc in both tables, layer 3 with two sublayers,
    // layer 5 with a step-and-repeat block; names, types and board layers differ.
    void build_job() {
        // Each layer gets its own values so that a mix-up shows. Layer 3, for example, has a pad
        // with slot(13) at (300, 21), type 3 and board layer 3 / 2 = 1; layer 7 has slot(13) at
        // (700, 49), type 7 and board layer 3.
        for (int l = 2; l <= 7; ++l) {
            pad(0, l, 1, slot(10 + l % 4), 100 * l, 7 * l);
            trace(0, l, 1, slot(11), END_PTS(0, l, 500, l));
            LAYER_DESCRIPTORS[l].name = ("layer" + std::to_string(l) + ".gbr").c_str();
            LAYER_DESCRIPTORS[l].type = static_cast<uint8_t>(l);
            LAYER_DESCRIPTORS[l].bnum = static_cast<uint8_t>(l / 2);
        }
        pad(1, 4, 1, slot(12), 5, 5);
        pad(0, 3, 2, slot(13), 9, 9);
        arc(0, 6, 1, slot(10), lARC(lPOINT(0, 0), lPOINT(100, 0), lPOINT(0, 100), 0));
        // The block repeats its content 2 x 3 times, so the one pad inside counts as six in layer
        // 5's totals.
        SR_BLOCK* sr = sr_block(layer(0, 5).get_sublayer(1), 2, 3, 1000, 2000, 7);
        pad_in(sr, slot(10), 1, 2);
        // Layer 4 is the one negative layer of the job; the combine and board-layer tests depend
        // on that.
        LAYER_DESCRIPTORS[4].state |= LAYER_NEGATIVE;
        // Building the job may not leave undo steps behind: tests ask undo_available() right after
        // a refused operation, and undo_last_step() has to hit the operation itself.
        clear_undo();
    }

    // Each layer's counters agree with a recount.
    static void expect_counts_true() {
        // The operations adjust g_layer_element_counts as they go, so a missed adjustment shows up
        // only against a recount. The whole range 1 to 255 is walked, which also catches a change
        // booked on an uninvolved layer. A failed ASSERT leaves just this helper, and the calling
        // test runs on.
        for (int l = 1; l <= 255; ++l) {
            const ELEMENT_COUNTS recount = layer_kind_counts_both(l, false);
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(g_layer_element_counts[l].n[k], recount.n[k])
                    << "layer " << l << " kind " << k;
        }
    }

    // Undo takes the newest step back: the elements, the counts and the descriptors are as before.
    static void expect_undo_gives_back(const std::vector<std::string>& before,
                                       const std::vector<DescImage>& descs) {
        // If there is no step to undo, the comparisons below would be meaningless, so the helper
        // stops here.
        ASSERT_TRUE(undo_last_step());
        EXPECT_EQ(job_signature(), before);
        EXPECT_EQ(descriptors(), descs);
        expect_counts_true();
    }

    // Layer l is found at index l - 1. Layers above 12 are not part of the comparison, so a case
    // that moves data further up needs a larger bound here.
    static std::vector<DescImage> descriptors() {
        std::vector<DescImage> out;
        for (int l = 1; l <= 12; ++l)
            out.push_back(image(l));
        return out;
    }
};

TEST_F(LayerDataOps, SwapKeepsColoursOnLayerNumbersAndUndoes) {
    build_job();
    const auto before = job_signature();
    const auto descs = descriptors();
    const DescImage three = image(3), seven = image(7);
    // The colours are changed after the snapshots were taken, so they differ from descs until the
    // test puts them back near its end.
    LAYER_DESCRIPTORS[3].colour = 4;
    LAYER_DESCRIPTORS[7].colour = 9;
    ASSERT_TRUE(MoveLayerData(LAYER_SWAP, 3, LAYER_CHOOSER_BASE::range_of(7, 7), false));
    EXPECT_EQ(image(3).name, seven.name);
    EXPECT_EQ(image(7).name, three.name);
    // build_job gives each layer its own number as type, so a 7 on layer 3 proves that the type
    // travelled with the data.
    EXPECT_EQ(image(3).type, 7);
    EXPECT_EQ(image(7).bnum, three.bnum);
    EXPECT_EQ(LAYER_DESCRIPTORS[3].colour, 4);
    EXPECT_EQ(LAYER_DESCRIPTORS[7].colour, 9);
    // Sublayers 1 and 2 were built on layer 3; layer 7 had just sublayer 1 before the swap.
    EXPECT_EQ(numbers(layer(0, 7)), (std::vector<int>{1, 2}));
    expect_counts_true();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    // These colours were assigned directly, outside the undo list, so undoing the swap does not
    // bring the old ones back. Index 2 is layer 3 and index 6 is layer 7.
    LAYER_DESCRIPTORS[3].colour = descs[2].colour;
    LAYER_DESCRIPTORS[7].colour = descs[6].colour;
    EXPECT_EQ(descriptors(), descs);
    expect_counts_true();
}

TEST_F(LayerDataOps, SwapWithItselfDoesNothingAndRecordsNothing) {
    build_job();
    // The range holds the source layer alone, so there is nothing to exchange; the answer is false
    // and the undo list stays empty.
    EXPECT_FALSE(MoveLayerData(LAYER_SWAP, 3, LAYER_CHOOSER_BASE::range_of(3, 3), false));
    EXPECT_FALSE(undo_available());
}

TEST_F(LayerDataOps, TransferOntoEmptyLayerTakesDescriptorAndUndoes) {
    build_job();
    const auto before = job_signature();
    const DescImage three = image(3);
    const auto descs = descriptors();
    const int colour = LAYER_DESCRIPTORS[3].colour;
    // Layer 9 is empty in the built job, which is why it takes over name, type and board layer
    // from layer 3. The source loses its name but keeps its colour, as colours stay with the layer
    // number.
    ASSERT_TRUE(MoveLayerData(LAYER_TRANSFER, 3, LAYER_CHOOSER_BASE::range_of(9, 9), false));
    EXPECT_EQ(image(9).name, three.name);
    EXPECT_EQ(image(9).type, three.type);
    EXPECT_EQ(image(9).bnum, three.bnum);
    EXPECT_EQ(image(3).name, "");
    EXPECT_EQ(LAYER_DESCRIPTORS[3].colour, colour);
    EXPECT_FALSE(layer_has_data(3));
    EXPECT_EQ(numbers(layer(0, 9)), (std::vector<int>{1, 2}));
    expect_counts_true();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(descriptors(), descs) << "undo gives the names back too";
    expect_counts_true();
}

// One numbering case: which sublayers exist on target layer 9 and source layer 2, and which
// numbers the target must hold after the transfer.
struct TransferNumbering {
    const char* name;
    std::vector<int> target; // sublayers of the target before
    std::vector<int> source; // sublayers of the source
    bool scratch_differs;
    std::vector<int> expected; // the target's sublayers after
};

class TransferNumberingCase : public LayerDataOps,
                              public ::testing::WithParamInterface<TransferNumbering> {};

// Numbering keeps the polarity of what is moved. Where the scratch bits of the two layers agree,
// an odd number stays odd and an even one even; where they differ, the parity flips.
TEST_P(TransferNumberingCase, MovedSublayersContinueTheTarget) {
    const TransferNumbering& c = GetParam();
    for (int n : c.target)
        pad(0, 9, n, slot(10), n, 0);
    for (int n : c.source)
        pad(0, 2, n, slot(11), n, 1);
    // Only the source gets the bit, so its sublayer 1 means the opposite polarity of the target's
    // sublayer 1.
    if (c.scratch_differs)
        LAYER_DESCRIPTORS[2].state |= LAYER_SCRATCH;
    const auto before = job_signature();
    ASSERT_TRUE(MoveLayerData(LAYER_TRANSFER, 2, LAYER_CHOOSER_BASE::range_of(9, 9), false));
    EXPECT_EQ(numbers(layer(0, 9)), c.expected);
    expect_counts_true();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

// With target {1,2,3} and source {1,2}, source 1 is paint and merges onto 3, and source 2 becomes
// 4. With target {1,2}, source 1 continues as 3. When the scratch bits differ, source 1 cannot
// join paint sublayer 3 and becomes 4. An empty target takes the numbers unchanged, even when they
// start at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferNumberingCase,
    ::testing::Values(TransferNumbering{"OntoEmpty", {}, {1, 2}, false, {1, 2}},
                      TransferNumbering{"EvenFirstOntoEmpty", {}, {2, 3}, false, {2, 3}},
                      TransferNumbering{
                          "PaintMergesOntoLastPaint", {1, 2, 3}, {1, 2}, false, {1, 2, 3, 4}},
                      TransferNumbering{"OntoLastScratch", {1, 2}, {1}, false, {1, 2, 3}},
                      TransferNumbering{"ScratchBitsDiffer", {1, 2, 3}, {1}, true, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataOps, TransferFromEmptyLayerDoesNothing) {
    build_job();
    // Layer 20 is never filled by build_job; an empty source gives false and records no undo step,
    // although the target is a different layer.
    EXPECT_FALSE(MoveLayerData(LAYER_TRANSFER, 20, LAYER_CHOOSER_BASE::range_of(9, 9), false));
    EXPECT_FALSE(undo_available());
}

TEST_F(LayerDataOps, ReplicateNamesOnlyASingleEmptyUnnamedLayer) {
    build_job();
    const auto before = job_signature();
    const auto descs = descriptors();
    // A target range of one layer, empty and unnamed, is the case in which the name is copied with
    // the elements.
    ASSERT_TRUE(MoveLayerData(LAYER_REPLICATE, 4, LAYER_CHOOSER_BASE::range_of(10, 10), false));
    EXPECT_EQ(image(10).name, image(4).name);
    EXPECT_EQ(layer_kind_counts_both(10, false).total(), layer_kind_counts_both(4, false).total());
    expect_counts_true();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(descriptors(), descs) << "undo takes the copied name away again";

    // Two targets: both receive the elements, neither the name. The single undo further down must
    // clear both copies, so they have to be recorded as one step.
    ASSERT_TRUE(MoveLayerData(LAYER_REPLICATE, 4, LAYER_CHOOSER_BASE::range_of(11, 12), false));
    EXPECT_EQ(image(11).name, "");
    EXPECT_EQ(image(12).name, "");
    EXPECT_EQ(layer_kind_counts_both(12, false).total(), layer_kind_counts_both(4, false).total());
    expect_counts_true();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    expect_counts_true();
}

// A case names a layer of the run, the distance to move it, and whether the move must be carried
// out.
struct BlockMove {
    const char* name;
    int layer, delta;
    bool done;
};

class BlockMoveCase : public LayerDataOps, public ::testing::WithParamInterface<BlockMove> {};

// The job's loaded run is 2..7; layer 10 holds data too.
TEST_P(BlockMoveCase, MovesTheLoadedRunOrRefuses) {
    const BlockMove& c = GetParam();
    build_job();
    pad(0, 10, 1, slot(12), 1, 1);
    clear_undo();
    const auto before = job_signature();
    const auto descs = descriptors();
    EXPECT_EQ(move_loaded_block(c.layer, c.delta), c.done);
    expect_counts_true();
    // A refusal has to come before anything is touched: elements, descriptors and the undo list
    // are as they were.
    if (!c.done) {
        EXPECT_EQ(job_signature(), before);
        EXPECT_EQ(descriptors(), descs);
        EXPECT_FALSE(undo_available());
        return;
    }
    // Descriptors start at layer 1, so the first layer of the run is at index layer - 1. UpByTwo
    // expects the name of old layer 2 on layer 4, DownByOne on layer 1.
    EXPECT_EQ(image(c.layer + c.delta).name, descs[c.layer - 1].name);
    // Moving up by two empties layers 2 and 3. Moving down by one puts the content of layer 3 on
    // layer 2, so the starting layer is not empty then.
    if (c.delta > 0) {
        EXPECT_FALSE(layer_has_data(c.layer));
    }
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(descriptors(), descs) << "undo puts the names back on their layers";
    expect_counts_true();
}

// The run 2..7 moved up by two ends at 9, just below the data on layer 10. Up by three it would
// cover 5..10 and collide. Down by two, layer 2 would become 0, and 250 + 10 would be 260, past
// the last layer.
INSTANTIATE_TEST_SUITE_P(Cases, BlockMoveCase,
                         ::testing::Values(BlockMove{"UpByTwo", 2, 2, true},
                                           BlockMove{"DownByOne", 2, -1, true},
                                           BlockMove{"UpOntoData", 2, 3, false},
                                           BlockMove{"BelowLayerOne", 2, -2, false},
                                           BlockMove{"PastLayer255", 250, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataOps, BlockStartingAtLayerOneCannotMoveDown) {
    pad(0, 1, 1, slot(10), 0, 0);
    // The loaded layer is already the lowest number, and 1 - 1 = 0 is no valid target.
    EXPECT_FALSE(move_loaded_block(1, -1));
}

struct DeleteKind {
    const char* name;
    int kind;
    bool keep_name;
    int left; // elements left on layer 6
    bool name_kept;
};

class DeleteKindCase : public LayerDataOps, public ::testing::WithParamInterface<DeleteKind> {};

// Layer 6 holds a pad, a trace and an arc.
TEST_P(DeleteKindCase, DeletesTheKindAndUndoes) {
    const DeleteKind& c = GetParam();
    build_job();
    const auto before = job_signature();
    // The name is copied beforehand because deleting everything may clear it in the descriptor.
    const std::string name = image(6).name;
    const auto descs = descriptors();
    DeleteLayerData(LAYER_CHOOSER_BASE::range_of(6, 6), c.kind, c.keep_name, true);
    EXPECT_EQ(layer_kind_counts_both(6, false).total(), c.left);
    EXPECT_EQ(image(6).name, c.name_kept ? name : "");
    expect_counts_true();
    expect_undo_gives_back(before, descs);
}

// Layer 6 starts with three elements. Deleting traces takes the arc along and leaves the pad, so 1
// remains; deleting pads leaves 2. The name goes only when everything is deleted without
// keep_name: the first two rows also pass false and still keep it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteKindCase,
    ::testing::Values(DeleteKind{"TracesTakeArcs", k_delete_traces, false, 1, true},
                      DeleteKind{"Pads", k_delete_pads, false, 2, true},
                      DeleteKind{"EverythingClearsName", k_delete_everything, false, 0, false},
                      DeleteKind{"EverythingKeepsName", k_delete_everything, true, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataOps, CombineMovesFurtherLayersIntoTheFirstAndUndoes) {
    build_job();
    const auto before = job_signature();
    LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(2, 3);
    set.set(6, true);
    // The set is {2, 3, 6}, and the result 3 equals its size, with the receiving layer 2 counted.
    // One undo step must bring back both emptied layers.
    EXPECT_EQ(combine_layers_into_first(set), 3);
    EXPECT_FALSE(layer_has_data(3));
    EXPECT_FALSE(layer_has_data(6));
    expect_counts_true();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    expect_counts_true();
}

TEST_F(LayerDataOps, CombineWithAPolarityMismatchChangesNothing) {
    build_job();
    const auto before = job_signature();
    // Layer 3 agrees with layer 2, layer 4 is negative: nothing at all is combined.
    try {
        // Layer 3 could be combined, and it comes before the mismatching layer 4. Polarities must
        // therefore be compared for the whole set before the first layer is moved, or layer 3
        // would already be gone when the exception is thrown.
        combine_layers_into_first(LAYER_CHOOSER_BASE::range_of(2, 4));
        FAIL() << "no exception";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_STREQ(e.message().GetString(),
                     "Layer 4 cannot be combined into layer 2.\nThey have different polarities.");
    }
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
}

struct ColourCase {
    const char* name;
    int given, stored;
};

class SetColourCase : public LayerDataOps, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(SetColourCase, WrapsOutsideThePalette) {
    // None of the cases stores 7, so an assignment that did nothing would be noticed.
    LAYER_DESCRIPTORS[5].colour = 7;
    set_layer_colour(5, GetParam().given);
    EXPECT_EQ(LAYER_DESCRIPTORS[5].colour, GetParam().stored);
}

// The palette runs from 1 to 15 and wraps at both ends: 0 becomes 15, 16 becomes 1, and 3 is
// stored as given.
INSTANTIATE_TEST_SUITE_P(Cases, SetColourCase,
                         ::testing::Values(ColourCase{"Zero", 0, 15}, ColourCase{"Sixteen", 16, 1},
                                           ColourCase{"Inside", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataOps, RenameAnswersWhetherTheNameChanged) {
    LAYER_DESCRIPTORS[5].name = "top.gbr";
    EXPECT_FALSE(rename_layer(5, "top.gbr"));
    EXPECT_TRUE(rename_layer(5, "bottom.gbr"));
    EXPECT_EQ(image(5).name, "bottom.gbr");
}

} // namespace

namespace {

// One drag of a layer row: the layer taken, the row it is dropped on, and the resulting order of
// layers 2 to 9.
struct LayerDrop {
    const char* name;
    int from, onto;
    std::vector<int> order; // which old layer each of layers 2..9 holds afterwards (0: none)
};

class LayerDropCase : public LayerDataOps, public ::testing::WithParamInterface<LayerDrop> {};

// Layers 2..7 hold data; every layer's name says where it started.
TEST_P(LayerDropCase, MovesTheLayerWithItsWholeDescriptorAndUndoes) {
    const LayerDrop& c = GetParam();
    build_job();
    // Layers 1 to 12 get the distinct colours 2 to 13. Here, unlike in a swap, the colour travels
    // with the layer, and equal colours would hide a mistake.
    for (int l = 1; l <= 12; ++l)
        LAYER_DESCRIPTORS[l].colour = static_cast<int8_t>(1 + l % 15);
    const auto before = job_signature();
    const auto descs = descriptors();
    // The identity order marks a drop that must change nothing, so the expected answer is derived
    // from the order instead of being stated in each case.
    const bool moved = c.order != std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(move_layer_with_undo(c.from, c.onto), moved);
    for (int l = 2; l <= 9; ++l) {
        // The two lists start at different layers: order at layer 2, descs at layer 1. In
        // DownLandsAboveTheRow, layer 8 reads order[6] = 5 and is compared with descs[4], the old
        // layer 5.
        const int was = c.order[static_cast<size_t>(l - 2)];
        EXPECT_EQ(image(l), descs[static_cast<size_t>(was - 1)]) << "layer " << l;
    }
    expect_counts_true();
    if (!moved) {
        EXPECT_FALSE(undo_available());
        return;
    }
    expect_undo_gives_back(before, descs);
}

// Downwards the layer lands just above the row it is dropped on: 5 onto 9 ends at 8, and 6 to 8
// move up to 5 to 7. That makes 5 onto 6 no move at all. Upwards it takes the row's own place: 7
// onto 3 becomes 3, and 3 to 6 shift to 4 to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerDropCase,
    ::testing::Values(LayerDrop{"OnItself", 5, 5, {2, 3, 4, 5, 6, 7, 8, 9}},
                      LayerDrop{"OnTheNextRow", 5, 6, {2, 3, 4, 5, 6, 7, 8, 9}},
                      LayerDrop{"DownLandsAboveTheRow", 5, 9, {2, 3, 4, 6, 7, 8, 5, 9}},
                      LayerDrop{"UpTakesTheRowsPlace", 7, 3, {2, 7, 3, 4, 5, 6, 8, 9}},
                      LayerDrop{"OntoEmptyLayers", 2, 10, {3, 4, 5, 6, 7, 8, 9, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StateBits {
    const char* name;
    std::vector<int> first_parts; // sublayers of layer 9
    unsigned mask;
    bool on;
    int state_bits_after; // of the mask
    int first_part_after;
};

class StateBitsCase : public LayerDataOps, public ::testing::WithParamInterface<StateBits> {};

// A layer whose first sublayer is scratch is not given the scratch bit; its sublayers are
// renumbered to start at 1 and the bit stays clear. Either way one layer counts as changed.
TEST_P(StateBitsCase, SetsTheBitsOrRenumbersAScratchStart) {
    const StateBits& c = GetParam();
    for (int n : c.first_parts)
        pad(0, 9, n, slot(10), n, 0);
    EXPECT_EQ(set_layer_state_bits(LAYER_CHOOSER_BASE::range_of(9, 9), c.on, c.mask, true), 1);
    EXPECT_EQ(static_cast<int>(LAYER_DESCRIPTORS[9].state & c.mask), c.state_bits_after);
    EXPECT_EQ(numbers(layer(0, 9)).front(), c.first_part_after);
    // A repeated call reports 0 when the bits already hold the requested value. After the
    // renumbering case the bit is still clear and the layer starts at 1, like ScratchOnPaintStart,
    // so the second call does set it and reports 1.
    EXPECT_EQ(set_layer_state_bits(LAYER_CHOOSER_BASE::range_of(9, 9), c.on, c.mask, true),
              c.state_bits_after == (c.on ? int(c.mask) : 0) ? 0 : 1)
        << "setting the same value again changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateBitsCase,
    ::testing::Values(
        StateBits{"Negative", {1}, LAYER_NEGATIVE, true, LAYER_NEGATIVE, 1},
        StateBits{"ScratchOnPaintStart", {1, 2}, LAYER_SCRATCH, true, LAYER_SCRATCH, 1},
        StateBits{"ScratchOnScratchStartRenumbers", {2, 3}, LAYER_SCRATCH, true, 0, 1},
        StateBits{"HideVisible", {1}, LAYER_VISIBLE, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataOps, BoardLayerFlagsChangeEveryLayerOfTheBoardLayer) {
    build_job(); // layers 2,3 on board layer 1; 4,5 on 2; 6,7 on 3
    EXPECT_EQ(set_board_layer_flags(2, true, LAYER_NEGATIVE), 1) << "layer 4 was negative already";
    EXPECT_TRUE(LAYER_DESCRIPTORS[5].state & LAYER_NEGATIVE);
    EXPECT_FALSE(LAYER_DESCRIPTORS[6].state & LAYER_NEGATIVE);
    // The result counts changed layers: all 255 were visible, 3 and 4 stay so, and 255 - 2 = 253
    // are hidden.
    EXPECT_EQ(set_layers_visibility(LAYER_CHOOSER_BASE::range_of(3, 4), false), 253);
    for (int l = 1; l <= 255; ++l)
        EXPECT_EQ(LAYER_DESCRIPTORS[l].is_visible(), l == 3 || l == 4) << l;
    // This builds on the call above: of layers 2 to 7, 3 and 4 are still visible, so 2, 5, 6 and 7
    // are the four that change.
    EXPECT_EQ(set_layers_active(LAYER_CHOOSER_BASE::range_of(2, 7), true, false), 4);
}

} // namespace

namespace {

// One delete on layer 5, with or without a trace added inside the step-and-repeat block, and what
// must remain of the block, the pads and the traces.
struct BlockDelete {
    const char* name;
    bool trace_in_block;
    int kind;
    bool block_stays;
    int pads_left, traces_left; // on layer 5, counted with the block's six copies
};

class BlockDeleteCase : public LayerDataOps, public ::testing::WithParamInterface<BlockDelete> {};

// Layer 5: a pad and a trace, and a block of 2 x 3 copies holding a pad (and a trace).
TEST_P(BlockDeleteCase, DeletesTheKindInsideStepAndRepeatBlocksAndUndoes) {
    const BlockDelete& c = GetParam();
    build_job();
    SR_BLOCK* sr = nullptr;
    // The block is found by walking the regions of the sublayer that build_job put it in, since
    // the pointer used there is not kept.
    for (REGION* r = layer(0, 5).get_sublayer(1)->first; r; r = r->next)
        if (r->kind == KIND_SR)
            sr = r->sr_block();
    ASSERT_NE(sr, nullptr);
    // While the override is set, insertions go into the block's list instead of the sublayer's.
    // The old value is put back at once, or later insertions would land in the block as well.
    if (c.trace_in_block) {
        LIST_HOLDER* saved = g_insert_list_override;
        g_insert_list_override = sr;
        EL_PLACE{0, 5, 1}.add_region(KIND_TRACE, slot(11));
        add_trace_item(END_PTS(0, 0, 50, 0));
        g_insert_list_override = saved;
    }
    expect_counts_true();
    // The trace was inserted after build_job had cleared the list, so it is cleared again; the
    // delete must be the newest step.
    clear_undo();
    const auto before = job_signature();
    const auto descs = descriptors();
    const int deleted = DeleteLayerData(LAYER_CHOOSER_BASE::range_of(5, 5), c.kind, true, false);
    const ELEMENT_COUNTS after = layer_kind_counts_both(5, false);
    EXPECT_EQ(after.n[0], c.pads_left);
    EXPECT_EQ(after.n[1], c.traces_left);
    bool block = false;
    // A delete may leave the layer without sublayers, so head is tested before its regions are
    // walked.
    for (REGION* r = layer(0, 5).head ? layer(0, 5).head->first : nullptr; r; r = r->next)
        block = block || r->kind == KIND_SR;
    EXPECT_EQ(block, c.block_stays);
    expect_counts_true();
    if (deleted == 0) {
        EXPECT_FALSE(undo_available()) << "a delete that found nothing records nothing";
        return;
    }
    expect_undo_gives_back(before, descs);
}

// One element outside and six copies inside make 7 pads, and 7 traces when the block has one.
// Deleting pads then leaves 7 traces and the block. Without the inner trace the block becomes
// empty and disappears, and the single outer trace remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockDeleteCase,
    ::testing::Values(BlockDelete{"PadsLeaveTheBlockItsTraces", true, k_delete_pads, true, 0, 7},
                      BlockDelete{"TracesLeaveTheBlockItsPads", true, k_delete_traces, true, 7, 0},
                      BlockDelete{"PolygonsLeaveEverything", true, k_delete_polygons, true, 7, 7},
                      BlockDelete{"PadsEmptyTheBlock", false, k_delete_pads, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
