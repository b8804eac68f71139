#include "foundation/keywords.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const kUnits[] = {"inches", "mils", "cm", "mm", "micron", nullptr};

TEST(Keywords, FindKeywordTakesTheFirstEntryTheTextAbbreviates) {
    struct {
        const char* text;
        int index;
    } cases[] = {{"IN", 0}, {"inchesx", -1}, {"", -1},   {"MM", 3},     {"c", 2},
                 {"m", 1},  {"mi", 1},       {"mic", 4}, {"Micron", 4}, {"x", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(find_keyword(c.text, kUnits), c.index) << "'" << c.text << "'";
    EXPECT_EQ(find_keyword(nullptr, kUnits), -1);
    const char* const empty[] = {nullptr};
    EXPECT_EQ(find_keyword("a", empty), -1);
}

TEST(Keywords, PrefixTests) {
    const char* const colours[] = {"C", "CMY", nullptr};
    EXPECT_EQ(find_keyword_prefix("CMYK", colours), 1);
    EXPECT_EQ(find_keyword_prefix("X", colours), 0);
    EXPECT_EQ(find_keyword_prefix(nullptr, colours), 0);
    const char* const with_empty[] = {"Q", "", nullptr};
    EXPECT_EQ(find_keyword_prefix("zz", with_empty), 2);

    EXPECT_FALSE(is_prefix_nocase("", nullptr));
    EXPECT_TRUE(is_prefix_nocase("", "x"));
    EXPECT_FALSE(is_prefix_nocase("ab", "A"));
    EXPECT_TRUE(is_prefix_nocase("aB", "Abc"));
    EXPECT_TRUE(is_all_keyword("ALL"));
    EXPECT_TRUE(is_all_keyword("a"));
    EXPECT_TRUE(is_all_keyword(""));
    EXPECT_FALSE(is_all_keyword("alls"));
    EXPECT_EQ(common_prefix_length("Layer1", "LAYER2"), 5);
    EXPECT_EQ(common_prefix_length("", "x"), 0);
    EXPECT_STREQ(skip_blanks(" \t x"), "x");
    EXPECT_STREQ(skip_blanks("\xA0 x"), "\xA0 x");
}

TEST(Keywords, ContainsInOrder) {
    EXPECT_TRUE(contains_in_order("Top Copper Layer", {"top", "layer"}));
    EXPECT_FALSE(contains_in_order("Top Copper Layer", {"layer", "top"}));
    EXPECT_FALSE(contains_in_order("abc", {"abc", ""}));
    EXPECT_FALSE(contains_in_order("", {""}));
    EXPECT_TRUE(contains_in_order("abc", {}));
    EXPECT_TRUE(contains_in_order("abab", {"ab", "ab"}));
    EXPECT_FALSE(contains_in_order("ab", {"ab", "ab"}));
}

int compare_int_key(const void* element, const void* key) {
    return compare_int(static_cast<const int*>(element), static_cast<const int*>(key));
}

TEST(Keywords, BinarySearchGivesIndexOrInsertionPoint) {
    const int values[] = {1, 3, 7};
    struct {
        int key;
        unsigned index;
    } cases[] = {{5, 2}, {0, 0}, {9, 3}, {3, 1}, {1, 0}, {7, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(binary_search_index(&c.key, values, 3, sizeof(int), compare_int_key), c.index)
            << c.key;
    int key = 4;
    EXPECT_EQ(binary_search_index(&key, values, 0, sizeof(int), compare_int_key), 0u);
}

int descending(int a, int b) {
    return a > b ? -1 : (a < b ? 1 : 0);
}

TEST(Keywords, SortViaGlobalComparison) {
    int values[] = {3, 1, 2};
    g_sort_compare = descending;
    std::qsort(values, 3, sizeof(int), [](const void* a, const void* b) {
        return compare_via_global(static_cast<const int*>(a), static_cast<const int*>(b));
    });
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[2], 1);
    EXPECT_TRUE(cstring_less("B", "a"));
}

} // namespace
