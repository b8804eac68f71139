/*
 * Checks a fixed-size bit array through its inclusive ranges, its text form and its set-bit walk,
 * and checks which range texts it can read back.
 */
#include "database/BIT_ARRAY.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/ITEM_LIST.h"

#include <gtest/gtest.h>

namespace {

TEST(BitArray, RangesTextAndCounts) {
    BIT_ARRAY bits(40);
    EXPECT_EQ(bits.byte_count(), 5);
    EXPECT_EQ(bits.first(), -1);
    bits.set_range({3, 30});
    bits.set(39);
    // Both ends count: 3 to 30 is 28 bits, and bit 39 makes 29.
    EXPECT_EQ(bits.count(), 29);
    EXPECT_EQ(bits.to_text().text.str(), "3-30, 39");
    int i = 30;
    EXPECT_TRUE(bits.next(i));
    EXPECT_EQ(i, 39);
    EXPECT_FALSE(bits.next(i));
    EXPECT_EQ(i, -1);
    const BIT_ARRAY copy = bits;
    bits.clear_all();
    EXPECT_EQ(copy.count(), 29);
    EXPECT_EQ(BIT_ARRAY(0).byte_count(), 0);
}

TEST(BitArray, ParseAcceptsOnlyRangesInside) {
    BIT_ARRAY bits(10);
    EXPECT_TRUE(bits.parse(ITEM_LIST(", ", {"1-3", "7"})));
    EXPECT_EQ(bits.to_text().text.str(), "1-3, 7");
    // Ten bits end at index 9, so "10" and "2-10" both reach one too far.
    for (const char* bad : {"3-1", "10", "x", "2-10"}) {
        ITEM_LIST list(", ");
        list.text = bad;
        EXPECT_FALSE(bits.parse(list)) << bad;
    }
    // An empty list is valid and means no bits.
    EXPECT_TRUE(bits.parse(ITEM_LIST(", ")));
    EXPECT_EQ(bits.count(), 0);
    // Eight bits live in one byte: the last bit of a short array is reachable and nothing beyond.
    BIT_ARRAY small(8);
    small.set_range({0, 100});
    EXPECT_EQ(small.count(), 8);
    EXPECT_TRUE(small.test(7));
}

} // namespace
