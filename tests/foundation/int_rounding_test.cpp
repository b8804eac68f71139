#include "foundation/int_rounding.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(IntRounding, Divisions) {
    struct {
        int a, b, round, away;
    } cases[] = {{5, 2, 3, 3}, {-5, 2, -3, -3}, {4, 2, 2, 2},
                 {1, 3, 0, 1}, {-1, 3, 0, -1},  {0, 7, 0, 0},
                 {7, 7, 1, 1}, {-8, 3, -3, -3}, {2000000000, 3, 666666667, 666666667}};
    for (const auto& c : cases) {
        EXPECT_EQ(div_round(c.a, c.b), c.round) << c.a << "/" << c.b;
        EXPECT_EQ(div_away(c.a, c.b), c.away) << c.a << "/" << c.b;
    }
    // Beyond +/-2^30 the doubling used to overflow 32 bits.
    EXPECT_EQ(div_round(INT_MAX, 2), 1073741824);
    EXPECT_EQ(div_round(INT_MIN, 1), INT_MIN);
    EXPECT_EQ(div_away(INT_MIN, 1), INT_MIN);
    EXPECT_EQ(div_round(1, 0), 0);
}

TEST(IntRounding, Multiples) {
    struct {
        int v, step, result;
    } cases[] = {{7, 5, 5},     {8, 5, 10},  {-8, 5, -10}, {5, 10, 10},
                 {-5, 10, -10}, {-7, 5, -5}, {0, 5, 0},    {INT_MAX, 10, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(round_to_multiple(c.v, c.step), c.result) << c.v << " " << c.step;
    int v = 23;
    EXPECT_EQ(snap_to_multiple(&v, 10), 2);
    EXPECT_EQ(v, 20);
    v = -25;
    EXPECT_EQ(snap_to_multiple(&v, 10), -3);
    EXPECT_EQ(v, -30);
}

TEST(IntRounding, RealDecimalsAndPercent) {
    EXPECT_NEAR(round_real_decimals(2.345, 2), 2.35, 1e-12);
    EXPECT_NEAR(round_real_decimals(-2.345, 2), -2.35, 1e-12);
    EXPECT_NEAR(round_real_decimals(1.25, 1), 1.3, 1e-12);
    EXPECT_NEAR(round_real_decimals(-1.25, 1), -1.3, 1e-12);

    EXPECT_TRUE(within_percent(10, 100, 109));
    EXPECT_FALSE(within_percent(10, 100, 111));
    EXPECT_FALSE(within_percent(10, -100, 105));
    EXPECT_TRUE(within_percent(0, 3, 3));
    EXPECT_FALSE(within_percent(0, 3, 3.0001));
    EXPECT_TRUE(within_percent(5, 0, 0));
    EXPECT_TRUE(within_percent(10, -109, -100));
}

} // namespace
