/*
 * Checks the layer descriptors and the free functions that read and change them by layer number:
 * defaults, colours, type predicates, flags, board layers and the via span kept at the front of a
 * layer's name. The tests write descriptor fields directly and then ask the functions, which look
 * at the same shared descriptors. Snapshots serve both to restore that state and to prove that a
 * query left it alone.
 */
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/layer_palette.h"
#include "database/via_span.h"
#include "support/database_layer_env.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class LayerDescriptors : public LayerTestEnv {};

TEST_F(LayerDescriptors, ConstructedAndResetStates) {
    // Construction alone gives neutral values; the usable defaults, with board number and colour,
    // come from the reset.
    construct_layer_descs();
    for (int l = 0; l <= 255; ++l) {
        EXPECT_EQ(desc(l).type, k_lt_oth);
        EXPECT_EQ(desc(l).state, 0);
        EXPECT_EQ(desc(l).colour, 0);
    }
    reset_all_layer_descs();
    // Starts at 1 because layer 0 differs: its board number is 255, not its own index.
    for (int l = 1; l <= 255; ++l) {
        EXPECT_TRUE(desc(l).is_default(l)) << l;
        EXPECT_EQ(desc(l).bnum, l);
        EXPECT_EQ(desc(l).colour, default_layer_colour(l));
    }
    EXPECT_EQ(desc(0).bnum, 255);
    desc(4).assign_name("x");
    EXPECT_FALSE(desc(4).is_default(4));
    // The looser test ignores the name, so a renamed layer still passes it while is_default does
    // not.
    EXPECT_TRUE(desc(4).is_default_for(4));
    // Gives descriptor 4 the defaults of layer 0, so it now matches layer 0 and has board number
    // 255.
    desc(4).set_default(0);
    EXPECT_EQ(desc(4).bnum, 255);
    EXPECT_TRUE(desc(4).is_default_for(0));
}

TEST_F(LayerDescriptors, ColourIndexAndPalette) {
    // Valid indices are 1 to 15; a value outside falls back to 1.
    for (int bad : {0, 16, -3}) {
        desc(1).set_color_index(bad);
        EXPECT_EQ(desc(1).colour, 1);
    }
    desc(1).set_color_index(15);
    EXPECT_EQ(desc(1).colour, 15);
    EXPECT_EQ(layer_color(1), g_layer_palette[15]);
    // Holds as long as no two palette entries are the same colour; otherwise an entry could be
    // found under another index.
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(nearest_palette_index(g_layer_palette[i]), i);
    g_layer_palette[1] = 0xFFFFFF;
    g_layer_palette[2] = 0x000000;
    EXPECT_EQ(nearest_palette_index(0), 2);
    // The colour is stored as a palette index, so the near-black value becomes 2, the entry just
    // set to black.
    desc(3).set_color_rgb(0x010101);
    EXPECT_EQ(desc(3).colour, 2);
    desc(3).type = k_lt_sku;
    desc(3).default_color_index();
    EXPECT_EQ(desc(3).colour, 14);
}

TEST_F(LayerDescriptors, PredicatesReadTheTypeByte) {
    desc(2).type = k_lt_dri;
    desc(3).type = k_lt_bli;
    // A bare number is used as type here: 40 is taken as an inner copper layer.
    desc(4).type = 40;
    desc(5).type = k_lt_rpe;
    EXPECT_TRUE(is_drill_layer(2));
    EXPECT_TRUE(is_plated_hole_layer(3));
    EXPECT_TRUE(is_via_layer(3));
    // A layer of this type counts as a plated hole and a via, yet not as a plated drill, so these
    // predicates cannot stand in for each other.
    EXPECT_FALSE(is_plated_drill_layer(3));
    EXPECT_TRUE(is_inner_copper_layer(4));
    EXPECT_TRUE(is_copper_layer(4));
    EXPECT_TRUE(is_electrical_layer(3));
    EXPECT_TRUE(is_drill_or_rout_layer(5));
    // 0 and 256 lie outside the layers 1 to 255 and must answer false.
    EXPECT_FALSE(is_drill_layer(0));
    EXPECT_FALSE(is_drill_layer(256));
    EXPECT_TRUE(is_signal_or_outer_copper_layer(1));
}

