// Layer outline stacks: polarity runs of sublayers, step-and-repeat copies, and the merged area
// of paint, scratch, paint; the build clipped to the job frame, the build by per-kind outline
// actions (kind mask, a leading scratch sublayer skipped or deleted, a hidden layer) and the
// build walked by an inspector.

#include "database/LYDESC.h"
#include "database/db_services.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "polyops/layer_outline_stacks.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// The tests put their figures on layer 5 of table 0. Odd sublayers paint and even ones cut away
// what lies beneath, so the sublayer number passed to pad or trace sets the polarity.
class LayerOutlineStack : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        // Pads are placed by the slot returned here, not by the D-code numbers 10 and 11. A round
        // pad covers PI * 500 * 500 and a square one 3000 * 3000 = 9e6, the figures the expected
        // areas are built from.
        round_ = define_test_dcode(10, k_shape_circle, 1000, 0);
        square_ = define_test_dcode(11, k_shape_square, 3000, 0);
    }

    // Counts the groups over the stack's layers before they are united, so it has to run before
    // merge_polarity_stack empties the stack.
    int groups_in(const POLARITY_STACK& stack) const {
        int n = 0;
        for (const auto& layer : stack.layers)
            n += layer->count();
        return n;
    }

    EngineGuard engine;
    int round_ = 0, square_ = 0;
};

// Each number in sublayers gets one round pad; stack_numbers are the layer numbers expected in the
// stack, bottom first.
struct RunCase {
    std::string name;
    std::vector<int> sublayers;
    std::vector<uint32_t> stack_numbers;
};

class PolarityRuns : public LayerOutlineStack, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PolarityRuns, SublayersGiveTheStackLayers) {
    int x = 0;
    for (int s : GetParam().sublayers) {
        pad(0, 5, s, round_, x, 0);
        // The pads are 1000 across and 5000 apart, so they never touch and the layers of the stack
        // follow from polarity alone.
        x += 5000;
    }
    POLARITY_STACK stack;
    // An empty layer also has to succeed: the Empty case expects true, ok set and no stack layers.
    ASSERT_TRUE(layer_polarity_stack(stack, 5));
    EXPECT_TRUE(stack.ok);
    std::vector<uint32_t> numbers;
    for (const auto& layer : stack.layers)
        numbers.push_back(layer->layer);
    EXPECT_EQ(numbers, GetParam().stack_numbers);
}

// A run takes the number of its first sublayer: 1 and 3 with no scratch between them give the
// single layer 1. For 2 and 3 the scratch has nothing beneath it to cut, so the stack starts at 3.
INSTANTIATE_TEST_SUITE_P(Cases, PolarityRuns,
                         ::testing::Values(RunCase{"PaintScratchPaint", {1, 2, 3}, {1, 2, 3}},
                                           RunCase{"TwoPaintSublayersMakeOneLayer", {1, 3}, {1}},
                                           RunCase{"LeadingScratchIsSkipped", {2, 3}, {3}},
                                           RunCase{"Empty", {}, {}}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return info.param.name;
                         });

TEST_F(LayerOutlineStack, MergingPaintScratchPaint) {
    pad(0, 5, 1, square_, 0, 0);
    pad(0, 5, 2, round_, 0, 0);
    pad(0, 5, 3, round_, 5000, 0);
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 5));
    const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    EXPECT_EQ(merged.count(), 2);
    // The hole and the distant pad have equal areas and cancel to 9e6, which the square alone
    // would give too. The group count and the point checks are what show that the hole was cut and
    // the pad added.
    EXPECT_NEAR(merged.area(), 9e6 - PI * 500 * 500 + PI * 500 * 500, 1e3);
    EXPECT_FALSE(merged.contains_point(lPOINT{0, 0}));
    EXPECT_TRUE(merged.contains_point(lPOINT{1200, 1200}));
    EXPECT_TRUE(merged.contains_point(lPOINT{5000, 0}));
}

TEST_F(LayerOutlineStack, StepAndRepeatTwoByTwoGivesFourOutlines) {
    // The block stores one pad and repeats it 2 by 2 at a pitch of 10000. The copy at (10000,
    // 10000) exists only if both steps are applied.
    SR_BLOCK* block = sr_block(ELEMENT_TABLES[0].layers[5].get_sublayer(1), 2, 2, 10000, 10000);
    pad_in(block, round_, 0, 0);
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 5));
    EXPECT_EQ(groups_in(stack), 4);
    const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    EXPECT_NEAR(merged.area(), 4 * PI * 500 * 500, 1e3);
    EXPECT_TRUE(merged.contains_point(lPOINT{10000, 10000}));
}

