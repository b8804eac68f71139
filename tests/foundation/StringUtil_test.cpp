/*
 * Checks the free text helpers on small literal inputs: splitting with and without quotes,
 * joining, trimming, ASCII conversion, searching and line counting. Most of the cases are edge
 * cases, since empty items, missing matches and trailing separators each have their own rule.
 */
#include "foundation/StringUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::vector<std::string> texts(const std::vector<CString>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.str());
    return out;
}

using V = std::vector<std::string>;

// Items are trimmed and an empty one between separators is kept, but a separator at the very end
// opens no further item: "a,b," gives two items and "," gives one empty one.
TEST(StringUtil, Split) {
    // A quote protects separators only as the very first character of an item; after a blank it is
    // ordinary text. An unclosed quote, or a closing one not directly followed by the separator,
    // ends the split, so "z" is lost in the seventh case.
    struct {
        const char* text;
        V items;
    } cases[] = {{"a, b ,c", {"a", "b", "c"}},
                 {"a,,b", {"a", "", "b"}},
                 {"a,b,", {"a", "b"}},
                 {"", {}},
                 {",", {""}},
                 {"\"x, y\",z", {"x, y", "z"}},
                 {"\"x\" ,z", {"x"}},
                 {"\"x", {}},
                 {"a,\"b", {"a"}},
                 {" \"q\",r", {"\"q\"", "r"}},
                 {"\" p \"", {"p"}}};
    for (const auto& c : cases)
        EXPECT_EQ(texts(StringUtil::Split(c.text, ',')), c.items) << "'" << c.text << "'";
}

TEST(StringUtil, SplitAnyOfAndAtLeast) {
    // The old 'x' must vanish, because found is refilled on each call. A trailing separator is
    // recorded too, so found can be as long as the list of items.
    std::vector<char> found{'x'};
    EXPECT_EQ(texts(split_any_of("a;b,c", ";,", found)), (V{"a", "b", "c"}));
    EXPECT_EQ(found, (std::vector<char>{';', ','}));
    EXPECT_EQ(texts(split_any_of("a;", ";", found)), (V{"a"}));
    EXPECT_EQ(found, (std::vector<char>{';'}));

    EXPECT_EQ(split_at_least("a,b,c", ',', 3).size(), 3u);
    try {
        split_at_least("a,b", ',', 3);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Expected at least 3 items");
    }
}

TEST(StringUtil, JoinsAndSearches) {
    // A separator is written only once the result holds text: the leading empty string leaves no
    // trace, while the later one leaves two separators in a row.
    EXPECT_EQ(join_strings(", ", {"", "a", "", "b"}), "a, , b");
    EXPECT_EQ(join_list("|", {CString("x"), CString("y")}), "x|y");
    EXPECT_EQ(join_list("|", {}), "");
    EXPECT_EQ(trim_std_string(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim_std_string("   "), "");
    EXPECT_EQ(to_ascii("a\xE9z"), "a?z");
    // The result is the index just past the match, 3 + 1 = 4, and 0 stands for not found.
    // find_last_of uses -1 instead.
    EXPECT_EQ(find_end_of("key=val", "="), 4);
    EXPECT_EQ(find_end_of("key=val", "#"), 0);
    // The second argument is a set of characters, not a substring; the backslash at index 3 is the
    // last one that belongs to it.
    EXPECT_EQ(find_last_of("a/b\\c", "/\\"), 3);
    EXPECT_EQ(find_last_of("abc", "/"), -1);
    EXPECT_EQ(count_lines("a"), 1);
    // A line feed closes its line and does not open another, but an empty text still counts as one
    // line.
    EXPECT_EQ(count_lines("a\n"), 1);
    EXPECT_EQ(count_lines("a\nb"), 2);
    EXPECT_EQ(count_lines("a\nb\n"), 2);
    EXPECT_EQ(count_lines(""), 1);
}

} // namespace
