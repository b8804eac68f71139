// Layer outline stacks: polarity runs of sublayers, step-and-repeat copies, and the merged area
// of paint, scratch, paint.

#include "polyops/layer_outline_stacks.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

class LayerOutlineStack : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        round_ = define_test_dcode(10, k_shape_circle, 1000, 0);
        square_ = define_test_dcode(11, k_shape_square, 3000, 0);
    }

    int groups_in(const POLARITY_STACK& stack) const {
        int n = 0;
        for (const auto& layer : stack.layers)
            n += layer->count();
        return n;
    }

    EngineGuard engine;
    int round_ = 0, square_ = 0;
};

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
        x += 5000;
    }
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 5));
    EXPECT_TRUE(stack.ok);
    std::vector<uint32_t> numbers;
    for (const auto& layer : stack.layers)
        numbers.push_back(layer->layer);
    EXPECT_EQ(numbers, GetParam().stack_numbers);
}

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
    EXPECT_NEAR(merged.area(), 9e6 - PI * 500 * 500 + PI * 500 * 500, 1e3);
    EXPECT_FALSE(merged.contains_point(lPOINT{0, 0}));
    EXPECT_TRUE(merged.contains_point(lPOINT{1200, 1200}));
    EXPECT_TRUE(merged.contains_point(lPOINT{5000, 0}));
}

TEST_F(LayerOutlineStack, StepAndRepeatTwoByTwoGivesFourOutlines) {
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
    EXPECT_NEAR(merged.area(), 10000.0 * 1000 + PI * 500 * 500, 2e3);
}

} // namespace