TEST_F(LayerOutlineStack, TracesAndOverlappingPadsUnite) {
    pad(0, 5, 1, round_, 0, 0);
    trace(0, 5, 1, round_, END_PTS{{0, 0}, {10000, 0}});
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 5));
    const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    EXPECT_EQ(merged.count(), 1);
    // The trace is a 10000 by 1000 bar with two half-circle ends, which together make one circle.
    // The pad coincides with the end at (0, 0) and adds no area.
    EXPECT_NEAR(merged.area(), 10000.0 * 1000 + PI * 500 * 500, 2e3);
}

// The merged area of a stack (the stack is emptied).
double merged_area(POLARITY_STACK& stack) {
    // Anything a test wants to know about the stack itself, such as its box or its layers, has to
    // be read before this call.
    return merge_polarity_stack(stack).area();
}

TEST_F(LayerOutlineStack, ClipKeepsTheElementsTouchingTheJobFrame) {
    const StoredRect saved = g_app_settings.get(settings_field::job_frame);
    // The job frame is a global setting. A destructor puts it back even when a failed ASSERT
    // returns from the test early, so later tests see the old frame.
    struct RESTORE {
        StoredRect frame;
        ~RESTORE() { g_app_settings.set(settings_field::job_frame, frame); }
    } restore{saved};
    g_app_settings.set(settings_field::job_frame, StoredRect{-2000, -2000, 2000, 2000});
    pad(0, 5, 1, round_, 0, 0);    // inside
    // This pad spans x from 1900 to 2900, across the frame's edge at 2000.
    pad(0, 5, 1, round_, 2400, 0); // reaches over the frame's edge
    pad(0, 5, 1, round_, 9000, 0); // outside
    for (int s = 2; s <= 4; ++s)   // more than 3 sublayers: a large stack
        pad(0, 5, s, round_, 0, 20000);
    POLARITY_STACK clipped;
    ASSERT_TRUE(
        build_layer_polarity_stack(clipped, ELEMENT_TABLES[0].layers[5], false, true, true));
    EXPECT_TRUE(clipped.large);
    // The box is that of the whole layer, (-500, -500, 9500, 20500), cut to the frame. The kept
    // pads alone would reach up only to y = 500.
    EXPECT_EQ(clipped.box, lRECT(-500, -500, 2000, 2000));
    // All six pads are counted, including the four that lie outside the frame.
    EXPECT_EQ(clipped.total, 6);
    // Two full circles: a pad that reaches over the edge is kept whole, not trimmed at the frame.
    EXPECT_NEAR(merged_area(clipped), 2 * PI * 500 * 500, 2e3);

    POLARITY_STACK whole;
    ASSERT_TRUE(build_layer_polarity_stack(whole, ELEMENT_TABLES[0].layers[5], false, false, true));
    EXPECT_EQ(whole.box, lRECT(-500, -500, 9500, 20500));
    // The three pads of sublayer 1; the pad at (0, 20000) is painted by sublayer 3 and cut again
    // by sublayer 4.
    EXPECT_NEAR(merged_area(whole), 3 * PI * 500 * 500, 2e3);
}

// Mask bit 1 selects pads and bit 2 traces; 4, 8 and 16 together cover arcs, polygons and paths.
struct KindMaskCase {
    std::string name;
    uint32_t mask;
    double area; // of a round pad (1000 across) at (0, 0) and a trace from (5000, 0) to (15000, 0)
};

class OutlineActionMasks : public LayerOutlineStack,
                           public ::testing::WithParamInterface<KindMaskCase> {};

TEST_P(OutlineActionMasks, OnlyTheKindsOfTheMaskAddOutlines) {
    // The pad ends at x = 500 and the trace's round end starts at 4500, so the two never overlap
    // and their areas simply add up.
    pad(0, 5, 1, round_, 0, 0);
    trace(0, 5, 1, round_, END_PTS{{5000, 0}, {15000, 0}});
    POLARITY_STACK stack;
    ASSERT_TRUE(
        outline_layer_with_actions(stack, ELEMENT_TABLES[0].layers[5], GetParam().mask, false));
    // A mask that matches nothing on the layer is no failure: the stack stays ok and its area is
    // 0.
    EXPECT_TRUE(stack.ok);
    EXPECT_NEAR(merged_area(stack), GetParam().area, 2e3);
}

constexpr double k_pad_area = PI * 500 * 500;
constexpr double k_trace_area = 10000.0 * 1000 + PI * 500 * 500;

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineActionMasks,
    ::testing::Values(KindMaskCase{"PadsOnly", 1, k_pad_area},
                      KindMaskCase{"TracesOnly", 2, k_trace_area},
                      KindMaskCase{"PadsAndTraces", 3, k_pad_area + k_trace_area},
                      KindMaskCase{"ArcsPolygonsAndPaths", 4 | 8 | 16, 0.0}),
    [](const ::testing::TestParamInfo<KindMaskCase>& info) { return info.param.name; });