// Regression: asking whether a layer is silk or mask cleared a negative mask layer's Negative bit,
// so a plain query changed how the layer draws and exports.
TEST_F(LayerDescriptors, SilkOrMaskQueryKeepsNegativeBit) {
    desc(1).type = k_lt_msu;
    desc(2).type = k_lt_sku;
    desc(3).type = k_lt_msl;
    desc(4).type = k_lt_cpu;
    for (int l = 1; l <= 4; ++l)
        desc(l).state |= LAYER_NEGATIVE;
    const LAYER_FLAGS_SNAPSHOT before;
    EXPECT_TRUE(is_silk_or_mask_layer(1));
    EXPECT_TRUE(is_silk_or_mask_layer(2));
    EXPECT_TRUE(is_silk_or_mask_layer(3));
    EXPECT_FALSE(is_silk_or_mask_layer(4));
    for (int l = 1; l <= 4; ++l)
        EXPECT_TRUE(is_layer_negative(l)) << l;
    // Compares the whole snapshot, so a change to another layer or field would show as well as a
    // lost Negative bit.
    EXPECT_EQ(std::memcmp(before.bytes, LAYER_FLAGS_SNAPSHOT().bytes, sizeof before.bytes), 0);
}

TEST_F(LayerDescriptors, FlagsAndSnapshot) {
    LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(3, 5);
    set_layer_flags_from_set(LAYER_PICKED, set);
    EXPECT_TRUE(is_layer_picked(4));
    EXPECT_FALSE(is_layer_picked(6));
    const LAYER_FLAGS_SNAPSHOT before;
    EXPECT_EQ(before.bytes[0], 0);
    // The snapshot holds four bytes for each layer with the state first, so layer 3 starts at byte
    // 12.
    EXPECT_EQ(before.bytes[3 * 4], LAYER_VISIBLE | LAYER_PICKED);
    clear_layer_flags_all(LAYER_PICKED | LAYER_VISIBLE);
    // Type and board number are changed along with the flags to show that restore brings back all
    // of them, not the flags alone.
    set_layer_type(7, 200);
    desc(7).bnum = 9;
    EXPECT_EQ(desc(7).type, 200);
    EXPECT_FALSE(layer_is_visible(4));
    before.restore();
    EXPECT_TRUE(is_layer_picked(4));
    EXPECT_EQ(desc(7).type, k_lt_sig);
    EXPECT_EQ(desc(7).bnum, 7);
    EXPECT_TRUE(layer_is_visible(4));
}

TEST_F(LayerDescriptors, BoardLayerPredicates) {
    // Layer 3 joins layer 2 on board layer 2, so both have to be switched off below before that
    // board layer counts as hidden.
    desc(3).bnum = 2;
    g_op_board_layer = 2;
    EXPECT_TRUE(is_in_current_board_layer(3));
    EXPECT_TRUE(is_active_in_current_board_layer(3));
    desc(3).state = 0;
    desc(2).state = 0;
    EXPECT_FALSE(is_active_in_current_board_layer(3));
    EXPECT_FALSE(board_layer_visible(2));
    EXPECT_TRUE(board_layer_visible(4));
}

