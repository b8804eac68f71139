// The engine's radix sort against std::stable_sort: sizes on both sides of the switch to
// std::sort, keys sharing high digits, equal keys, negative and signed-zero doubles, and keys
// sorted from their high half with the low half already in order.

#include "polyops/radix_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct ITEM {
    double x;
    int32_t index;
};

enum class SPREAD { equal, few_values, board, signs_and_zeros, wide };

double value_of(SPREAD spread, std::mt19937_64& g) {
    switch (spread) {
    case SPREAD::equal:
        return 1234.0;
    case SPREAD::few_values:
        return double(g() % 5);
    case SPREAD::board: // whole units of one board, all above 2^20: the high digits are shared
        return double((1 << 20) + int64_t(g() % 4'000'000)) + ((g() & 1) ? 0.5 : 0.0);
    case SPREAD::signs_and_zeros: {
        const double choices[] = {-0.0, 0.0, -1.5, 1.5, -1e9, 1e9, -3.0};
        return choices[g() % 7];
    }
    case SPREAD::wide:
        return (double(int64_t(g() >> 11)) - double(int64_t(1) << 52)) * 1e-3;
    }
    return 0;
}

struct CASE {
    size_t n;
    SPREAD spread;
};

class RadixSortCases : public ::testing::TestWithParam<CASE> {};

TEST_P(RadixSortCases, OrdersAsStableSortDoes) {
    const CASE c = GetParam();
    std::mt19937_64 g(c.n * 31 + size_t(c.spread));
    std::vector<ITEM> items(c.n);
    for (size_t i = 0; i < c.n; ++i)
        items[i] = ITEM{value_of(c.spread, g), int32_t(i)};
    std::vector<ITEM> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const ITEM& l, const ITEM& r) { return l.x < r.x; });
    radix_sort(
        items, [](const ITEM& t) { return double_order_key(t.x); },
        [](const ITEM& l, const ITEM& r) {
            return l.x < r.x || (l.x == r.x && l.index < r.index);
        });
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < c.n; ++i)
        ASSERT_EQ(items[i].index, expected[i].index) << "at " << i << " of " << c.n;

    // The same values as keys whose low halves are their indices (made in that order), sorted
    // from the high half only: the whole keys come out ascending.
    std::vector<uint64_t> keys(c.n);
    for (size_t i = 0; i < c.n; ++i)
        keys[i] = (uint64_t(uint32_t(int32_t(g() % 2000) - 1000) ^ 0x80000000u) << 32) | i;
    std::vector<uint64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    radix_sort_keys(keys, 32);
    EXPECT_EQ(keys, sorted);

    // Keys that differ in one digit only: one pass, whose result lies in the other array.
    for (uint64_t& k : keys)
        k = (uint64_t(0x1234) << 40) | ((g() & 0xff) << 16);
    sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    radix_sort_keys(keys);
    EXPECT_EQ(keys, sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadixSortCases,
    ::testing::Values(CASE{0, SPREAD::board}, CASE{1, SPREAD::wide}, CASE{255, SPREAD::board},
                      CASE{256, SPREAD::board}, CASE{257, SPREAD::signs_and_zeros},
                      CASE{3000, SPREAD::equal}, CASE{3000, SPREAD::few_values},
                      CASE{3000, SPREAD::board}, CASE{3000, SPREAD::signs_and_zeros},
                      CASE{3000, SPREAD::wide}));

TEST(RadixSort, SignedZeroSortsAsZero) {
    EXPECT_EQ(double_order_key(-0.0), double_order_key(0.0));
    EXPECT_LT(double_order_key(-1e-300), double_order_key(0.0));
    EXPECT_LT(double_order_key(-2.0), double_order_key(-1.0));
    EXPECT_LT(double_order_key(1.0), double_order_key(2.0));
}

} // namespace
