/*
 * Checks SR blocks, whose contents repeat nx by ny times at steps of dx and dy: their texts, their
 * extent, their ids and their explosion into separate copies. A D code's flash count includes the
 * repeats of every enclosing block, so it should stay the same when all copies are written out and
 * drop when only the first is kept.
 */
#include "database/element_counts.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

namespace {

class SrBlocks : public UndoTestEnv {};

TEST_F(SrBlocks, ParamsTextsRoundTrip) {
    UnitsScope units(1000, k_unit_mm);
    // Tabs separate nx, ny and a last field with both steps and their unit. 1.5 mm becomes
    // 1500000, that is, 1000000 units per mm.
    const SR_PARAMS p = sr_params_from_text("3\t2\t1.5 2 mm");
    EXPECT_EQ(p.nx, 3);
    EXPECT_EQ(p.ny, 2);
    EXPECT_EQ(p.dx, 1500000);
    EXPECT_EQ(p.dy, 2000000);
    // A missing field or a null text is reported as nx == -1, so callers must check nx before
    // using the rest.
    EXPECT_EQ(sr_params_from_text("3\t2").nx, -1);
    EXPECT_EQ(sr_params_from_text(nullptr).nx, -1);
    const SR_PARAMS back = sr_params_from_text(sr_params_to_text(p));
    EXPECT_EQ(back.nx, 3);
    EXPECT_EQ(back.dx, p.dx);
    EXPECT_EQ(back.dy, p.dy);
    EXPECT_EQ(sr_params_display_text(p).str(), "3 X 2, 1.5, 2");
    SR_BLOCK block;
    block.nx = 3;
    block.ny = 2;
    block.dx = 1500000;
    block.dy = 2000000;
    block.block_id = 9;
    EXPECT_EQ(sr_block_display_text(block).str(), "3 X 2, 1.5, 2 ID=9");
}

TEST_F(SrBlocks, BoxOfAllCopies) {
    lRECT box(0, 0, 10, 10);
    // Three copies at a step of -10 extend the box to 0 - 20 = -20 on the left only; two copies at
    // a step of 5 extend the top to 10 + 5 = 15.
    grow_rect_by_sr(SR_PARAMS{3, 2, -10, 5, 0}, box);
    EXPECT_EQ(box.xmin, -20);
    EXPECT_EQ(box.xmax, 10);
    EXPECT_EQ(box.ymin, 0);
    EXPECT_EQ(box.ymax, 15);
}

TEST_F(SrBlocks, BlockIdsWrapToOne) {
    // The largest 32-bit int: adding one would overflow, so the ids start again at 1. A negative
    // counter also leads to 1.
    g_block_id_counter = 2147483647;
    EXPECT_EQ(next_block_id(), 1);
    EXPECT_EQ(next_block_id(), 2);
    g_block_id_counter = -5;
    EXPECT_EQ(next_block_id(), 1);
}

TEST_F(SrBlocks, ExplodingGivesEveryCopyInPlaceOfTheBlock) {
    SUBLAYER* s = layer(0, 1).get_sublayer(1);
    SR_BLOCK* sr = create_sr_block(s, SR_PARAMS{2, 2, 100, 1000, 5});
    ASSERT_EQ(s->first->sr_block(), sr);
    pad_in(sr, slot(10), 1, 1);
    // One stored pad counts 2 x 2 = 4 times.
    EXPECT_EQ(find_dcode(10)->flashes, 4u);
    undo_step(true);
    EXPECT_TRUE(explode_sr_blocks_in_layer_data(layer(0, 1), 5, false, false));
    undo_step(false);
    // The copies lie at x = 1 and 101 and at y = 1 and 1001.
    EXPECT_EQ(job_signature(), (std::vector<std::string>{"L1.1 pad 1,1 net -64 D10 d1000",
                                                         "L1.1 pad 1,1001 net -64 D10 d1000",
                                                         "L1.1 pad 101,1 net -64 D10 d1000",
                                                         "L1.1 pad 101,1001 net -64 D10 d1000"}));
    EXPECT_EQ(find_dcode(10)->flashes, 4u);
    // Id 0 matches any block, so false here means that none is left.
    EXPECT_FALSE(explode_sr_blocks_in_layer_data(layer(0, 1), 0, false, false));
    undo_last_step();
    const auto sig = job_signature();
    ASSERT_EQ(sig.size(), 1u);
    EXPECT_EQ(sig[0], "L1.1 sr 2x2 100,1000 id 5 [pad 1,1 net -64 D10 d1000]");
    EXPECT_EQ(find_dcode(10)->flashes, 4u);
}

TEST_F(SrBlocks, FirstCopyOnlyKeepsOneCopyAndItsCounts) {
    SR_BLOCK* sr = create_sr_block(layer(0, 2).get_sublayer(1), SR_PARAMS{4, 1, 10, 0, 3});
    pad_in(sr, slot(11), 0, 0);
    SR_BLOCK* nested = create_sr_block(sr, SR_PARAMS{2, 1, 1, 0, 8});
    pad_in(nested, slot(12), 5, 5);
    EXPECT_EQ(find_dcode(11)->flashes, 4u);
    // The repeats multiply through the nesting: 4 outer copies of 2 inner ones make 8. Keeping the
    // first outer copy leaves 2.
    EXPECT_EQ(find_dcode(12)->flashes, 8u);
    EXPECT_TRUE(explode_sr_blocks(3, true, true));
    EXPECT_EQ(find_dcode(11)->flashes, 1u);
    EXPECT_EQ(find_dcode(12)->flashes, 2u);
    EXPECT_EQ(job_signature(),
              (std::vector<std::string>{"L2.1 pad 0,0 net -64 D11 d1100",
                                        "L2.1 sr 2x1 1,0 id 8 [pad 5,5 net -64 D12 d1200]"}));
    // All copies: nested blocks of the copies get fresh ids.
    g_block_id_counter = 20;
    EXPECT_TRUE(explode_sr_blocks(0, false, true));
    // The block with id 8 becomes two pads, which together with the pad at (0,0) makes 3.
    EXPECT_EQ(count_elements_limited(1, LAYER_CHOOSER_BASE::all_layers(), -1), 3);
    EXPECT_FALSE(explode_sr_blocks(0, false, true));
}

TEST_F(SrBlocks, NestedBlockIdsRenewedOnFullExplosion) {
    SR_BLOCK* sr = create_sr_block(layer(0, 2).get_sublayer(1), SR_PARAMS{2, 1, 10, 0, 3});
    SR_BLOCK* nested = create_sr_block(sr, SR_PARAMS{2, 1, 1, 0, 8});
    pad_in(nested, slot(12), 5, 5);
    g_block_id_counter = 20;
    EXPECT_TRUE(explode_sr_blocks(3, false, true));
    std::vector<int> ids;
    // Each copy of the nested block takes the next id after 20, so the two can be told apart. They
    // are sorted because their order in the list doesn't matter here.
    for (REGION* r = layer(0, 2).head->first; r; r = r->next)
        ids.push_back(r->sr_block()->block_id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{21, 22}));
    EXPECT_EQ(find_dcode(12)->flashes, 4u);
}

} // namespace
