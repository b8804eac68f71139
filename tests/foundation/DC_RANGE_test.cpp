/*
 * Pins down inclusive integer ranges and their text forms: parsing one range, printing it,
 * combining ranges, and turning lists such as "1-3, 5" into a std::set<int> and back. Parsing a
 * list goes through ITEM_LIST for the splitting and a domain constant for the allowed numbers. A
 * single failed parse leaves the range as it was, while a failed list parse keeps the numbers
 * accepted before the bad item. The last test repeats the conversions under a locale whose decimal
 * sign is a comma.
 */
#include "foundation/DC_RANGE.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/item_text.h"
#include "support/foundation_comma_locale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the text is set, so the list keeps the default separator, which has to split both "1-3, 5"
// and "10-12,4".
ITEM_LIST list_of(const char* text) {
    ITEM_LIST list;
    list.text = text;
    return list;
}

TEST(DC_RANGE, Parse) {
    struct {
        const char* text;
        bool ok;
        DC_RANGE range;
    } cases[] = {{" 10 - 12 ", true, {10, 12}},
                 {"7", true, {7, 7}},
                 {"12-10", true, {12, 10}},
                 {"-5", true, {-5, -5}},
                 {"x", false, {1, 1}},
                 {"5-", true, {5, 5}},
                 {"5--3", true, {5, -3}},
                 {"3-4x", true, {3, 4}},
                 {"", false, {1, 1}},
                 {"99999999999", false, {1, 1}},
                 {"1-99999999999", false, {1, 1}}};
    for (const auto& c : cases) {
        // Starting from 1-1 makes a partial store visible: "1-99999999999" has a valid first
        // number followed by one that overflows, and the range must still be 1-1. Trailing text is
        // tolerated, so "3-4x" gives 3-4, and "5-" counts as the single number 5.
        DC_RANGE r(1, 1);
        EXPECT_EQ(r.parse(c.text), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(r, c.range) << "'" << c.text << "'";
    }
}

TEST(DC_RANGE, TextCheckAndSetOperations) {
    EXPECT_EQ(DC_RANGE(3, 3).to_text(), "3");
    EXPECT_EQ(DC_RANGE(3, 5).to_text(), "3-5");
    // A reversed range prints its first number alone, although parse accepts "12-10" and keeps
    // both ends.
    EXPECT_EQ(DC_RANGE(5, 3).to_text(), "5");
    EXPECT_EQ(DC_RANGE(-5, -2).to_text(), "-5--2");

    auto positive = [](int v) { return v > 0; };
    EXPECT_TRUE(DC_RANGE(1, 4).check(positive));
    // 12 and 10 both satisfy the predicate, so the false result comes from the reversed order.
    EXPECT_FALSE(DC_RANGE(12, 10).check(positive));
    EXPECT_FALSE(DC_RANGE(0, 3).check(positive));

    EXPECT_EQ(DC_RANGE(1, 5).intersect({4, 9}), DC_RANGE(4, 5));
    // The larger start is 4 and the smaller end is 3; no number is shared, and the result is the
    // standard empty range, not 4-3.
    EXPECT_EQ(DC_RANGE(1, 3).intersect({4, 9}), DC_RANGE());
    EXPECT_EQ(DC_RANGE(1, 4).intersect({4, 9}), DC_RANGE(4, 4));
    EXPECT_TRUE(DC_RANGE().is_empty());
    // The empty range has its ends swapped to the int32 extremes. Taking the minimum and maximum
    // with a first value of 7 then gives 7-7 without a special case.
    EXPECT_EQ(DC_RANGE().first, 0x7FFFFFFF);
    EXPECT_EQ(DC_RANGE().last, static_cast<int32_t>(0x80000000));

    DC_RANGE r;
    r.include(7);
    EXPECT_EQ(r, DC_RANGE(7, 7));
    r.include(3);
    EXPECT_EQ(r, DC_RANGE(3, 7));
    // Both ends are inclusive, so 3-7 and 7-9 overlap in the single number 7.
    EXPECT_TRUE(r.overlaps({7, 9}));
    EXPECT_FALSE(r.overlaps({8, 9}));
}

TEST(DC_RANGE, RangeListTexts) {
    EXPECT_EQ(ranges_text_from_set({1, 2, 3, 5, 7, 8}), "1-3, 5, 7-8");
    EXPECT_EQ(ranges_text_from_set({}), "");
    EXPECT_EQ(ranges_text_from_set({3, 4}), "3-4");
    // The last run ends at the largest int, where computing the next expected number by adding one
    // would overflow.
    std::vector<int> sorted{-2, -1, 0, 2, 2147483646, 2147483647};
    EXPECT_EQ(ranges_text_from_array(sorted), "-2-0, 2, 2147483646-2147483647");
    EXPECT_EQ(ITEM_LIST(";", std::set<int>{9}).text, "9");
    EXPECT_EQ(ITEM_LIST(";", std::set<int>{1, 2, 4}).text, "1-2;4");
}

TEST(DC_RANGE, ParseRangesInto) {
    // The 42 shows that old contents are cleared before the parsed numbers go in.
    std::set<int> out{42};
    EXPECT_TRUE(parse_ranges_into(out, list_of("1-3, 5"), k_layer_number_domain));
    EXPECT_EQ(out, (std::set<int>{1, 2, 3, 5}));
    // The items are handled from left to right: 1-3 is stored before the reversed 9-7 fails, so a
    // false result can come with a partly filled set.
    EXPECT_FALSE(parse_ranges_into(out, list_of("1-3, 9-7"), k_layer_number_domain));
    EXPECT_EQ(out, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(parse_ranges_into(out, list_of(""), k_layer_number_domain));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(parse_ranges_into(out, list_of("1, x"), k_layer_number_domain));
    EXPECT_EQ(out, (std::set<int>{1}));
    EXPECT_TRUE(parse_ranges_into(out, list_of("10-12,4"), k_dcode_number_domain));
    EXPECT_EQ(out, (std::set<int>{4, 10, 11, 12}));
}

// Regression: an unbounded range inserted every integer of it, one by one.
TEST(DC_RANGE, ParseRangesIntoRefusesRangesOutsideTheDomain) {
    std::set<int> out;
    // A range reaching outside the domain is refused whole; it is not clipped, and none of its
    // numbers are inserted.
    EXPECT_FALSE(parse_ranges_into(out, list_of("1-2000000000"), k_dcode_number_domain));
    EXPECT_TRUE(out.empty());
    // 3 is refused here and 4-99999 is accepted below, so D-code numbers start at 4. That range
    // holds 99999 - 4 + 1 = 99996 numbers.
    EXPECT_FALSE(parse_ranges_into(out, list_of("3"), k_dcode_number_domain));
    EXPECT_FALSE(parse_ranges_into(out, list_of("1-256"), k_tool_number_domain));
    EXPECT_FALSE(parse_ranges_into(out, list_of("0"), k_layer_number_domain));
    EXPECT_TRUE(parse_ranges_into(out, list_of("1-255"), k_tool_number_domain));
    EXPECT_EQ(out.size(), 255u);
    EXPECT_TRUE(parse_ranges_into(out, list_of("4-99999"), k_dcode_number_domain));
    EXPECT_EQ(out.size(), 99996u);
}

TEST(DC_RANGE, IgnoresACommaDecimalLocale) {
    CommaDecimalLocaleScope comma;
    ASSERT_TRUE(comma.active()) << "no comma-decimal locale could be installed";
    std::set<int> out;
    EXPECT_TRUE(parse_ranges_into(out, list_of("1-3, 5"), k_layer_number_domain));
    EXPECT_EQ(ranges_text_from_set(out), "1-3, 5");
    ITEM_LIST list;
    list.text = "W=2.5, N=(1.5)";
    double w = 0;
    // A conversion that obeyed the locale would stop at the dot and read 2 instead of 2.5.
    EXPECT_TRUE(item_real_in_range(CString("W=2.5"), &w, 0, 3));
    EXPECT_EQ(w, 2.5);
    EXPECT_EQ(list.find_value("N"), "1.5");
}

} // namespace
