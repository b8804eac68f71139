// A layer of more than three sublayers makes a large stack, whose groups sink into lower layers
// of their polarity when the layers between do not touch them. A group touching the top layer of
// the other polarity stays in a new layer above it (this crashed before).

#include "polyops/layer_outline_stacks.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace {

constexpr double PI = 3.14159265358979323846;

class LargePolarityStack : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        round_ = define_test_dcode(10, k_shape_circle, 1000, 0);
        square_ = define_test_dcode(11, k_shape_square, 3000, 0);
    }
    EngineGuard engine;
    int round_ = 0, square_ = 0;
};

TEST_F(LargePolarityStack, RunsTouchingTheTopLayerStayAboveIt) {
    pad(0, 5, 1, square_, 0, 0);       // paint
    pad(0, 5, 2, round_, 0, 0);        // a hole in the middle
    pad(0, 5, 3, round_, 0, 0);        // filled again
    pad(0, 5, 4, round_, 1500, 1500);  // a quarter cut off the corner
    pad(0, 5, 5, round_, 1500, 1500);  // painted over, wider than the square
    pad(0, 5, 5, round_, 5000, 0);     // apart: sinks to the bottom layer
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 5));
    EXPECT_TRUE(stack.large);
    const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    const double circle = PI * 500 * 500;
    EXPECT_NEAR(merged.area(), 9e6 + 0.75 * circle + circle, 2e3);
    for (const lPOINT p : {lPOINT{0, 0}, lPOINT{1500, 1500}, lPOINT{1800, 1800}, lPOINT{5000, 0}})
        EXPECT_TRUE(merged.contains_point(p)) << p.x << ", " << p.y;
    EXPECT_FALSE(merged.contains_point(lPOINT{3000, 0}));
}

} // namespace
