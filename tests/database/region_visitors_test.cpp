/*
 * Checks the walks over a list of regions: which nested blocks they enter, how the callback's
 * answer steers them, and what they leave behind. Step-and-repeat blocks and text blocks hold
 * lists of their own, and the walks treat the two differently. New regions go to the front of a
 * list, so the expected orders run from the newest to the oldest. The depth stack and the current
 * offset are global and must be back at their former values after a walk.
 */
#include "database/region_visitors.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class RegionVisitors : public DatabaseTestEnv {};

TEST_F(RegionVisitors, CallableWalkEntersStepAndRepeatButHandsOverTextBlocks) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 2, 2, 1, 1);
    trace(0, 1, 0, 10, END_PTS(0, 0, 1, 1));
    LIST_HOLDER* saved = g_insert_list_override;
    // Sends the next region into the block instead of the sublayer; it must be restored before the
    // pad below is added.
    g_insert_list_override = sr;
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, 11);
    add_trace_item(END_PTS(0, 0, 2, 2));
    g_insert_list_override = saved;
    text_block(s);
    pad(0, 1, 0, 12, 0, 0);
    std::vector<std::pair<int, int>> seen; // kind, stack depth
    list_for_each_region(s, [&](REGION* r) { seen.emplace_back(r->kind, SR_STACK_ARRAY.size()); });
    // The block itself is not handed over, only its trace, at depth 1.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {KIND_PAD, 0}, {KIND_TEXT, 0}, {KIND_TRACE, 0}, {KIND_TRACE, 1}}));
    EXPECT_TRUE(SR_STACK_ARRAY.empty());
}

TEST_F(RegionVisitors, InspectExpandVisitsCopiesAndRestoresOffset) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 2, 2, 10, 20);
    pad_in(sr, 10, 0, 0);
    // A start other than zero shows that copies add to the offset: with steps of 10 and 20 the
    // farthest copy is at (11, 21). It comes first, and (1, 1) last.
    CURRENT_SR_OFFSET = SR_OFFSET{1, 1};
    std::vector<std::pair<int, int>> offsets;
    inspect_regions(s, [&](const REGION* r) {
        if (r->kind == KIND_SR)
            return REGION_CHAIN::EXPAND;
        offsets.emplace_back(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
        return REGION_CHAIN::SKIP;
    });
    EXPECT_EQ(offsets, (std::vector<std::pair<int, int>>{{11, 21}, {11, 1}, {1, 21}, {1, 1}}));
    EXPECT_EQ(CURRENT_SR_OFFSET.x, 1);
}

TEST_F(RegionVisitors, StopAnswerEndsOnlyTheNestedList) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    pad(0, 1, 0, 9, 0, 0); // after the block in list order
    TEXT_BLOCK* t = text_block(s);
    pad_in(t, 10, 0, 0);
    pad_in(t, 11, 0, 0);
    std::vector<int> slots;
    inspect_regions(s, [&](const REGION* r) {
        slots.push_back(r->slot);
        return r->slot == 10 ? REGION_CHAIN::STOP_LIST : REGION_CHAIN::ENTER;
    });
    // The text block (slot 12), its first nested group (11), then 10 stops the nested list;
    // the walk goes on after the block.
    EXPECT_EQ(slots, (std::vector<int>{12, 11, 10, 9}));
}

TEST_F(RegionVisitors, StepAndRepeatAndComponentPredicates) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 2, 1, 1, 0);
    pad_in(sr, 10, 0, 0);
    EXPECT_TRUE(list_has_sr_block(s, true));
    // With false, a block directly in the list does not count; one inside another block does.
    EXPECT_FALSE(list_has_sr_block(s, false));
    sr_block(sr, 2, 1, 1, 0);
    EXPECT_TRUE(list_has_sr_block(s, false));
    EXPECT_FALSE(list_has_component(s));
    auto* comp = new REGION(KIND_COMPONENT, 0);
    // Linked in by hand at the front of the block's list, so holder and next must be set as well.
    comp->holder = sr;
    comp->next = sr->first;
    sr->first = comp;
    EXPECT_TRUE(list_has_component(s));
    // Not inside text blocks.
    SUBLAYER* s2 = layer(0, 2).get_sublayer(0);
    TEXT_BLOCK* t = text_block(s2);
    auto* comp2 = new REGION(KIND_COMPONENT, 0);
    comp2->holder = t;
    t->first = comp2;
    EXPECT_FALSE(list_has_component(s2));
}

TEST_F(RegionVisitors, RoutineMayFreeTheGroupItIsGiven) {
    pad(0, 3, 0, 10, 0, 0);
    pad(0, 3, 0, 11, 0, 0);
    pad(1, 3, 0, 12, 0, 0);
    struct DELETE_ALL : CALLBACK_ROUTINE<REGION> {
        int n = 0;
        void operator()(REGION* r) override {
            ++n;
            // Frees the region during the call, so the walk must not read its next link
            // afterwards.
            delete_region_whole(r);
        }
    } routine;
    table_for_each_region_routine(ELEMENT_TABLES[0], routine);
    // The count includes the pad added with table 1, although the call passes table 0.
    EXPECT_EQ(routine.n, 3);
    EXPECT_FALSE(layer_has_data(3));
}

} // namespace
