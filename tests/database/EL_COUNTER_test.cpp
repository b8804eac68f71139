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

// Adding records saturates each kind on its own; a mask sums only its kinds (kind 5 the last).
TEST(ElCounter, RecordsAddSaturatingAndSumByKindMask) {
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    ELEMENT_COUNTS a{{hi - 1, 5, lo + 1, 0, 7, 1}};
    const ELEMENT_COUNTS b{{3, 6, -2, 0, 1, 2}};
    a.add(b);
    EXPECT_EQ(a.n[0], hi);
    EXPECT_EQ(a.n[1], 11);
    EXPECT_EQ(a.n[2], lo);
    EXPECT_EQ(a.n[5], 3);
    const ELEMENT_COUNTS c{{1, 2, 4, 8, 16, 32}};
    struct {
        unsigned mask;
        int64_t sum;
    } const cases[] = {{0, 0}, {1u << 5, 32}, {0b000110, 6}, {0x3f, 63}, {0xffffffc0u, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(c.sum_kinds(k.mask), k.sum) << k.mask;
    EXPECT_EQ(c.total(), 63);
}

} // namespace