TEST_F(LayerOutlineStack, ActionsSkipOrDeleteALeadingScratchSublayer) {
    // Mode 0 only skips the leading scratch sublayer, while mode 2 also deletes it from the
    // database.
    for (const uint32_t mode : {0u, 2u}) {
        // Mode 2 changes the layer itself, so each pass rebuilds the database, the D-code table
        // and the slot from nothing.
        reset_database();
        clear_dcode_table();
        round_ = define_test_dcode(10, k_shape_circle, 1000, 0);
        pad(0, 5, 2, round_, 0, 0);
        pad(0, 5, 3, round_, 5000, 0);
        const uint32_t saved = poly_op_mode;
        poly_op_mode = mode;
        POLARITY_STACK stack;
        const bool ok = outline_layer_with_actions(stack, ELEMENT_TABLES[0].layers[5], 31, false);
        // The global mode is restored before the first ASSERT, since a failed one would leave the
        // test with the mode still changed.
        poly_op_mode = saved;
        ASSERT_TRUE(ok) << mode;
        // This must be an ASSERT, because front() on an empty list of layers is undefined.
        ASSERT_EQ(stack.layers.size(), 1u) << mode;
        EXPECT_EQ(stack.layers.front()->layer, 3u) << mode;
        // The emptied sublayer is gone.
        const std::vector<int> left = mode == 0 ? std::vector<int>{2, 3} : std::vector<int>{3};
        EXPECT_EQ(numbers(ELEMENT_TABLES[0].layers[5]), left) << mode;
        EXPECT_NEAR(merged_area(stack), PI * 500 * 500, 1e3) << mode;
    }
}

TEST_F(LayerOutlineStack, ActionsOnAHiddenLayerGiveTheEmptyStack) {
    pad(0, 5, 1, round_, 0, 0);
    POLARITY_STACK stack;
    // Starting from false shows that the call itself sets ok, even though it outlines nothing.
    stack.ok = false;
    bool ok = false;
    {
        // Layer 5 gets state 0 and the others stay visible. The block limits this to the call, and
        // the result is kept in a variable outside it for the checks.
        const LayerStatesScope states([](int l) { return l == 5 ? 0u : unsigned(LAYER_VISIBLE); });
        ok = outline_layer_with_actions(stack, ELEMENT_TABLES[0].layers[5], 31, false);
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stack.ok);
    EXPECT_TRUE(stack.empty());
}

TEST_F(LayerOutlineStack, TheInspectorChoosesGroupsAndStepAndRepeatCopies) {
    pad(0, 5, 1, round_, -5000, 0);
    pad(0, 5, 1, square_, 50000, 0);
    SR_BLOCK* block = sr_block(ELEMENT_TABLES[0].layers[5].get_sublayer(1), 2, 2, 10000, 10000);
    pad_in(block, round_, 0, 0);
    struct CASE {
        const char* name;
        // The answer given for the step-and-repeat block: EXPAND yields its 2 by 2 copies, ENTER
        // its single stored pad, SKIP nothing.
        REGION_CHAIN::InspectResp for_block;
        double area;
    };
    // The square pads are always refused; the block is expanded, entered once, or skipped.
    const CASE cases[] = {
        {"expanded", REGION_CHAIN::EXPAND, 4 * k_pad_area},
        {"entered once", REGION_CHAIN::ENTER, 1 * k_pad_area},
        {"skipped", REGION_CHAIN::SKIP, 0},
    };
    for (const CASE& c : cases) {
        POLARITY_STACK stack;
        ASSERT_TRUE(build_layer_polarity_stack_inspected(stack, ELEMENT_TABLES[0].layers[5],
                                                         [&](const REGION* r) {
                                                             if (r->kind == KIND_SR)
                                                                 return c.for_block;
                                                             // A square let through by mistake would add 9e6, far
                                                             // beyond the tolerance of 4e3.
                                                             return r->slot == square_
                                                                        ? REGION_CHAIN::SKIP
                                                                        : REGION_CHAIN::ENTER;
                                                         }))
            << c.name;
        EXPECT_FALSE(stack.large);
        // The round pad at (-5000, 0) is entered in each case and adds one pad area to the block's
        // share, so the expanded case comes to five pads, about 3.93e6.
        EXPECT_NEAR(merged_area(stack), k_pad_area + c.area, 4e3) << c.name;
    }
}

} // namespace
