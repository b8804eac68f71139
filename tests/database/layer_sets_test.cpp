#include "database/db_services.h"
#include "database/layer_sets.h"
#include "support/database_layer_env.h"

#include <gtest/gtest.h>

namespace {

class LayerSets : public LayerTestEnv {
protected:
    static LAYER_CHOOSER_BASE from_text(const char* text, int base = 0) {
        LAYER_CHOOSER_BASE set;
        set.base = base;
        init_from_text(set, text);
        return set;
    }
};

TEST_F(LayerSets, TextsGiveSets) {
    const struct {
        const char* text;
        int base;
        int count;
        bool has0;
    } cases[] = {{"", 0, 255, false},      {"a", 0, 255, false}, {"ALL", -1, 256, true},
                 {"1, 3-5", 0, 4, false},  {"0-2", 0, 2, false}, {"0-2", -1, 3, true},
                 {"1, 2, x", 0, 0, false}, {"5-3", 0, 0, false}, {"256", 0, 0, false},
                 {"-1", 0, 0, false},      {" 7 ", 0, 1, false}};
    for (const auto& c : cases) {
        const LAYER_CHOOSER_BASE set = from_text(c.text, c.base);
        EXPECT_EQ(set.count(), c.count) << c.text;
        EXPECT_EQ(set.contains(0), c.has0) << c.text;
        EXPECT_EQ(set.base, c.base);
    }
    LAYER_CHOOSER_BASE set = from_text("3");
    init_from_text(set, nullptr);
    EXPECT_FALSE(set.any());
}

TEST_F(LayerSets, RangesAndChecks) {
    pad(0, 9, 0, 10, 0, 0);
    LAYER_RANGE r;
    for (const char* bad : {"5-3", "-1", "256", "x", "2-300"})
        EXPECT_FALSE(parse_layer_range(r, bad)) << bad;
    ASSERT_TRUE(parse_layer_range(r, "al"));
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 9);
    EXPECT_TRUE(layer_range_from_text("9-2").empty());
    desc(2).type = k_lt_cpu;
    desc(7).type = k_lt_cpl;
    for (int l : {1, 8, 9})
        desc(l).type = k_lt_oth;
    const LAYER_RANGE copper = copper_layers_range();
    EXPECT_EQ(copper.first, 2);
    EXPECT_EQ(copper.last, 7);
    EXPECT_TRUE(check_layer_number(255));
    EXPECT_FALSE(check_layer_number(0));
    EXPECT_EQ(g_last_error_code, 158);
}

TEST_F(LayerSets, Descriptions) {
    EXPECT_EQ(describe(from_text("7"), true).str(), "Layer 7");
    EXPECT_EQ(describe(from_text("1,2,3,9"), false).str(), "layers 1-3, 9");
    EXPECT_EQ(describe(from_text("1, x"), true).str(), "No layers");
    EXPECT_EQ(describe(from_text("All"), true).str(), "Layers All");
    LAYER_CHOOSER_BASE boards = from_text("2", -1);
    boards.set(0, false);
    EXPECT_EQ(describe_board_layers(boards, true).str(), "Board layer 2");
}

TEST_F(LayerSets, BuildersByTypeNumberAndBoardLayer) {
    desc(3).type = k_lt_dri;
    desc(6).type = k_lt_pth;
    LAYER_CHOOSER_BASE set;
    init_from_types(set, k_lt_dri, k_lt_pth, -1);
    EXPECT_EQ(set.to_vector(), (std::vector<int>{3, 6}));
    init_from_numbers(set, {4, 200});
    EXPECT_EQ(set.to_vector(), (std::vector<int>{4, 200}));
    desc(10).bnum = 2;
    desc(11).bnum = 2;
    LAYER_CHOOSER_BASE boards;
    init_board_layers_of(boards, LAYER_CHOOSER_BASE::range_of(10, 11));
    EXPECT_EQ(boards.base, -1);
    EXPECT_EQ(boards.to_vector(), (std::vector<int>{2}));
    init_from_board_layer_set(set, boards);
    EXPECT_EQ(set.to_vector(), (std::vector<int>{2, 10, 11}));
    EXPECT_EQ(layer_of_board_layer(2), 2);
    EXPECT_EQ(count_layers_where(is_drill_layer), 2);
    EXPECT_EQ(mark_picked(set), 3);
    EXPECT_TRUE(is_layer_picked(10));
}