TEST_F(LayerDescriptors, FirstLayerOfClassSkipsHiddenAndEmptyLayers) {
    desc(2).type = k_lt_spl;
    desc(3).type = k_lt_spl;
    desc(4).type = k_lt_spl;
    desc(5).type = k_lt_msl;
    pad(0, 3, 0, 10, 0, 0);
    pad(0, 4, 0, 10, 0, 0);
    pad(0, 5, 0, 10, 0, 0);
    desc(3).state = 0;
    // Layer 2 has the right type but no elements and layer 3 is hidden, which leaves 4. Once 4 is
    // hidden too, the search that also accepts masks goes on to 5.
    EXPECT_EQ(first_paste_layer(1), 4);
    EXPECT_EQ(first_paste_or_mask_layer(1), 4);
    desc(4).state = 0;
    EXPECT_EQ(first_paste_or_mask_layer(1), 5);
    // 0 is the answer when no layer fits.
    EXPECT_EQ(first_component_layer(0), 0);
}

TEST_F(LayerDescriptors, ViaSpanReadAndWritten) {
    desc(1).type = k_lt_via;
    desc(1).assign_name("  L2 - L5 inner");
    const LAYER_RANGE span = layer_via_span(desc(1));
    EXPECT_EQ(span.first, 2);
    EXPECT_EQ(span.last, 5);
    EXPECT_EQ(layer_name_without_span(desc(1)).str(), "inner");
    desc(1).type = k_lt_sig;
    // The name still carries the span, but it is read only for layer types that can have one.
    EXPECT_TRUE(layer_via_span(desc(1)).empty());

    // An end that is not read keeps its start value, INT32_MAX for first and INT32_MIN for last.
    // "L3" therefore gives 3 and INT32_MIN, which is an empty range, and "x L1L2" gives neither
    // because the span must open the name.
    const struct {
        const char* name;
        int first, last;
    } reads[] = {{"L3", 3, INT32_MIN},
                 {"x L1L2", INT32_MAX, INT32_MIN},
                 {"L-3L4", -3, INT32_MIN},
                 {"l1_l12", 1, 12}};
    desc(1).type = k_lt_bur;
    for (const auto& r : reads) {
        desc(1).assign_name(r.name);
        const LAYER_RANGE s = layer_via_span(desc(1));
        EXPECT_EQ(s.first, r.first) << r.name;
        EXPECT_EQ(s.last, r.last) << r.name;
    }

    CString name = "L1L2 top";
    EXPECT_TRUE(name_with_via_span(name, {3, 6}));
    EXPECT_EQ(name.str(), "L3L6 top");
    // A reversed span is refused and the name stays as it was.
    EXPECT_FALSE(name_with_via_span(name, {6, 3}));
    EXPECT_EQ(name.str(), "L3L6 top");
    desc(2).assign_name("drill.drl");
    // Puts the span in front of the existing name and also turns the layer into a via layer.
    desc(2).set_via_span({1, 4});
    EXPECT_EQ(desc(2).name.str(), "L1L4 drill.drl");
    EXPECT_EQ(desc(2).type, k_lt_via);
}

TEST_F(LayerDescriptors, ViaSpanTextOperations) {
    // Counts the characters up to the end of the span, leading blanks included: 2 blanks, "l2", "
    // - " and "L5" make 9, and the "x" is left out. An incomplete span gives -1.
    EXPECT_EQ(via_span_length("  l2 - L5x"), 9);
    EXPECT_EQ(via_span_length("L2 top"), -1);
    EXPECT_EQ(via_span_length("L2-L"), -1);
    EXPECT_EQ(via_span_length("L-L2"), -1);
    EXPECT_EQ(remove_via_span_marks(" l1l4 top.drl l2l3").str(), "top.drl");
    EXPECT_EQ(remove_via_span_marks("L1L4 top").str(), "L1L4 top");
    desc(3).type = k_lt_via;
    desc(3).assign_name("C:\\job\\L1L4 Drill.DRL");
    // Both forms drop the folders; with true the span is removed as well and the rest is put in
    // lower case.
    EXPECT_EQ(layer_file_label(desc(3), true).str(), "drill.drl");
    EXPECT_EQ(layer_file_label(desc(3), false).str(), "L1L4 Drill.DRL");
}

} // namespace
