// The kind-dispatched element walk: window culling of groups and elements (touching counts),
// step-and-repeat copies visited last first with their offsets added, blocks only when
// descending, null callbacks loading nothing, and an abort ending the whole walk.
#include "database/LAYER_DATA.h"
#include "view/RenderState.h"
#include "view/kind_walk.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<lPOINT> g_seen;
int g_calls = 0;
int g_abort_at = -1;

void record_pad() {
    g_seen.push_back(g_element_value.point);
    if (++g_calls == g_abort_at)
        abort_walk();
}
void record_trace() {
    g_seen.push_back(g_element_value.seg.p1);
    ++g_calls;
}

class KindWalkTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        saved_box_ = g_view_box;
        g_view_box = lRECT(0, 0, 100, 100);
        g_seen.clear();
        g_calls = 0;
        g_abort_at = -1;
        callbacks_.by_kind[KIND_PAD] = record_pad;
        callbacks_.by_kind[KIND_TRACE] = record_trace;
    }
    void TearDown() override {
        g_view_box = saved_box_;
        SelectionApertureEnv::TearDown();
    }
    bool walk(uint8_t flags) {
        return walk_layer_kinds(ELEMENT_TABLES[0].layers[1], callbacks_, flags);
    }
    WALK_CALLBACKS callbacks_;
    lRECT saved_box_;
};

TEST_F(KindWalkTest, GroupsTouchingTheWindowAreWalkedAndOthersNot) {
    pad(0, 1, 1, NO_SLOT, 100, 50); // on the edge
    trace(0, 1, 1, NO_SLOT, END_PTS{{101, 0}, {200, 0}});
    EXPECT_TRUE(walk(7));
    EXPECT_EQ(g_seen, (std::vector<lPOINT>{{100, 50}}));
}

TEST_F(KindWalkTest, ElementsOfAPartlyInsideGroupAreTestedOneByOne) {
    pad(0, 1, 1, NO_SLOT, 50, 50);
    pad(0, 1, 1, NO_SLOT, 500, 50); // same group, outside the window
    EXPECT_TRUE(walk(7));
    EXPECT_EQ(g_seen, (std::vector<lPOINT>{{50, 50}}));
}

TEST_F(KindWalkTest, StepAndRepeatCopiesLastFirstWithTheirOffsets) {
    SR_BLOCK* b = sr_block(layer(0, 1).get_sublayer(1), 3, 2, 10, 20, 1);
    pad_in(b, NO_SLOT, 1, 1);
    EXPECT_TRUE(walk(7));
    EXPECT_EQ(g_seen, (std::vector<lPOINT>{{21, 21}, {21, 1}, {11, 21}, {11, 1}, {1, 21}, {1, 1}}));
    g_seen.clear();
    EXPECT_TRUE(walk(6)); // no descent: the block is not visited
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(KindWalkTest, NullCallbackSkipsTheKind) {
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {10, 0}});
    callbacks_.by_kind[KIND_TRACE] = nullptr;
    EXPECT_TRUE(walk(7));
    EXPECT_EQ(g_calls, 0);
}

TEST_F(KindWalkTest, AbortInTheSecondOfFiveGroupsEndsTheWalk) {
    for (int i = 0; i < 5; ++i)
        pad(0, 1, 1, dcode(10 + i, k_shape_circle, 1, 1), i * 10, 10);
    g_abort_at = 2;
    EXPECT_FALSE(walk(7));
    EXPECT_EQ(g_calls, 2);
}

TEST_F(KindWalkTest, ScratchSublayersOnlyWithTheirFlag) {
    pad(0, 1, 2, NO_SLOT, 5, 5);
    EXPECT_TRUE(walk(5));
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(walk(7));
    EXPECT_EQ(g_seen.size(), 1u);
}

// walk_tables goes from the highest layer down: selected only visits table 1 alone; scratch
// sublayers only when asked for.
TEST_F(KindWalkTest, WalkTablesGoesDownFromTheHighestLayer) {
    pad(0, 1, 1, NO_SLOT, 1, 1);
    pad(1, 3, 1, NO_SLOT, 3, 3);
    pad(1, 2, 2, NO_SLOT, 2, 2); // scratch sublayer
    pad(0, 4, 1, NO_SLOT, 4, 4);
    refresh_highest_layers(15);
    EXPECT_TRUE(walk_tables(false, callbacks_, false, true));
    EXPECT_EQ(g_seen, (std::vector<lPOINT>{{4, 4}, {3, 3}, {2, 2}, {1, 1}}));
    g_seen.clear();
    EXPECT_TRUE(walk_tables(false, callbacks_, false, false));
    EXPECT_EQ(g_seen, (std::vector<lPOINT>{{4, 4}, {3, 3}, {1, 1}}));
    g_seen.clear();
    EXPECT_TRUE(walk_tables(true, callbacks_, true, true));
    EXPECT_EQ(g_seen, (std::vector<lPOINT>{{3, 3}, {2, 2}}));
    g_seen.clear();
    g_abort_at = g_calls + 1;
    EXPECT_FALSE(walk_tables(false, callbacks_, false, true)) << "an abort ends the walk";
    EXPECT_EQ(g_seen.size(), 1u);
}

} // namespace
