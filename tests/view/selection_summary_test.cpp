// The selection summary: per-kind counts and lengths of the selected elements of the Visible
// layers, and the common value left in the current element value, whose D code, layer and net
// are blanked (10000, 0, -128) as soon as two elements differ in them. Unselected elements,
// hidden layers and the copies of step-and-repeat blocks do not add to the counts.
#include "view/selection_summary.h"

#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/sr_blocks.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One selected element of the second pad: its D code (10 or 11), layer and net number; the
// first is a D10 pad on layer 1 with net 5.
struct COMMON_CASE {
    const char* name;
    int dcode, layer, net;
    int32_t slot_expected; // -1: the first pad's slot
    int32_t layer_expected;
    int32_t net_expected; // a net number, or -2 for the "several nets" word
};

class SelectionSummaryTest : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        d10_ = define_test_dcode(10, k_shape_circle, 300, 0);
        d11_ = define_test_dcode(11, k_shape_circle, 200, 0);
        for (int l : {1, 2, 3})
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
    }
    void TearDown() override {
        g_element_value.reset();
        TraceRepairEnv::TearDown();
    }
    int d10_ = 0, d11_ = 0;
};

class SelectionSummaryCommon : public SelectionSummaryTest,
                               public ::testing::WithParamInterface<COMMON_CASE> {};

TEST_P(SelectionSummaryCommon, BlanksWhatTheElementsDoNotShare) {
    const COMMON_CASE& c = GetParam();
    set_net_word(pad(1, 1, d10_, {1000, 1000}), 5 << 6);
    const int slot = c.dcode == 10 ? d10_ : d11_;
    // Flag bits of the net word (16: short circuit) do not make another net.
    set_net_word(pad(1, c.layer, slot, {2000, 1000}), c.net << 6 | 16);
    const SELECTION_SUMMARY s = summarize_selection();
    EXPECT_EQ(s.total(), 2);
    EXPECT_EQ(s.counts.n[KIND_PAD], 2);
    EXPECT_EQ(g_element_value.kind, KIND_PAD);
    EXPECT_EQ(g_element_value.slot, c.slot_expected < 0 ? d10_ : c.slot_expected);
    EXPECT_EQ(g_element_value.layer, c.layer_expected);
    if (c.net_expected < 0)
        EXPECT_EQ(g_element_value.attribute, k_summary_several_nets);
    else
        EXPECT_EQ(g_element_value.attribute >> 6, c.net_expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionSummaryCommon,
                         ::testing::Values(COMMON_CASE{"AllShared", 10, 1, 5, -1, 1, 5},
                                           COMMON_CASE{"OtherDCode", 11, 1, 5, NO_SLOT, 1, 5},
                                           COMMON_CASE{"OtherLayer", 10, 2, 5, -1, 0, 5},
                                           COMMON_CASE{"OtherNet", 10, 1, 6, -1, 1, -2},
                                           COMMON_CASE{"AllDiffer", 11, 3, 7, NO_SLOT, 0, -2}),
                         [](const ::testing::TestParamInfo<COMMON_CASE>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SelectionSummaryTest, CountsKindsAndLengthsOfTheSelectionOnly) {
    pad(1, 1, d10_, {0, 0});
    trace(1, 1, d10_, END_PTS(lPOINT(0, 0), lPOINT(300, 400))); // 500 long
    trace(1, 2, d11_, END_PTS(lPOINT(0, 0), lPOINT(0, -1200))); // 1200 long
    arc(1, 2, d11_, make_arc(lPOINT(0, 0), 1000, lPOINT(0, 1000), lPOINT(1000, 0)));
    pad(0, 1, d10_, {5000, 0});                                // not selected
    trace(0, 1, d10_, END_PTS(lPOINT(0, 0), lPOINT(9000, 0))); // not selected
    LAYER_DESCRIPTORS[4].state &= ~LAYER_VISIBLE;
    pad(1, 4, d10_, {7000, 0}); // a hidden layer
    const SELECTION_SUMMARY s = summarize_selection();
    EXPECT_EQ(s.counts.n[KIND_PAD], 1);
    EXPECT_EQ(s.counts.n[KIND_TRACE], 2);
    EXPECT_EQ(s.counts.n[KIND_ARC], 1);
    EXPECT_EQ(s.total(), 4);
    // The quarter circle of radius 1000 is 1571 long (rounded).
    EXPECT_DOUBLE_EQ(s.trace_length, 500.0 + 1200.0 + 1571.0);
    EXPECT_DOUBLE_EQ(s.path_length, 0.0);
    ASSERT_FALSE(s.first.empty());
    // The walk takes the highest layer first.
    EXPECT_EQ(region_layer(s.first.region), 2);
}

TEST_F(SelectionSummaryTest, AnItemInsideStepAndRepeatCopiesCountsOnce) {
    SR_BLOCK* outer = create_sr_block(ELEMENT_TABLES[1].layers[1].get_sublayer(1),
                                      SR_PARAMS{3, 2, 1000, 1000, 4});
    SR_BLOCK* inner = create_sr_block(outer, SR_PARAMS{2, 1, 100, 0, 5});
    ASSERT_NE(inner, nullptr);
    LIST_HOLDER* saved = g_insert_list_override;
    g_insert_list_override = inner;
    REGION* group = EL_PLACE{1, 1, 1}.add_region(KIND_PAD, d10_);
    const bool added = add_pad_item(lPOINT(10, 10));
    g_insert_list_override = saved;
    ASSERT_TRUE(added);
    const SELECTION_SUMMARY s = summarize_selection();
    EXPECT_EQ(s.total(), 1);
    EXPECT_EQ(s.first.region, group);
    EXPECT_EQ(g_element_value.point, lPOINT(10, 10));
}

TEST_F(SelectionSummaryTest, NothingSelectedLeavesNoCommonValue) {
    pad(0, 1, d10_, {0, 0});
    g_element_value.kind = KIND_PAD;
    const SELECTION_SUMMARY s = summarize_selection();
    EXPECT_EQ(s.total(), 0);
    EXPECT_TRUE(s.first.empty());
    EXPECT_EQ(g_element_value.kind, KIND_NONE);
}

} // namespace