TEST_F(LayerSets, FreeAndNamedLayers) {
    EXPECT_EQ(first_free_layer(300), 255);
    pad(0, 1, 0, 10, 0, 0);
    pad(1, 2, 0, 10, 0, 0);
    EXPECT_EQ(first_free_layer(1), 3);
    desc(255).assign_name("TOP");
    const int l = find_or_add_named_layer("TOP", 1);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(desc(3).name.str(), "TOP");
    EXPECT_EQ(desc(3).type, k_lt_oth);
    desc(3).state = 0;
    EXPECT_EQ(find_or_add_named_layer("TOP", 1), 3);
    EXPECT_TRUE(desc(3).is_visible());
}

// Regression: with every layer in use first_free_layer answered 255, and the named layer took over
// layer 255 and its data.
TEST_F(LayerSets, FirstFreeLayerIsZeroWhenLayer255HoldsData) {
    pad(0, 255, 0, 10, 0, 0);
    EXPECT_EQ(first_free_layer(300), 0);
    EXPECT_EQ(first_free_layer(255), 0);
    EXPECT_EQ(first_free_layer(254), 254);
    for (int l = 1; l <= 254; ++l)
        pad(0, l, 0, 10, 0, 0);
    EXPECT_EQ(first_free_layer(1), 0);
    EXPECT_EQ(find_or_add_named_layer("DRILL", 1), 0);
    for (int l = 1; l <= 255; ++l)
        EXPECT_NE(desc(l).name.str(), "DRILL") << l;
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("No free layer for \"DRILL\""), std::string::npos);
}

TEST_F(LayerSets, OperationRangeAndIteration) {
    pad(0, 9, 0, 10, 0, 0);
    for (int l = 1; l <= 9; ++l)
        desc(l).state = (l == 2 || l == 6) ? LAYER_VISIBLE : 0;
    EXPECT_EQ(init_operation_layer_range(), 6);
    EXPECT_EQ(g_op_layer_range.first, 2);
    EXPECT_EQ(g_op_layer_range.last, 6);

    LAYER_ITER it;
    it.init(4);
    std::vector<int> seen;
    while (it.next_active())
        seen.push_back(it.current);
    EXPECT_EQ(seen, (std::vector<int>{2, 6}));

    ALL_LAYERS_MODE = false;
    g_db_services.current_layer = [] { return 6; };
    EXPECT_EQ(init_operation_layer_range(), 6);
    EXPECT_EQ(g_op_layer_range.first, 6);
    it.init(0);
    EXPECT_EQ(it.next_operation_layer(true), 6);
    EXPECT_EQ(it.next_operation_layer(true), 0);
    EXPECT_TRUE(is_current_active_layer(6));
    EXPECT_FALSE(is_operation_layer(2));
}

TEST_F(LayerSets, ViaLayersByBoardLayer) {
    desc(4).type = k_lt_bli;
    desc(4).assign_name("L1L3 blind");
    desc(5).type = k_lt_bur;
    desc(5).assign_name("buried");
    desc(5).bnum = 3;
    desc(6).type = k_lt_cpu;
    desc(6).bnum = 1;
    for (int l : {4, 5})
        pad(0, l, 0, 10, 0, 0);
    EXPECT_EQ(via_layers_at_board_layer(9, 2).to_vector(), (std::vector<int>{4, 5, 9}));
    EXPECT_EQ(via_layers_at_board_layer(0, 4).to_vector(), (std::vector<int>{5}));
    EXPECT_EQ(via_layers_from_outer_copper(true), (std::vector<int>{4}));
    EXPECT_TRUE(via_layers_from_outer_copper(false).empty());
}

TEST_F(LayerSets, BitCount) {
    EXPECT_EQ(count_bits_in_byte(255), 8);
    EXPECT_EQ(count_bits_in_byte(0x41), 2);
}

} // namespace
