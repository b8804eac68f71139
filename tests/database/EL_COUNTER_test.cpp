#include "database/EL_COUNTER.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Copy weights of step-and-repeat blocks from job files can reach the counter range: every
// counter saturates instead of overflowing, and ordinary counts stay exact.
TEST(ElCounter, CountsSaturateAtTheCounterRange) {
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    struct {
        int32_t start, weight, n, expected;
    } const cases[] = {
        {10, 3, 4, 22}, {10, 3, -4, -2},  {89601, hi, 1, hi},
        {0, hi, 2, hi}, {-5, hi, -2, lo}, {hi, 1, -1, hi - 1},
    };
    for (const auto& c : cases) {
        int32_t main = c.start, layer = c.start;
        EL_COUNTER counter;
        counter.main = &main;
        counter.layer = &layer;
        counter.total = c.start;
        counter.weight = c.weight;
        counter.add(c.n);
        EXPECT_EQ(main, c.expected) << c.start << " " << c.weight << " " << c.n;
        EXPECT_EQ(layer, c.expected) << c.start << " " << c.weight << " " << c.n;
        EXPECT_EQ(counter.total, c.expected) << c.start << " " << c.weight << " " << c.n;
    }
}

} // namespace
