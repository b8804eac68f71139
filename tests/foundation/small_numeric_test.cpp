/*
 * Checks integer and real roots of a difference of squares, the real solutions of a quadratic
 * equation, and the limits of valid coordinates. The tables concentrate on signs, degenerate
 * equations and values near the end of the integer range.
 */
#include "foundation/small_numeric.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallNumeric, SqrtDiffSquares) {
    struct Case {
        int32_t a, b, expected;
    };
    // A result of -1 means no root. The pair -5, 3 gives it although 25 - 9 = 16, so the sign of
    // the first value counts. In the last case the squares differ by 4294967293, beyond a signed
    // 32-bit integer, and the root rounds to 65536.
    const Case cases[] = {{5, 3, 4},
                          {3, 5, -1},
                          {5, 5, 0},
                          {5, -5, 0},
                          {7, 0, 7},
                          {5, -3, 4},
                          {-5, 3, -1},
                          {2, 1, 2}, // sqrt(3) = 1.73
                          {2147483647, 2147483646, 65536}};
    for (const Case& c : cases)
        EXPECT_EQ(sqrt_diff_squares(c.a, c.b), c.expected) << c.a << "," << c.b;
    EXPECT_EQ(sqrt_diff_squares_real(5, 3), 4.0);
    EXPECT_EQ(sqrt_diff_squares_real(3, 5), -1.0);
    EXPECT_EQ(sqrt_diff_squares_real(2.5, 0), 2.5);
    EXPECT_EQ(sqrt_diff_squares_real(-2, 2), 0.0);
}

TEST(SmallNumeric, QuadraticRoots) {
    struct Case {
        double a, b, c;
        bool ok;
        double r1, r2;
    };
    // The larger root comes first. With a = 0 the equation is linear and its one solution fills
    // both roots: 2x - 4 = 0 gives 2 and 2.
    const Case cases[] = {
        {1, -3, 2, true, 2, 1},  {0, 2, -4, true, 2, 2}, {1, 0, 1, false, 0, 0},
        {1, 0, -4, true, 2, -2}, {0, 0, 1, false, 0, 0}, {1, 3, 2, true, -1, -2},
        {1, 1, -2, true, 1, -2}, {1, -2, 1, true, 1, 1},
    };
    for (const Case& c : cases) {
        QUADRATIC_ROOTS q;
        ASSERT_EQ(q.solve(c.a, c.b, c.c), c.ok) << c.a << "," << c.b << "," << c.c;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(q.r1, c.r1);
            EXPECT_DOUBLE_EQ(q.r2, c.r2);
        }
    }
}

TEST(SmallNumeric, ValidCoordinates) {
    EXPECT_TRUE(is_valid_coordinate(1000000000));
    EXPECT_TRUE(is_valid_coordinate(-1000000000));
    EXPECT_FALSE(is_valid_coordinate(1000000001));
    // One bad coordinate is enough to make the point invalid.
    EXPECT_FALSE(is_valid_point(0, 0x7FFFFFFF));
}

} // namespace
