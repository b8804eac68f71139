/*
 * Covers separated lists of plain items and key=value pairs held in one text member. Writers
 * append to that text and return the list, so calls can be chained; the take_next readers cut
 * items off its front, so reading uses the list up. find_value and count_items leave the text as
 * it was. The item_text helpers then split a single item into key and value and convert the value
 * with range, predicate or keyword checks.
 */
#include "foundation/ITEM_LIST.h"

#include "foundation/item_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ITEM_LIST, WritersSkipEmptyItems) {
    ITEM_LIST list;
    // An empty item adds neither text nor separator. add_quoted("") further down does add an item,
    // since its two quote characters are text.
    list.add("");
    EXPECT_EQ(list.text, "");
    list.add("a").add("").add("b");
    EXPECT_EQ(list.text, "a, b");
    list.add_int(-3).add_real(0.1).add_bool(true).add_bool(false).add_quoted("");
    EXPECT_EQ(list.text, "a, b, -3, 0.1, True, False, \"\"");

    ITEM_LIST built(", ", {"x", "", "y"});
    EXPECT_EQ(built.text, "x, y");
    // The array has no length argument; the null pointer ends it.
    const char* const texts[] = {"p", "q", nullptr};
    EXPECT_EQ(ITEM_LIST("; ", texts).text, "p; q");

    ITEM_LIST f;
    // A null format still puts in a separator, even when the list is empty.
    f.add_format(nullptr);
    EXPECT_EQ(f.text, ", ");
    ITEM_LIST g;
    // add_formatted leaves its result in scratch, while add_format does not touch it, so scratch
    // still holds "n=4". 2.25 lies exactly between 2.2 and 2.3, is rounded to the even digit, and
    // is padded with zeros to five characters.
    g.add_formatted("%s=%d", "n", 4).add_format("%05.1f", 2.25);
    EXPECT_EQ(g.text, "n=4, 002.2");
    EXPECT_EQ(g.scratch, "n=4");
}

TEST(ITEM_LIST, KeyValueWriters) {
    ITEM_LIST list;
    // The comma in the value would look like an item separator, so the value is put in
    // parentheses. A blank, as in "x y" below, needs none.
    list.add_key_value("Name", "x,y");
    EXPECT_EQ(list.text, "Name=(x,y)");
    ITEM_LIST plain;
    plain.add_key_value("Name", "x y")
        .add_key_int("N", 5)
        .add_key_real("W", 2.5)
        .add_key_bool("V", true);
    EXPECT_EQ(plain.text, "Name=x y, N=5, W=2.5, V=True");
    const char* const keys[] = {"A", "B", "C", nullptr};
    ITEM_LIST bits;
    // Bit i belongs to keys[i]: 5 is binary 101, so A and C are true and B is false.
    bits.add_key_bits(keys, 5);
    EXPECT_EQ(bits.text, "A=True, B=False, C=True");
    // The entry holds the key, then the text for false, then the text for true; the pair below has
    // the same order without a key.
    const char* const entry[] = {"Mode", "Off", "On"};
    ITEM_LIST choice;
    choice.add_key_choice(entry, true);
    const char* const pair[] = {"no", "yes"};
    choice.add_choice(pair, false);
    EXPECT_EQ(choice.text, "Mode=On, no");
}

TEST(ITEM_LIST, Readers) {
    ITEM_LIST list(", ");
    list.text = " a , b";
    CString item;
    // Both the item taken and the text left behind lose their outer blanks.
    EXPECT_EQ(list.take_next(item), "a");
    EXPECT_EQ(list.text, "b");

    ITEM_LIST counted;
    counted.text = "a, b, c";
    EXPECT_EQ(counted.count_items(), 3);
    EXPECT_EQ(counted.text, "a, b, c");
    // A run of separators counts as one. A leading separator, as in ",a", makes the first item
    // empty, and that ends the count at 0.
    counted.text = "a,,b";
    EXPECT_EQ(counted.count_items(), 2);
    counted.text = ",a";
    EXPECT_EQ(counted.count_items(), 0);

    ITEM_LIST b;
    b.text = "yes, False, t";
    EXPECT_TRUE(b.take_next_bool());
    EXPECT_FALSE(b.take_next_bool());
    EXPECT_TRUE(b.take_next_bool());
    // An exhausted list reads as false, so the caller cannot tell it from a false item.
    EXPECT_FALSE(b.take_next_bool());

    ITEM_LIST raw;
    raw.text = " a ,b";
    EXPECT_EQ(raw.take_next_raw(item), " a ");
    EXPECT_EQ(raw.text, "b");
    raw.text = "ab, c";
    EXPECT_EQ(raw.take_next_upper(item), "AB");
}

TEST(ITEM_LIST, FindValueMatchesTheItemKeyAsPrefixOfTheAskedKey) {
    ITEM_LIST list;
    list.text = "Width=5";
    // The match runs from the item to the question: the item key "Width" is a prefix of "WidthX"
    // and answers it, but "Wid" is shorter than the item key and finds nothing.
    EXPECT_EQ(list.find_value("WidthX"), "5");
    EXPECT_EQ(list.find_value("Wid"), "");
    list.text = "Name=(a), Size = 7 ";
    EXPECT_EQ(list.find_value("Name"), "a");
    EXPECT_EQ(list.find_value("size"), "7");
    EXPECT_EQ(list.text, "Name=(a), Size = 7 ");
}

bool record_items(CString& item, int index, void* ctx) {
    // The cast is unchecked, so ctx must point to exactly this vector type.
    auto* seen = static_cast<std::vector<std::pair<std::string, int>>*>(ctx);
    seen->emplace_back(item.str(), index);
    return true;
}

TEST(ITEM_LIST, ForEachItemCountsEmptyItems) {
    ITEM_LIST list;
    list.text = ", a";
    std::vector<std::pair<std::string, int>> seen;
    // The empty first item is not passed to the callback but still takes index 0, so "a" arrives
    // with index 1. Repeating the walk on the same list returns false.
    EXPECT_TRUE(list.for_each_item(record_items, &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "a");
    EXPECT_EQ(seen[0].second, 1);
    EXPECT_FALSE(list.for_each_item(record_items, &seen));
}

TEST(ITEM_LIST, KeywordAndFlagItems) {
    const char* const keys[] = {"Visible", "Locked", nullptr};
    uint8_t flags = 0x02;
    ITEM_LIST list;
    // Keywords may be shortened and written in another case. Starting from 0x02, vis=yes sets bit
    // 0 and Lock=no clears bit 1, which leaves 0x01.
    list.text = "vis=yes, Lock=no";
    EXPECT_TRUE(list.parse_flag_items(keys, &flags));
    EXPECT_EQ(flags, 0x01);
    list.text = "Visible";
    EXPECT_FALSE(list.parse_flag_items(keys, &flags));
    list.text = "Other=yes";
    EXPECT_FALSE(list.parse_flag_items(keys, &flags));

    std::vector<int> hits;
    auto setter = [&](CString& item, int k) {
        // Packs keyword index and value into one number: L matches "Locked" at index 1 and gives 1
        // * 100 + 3 = 103, V matches index 0 and gives 4.
        hits.push_back(k * 100 + item_int(item));
        return true;
    };
    list.text = "L=3, x=1, V=4";
    // The last argument decides about unknown keys: with true x=1 is passed over, with false it
    // makes the whole call fail.
    EXPECT_TRUE(list.parse_keyword_items(keys, setter, true));
    EXPECT_EQ(hits, (std::vector<int>{103, 4}));
    list.text = "L=3, x=1, V=4";
    EXPECT_FALSE(list.parse_keyword_items(keys, setter, false));
}

TEST(ItemText, SplitsKeysAndValues) {
    // The first equals sign splits the item, so later ones belong to the value. Without one the
    // whole item is the key, blanks included, and the value is empty.
    EXPECT_EQ(item_value("a = b = c"), "b = c");
    EXPECT_EQ(item_key("a = b = c"), "a");
    EXPECT_EQ(item_key(" k"), " k");
    EXPECT_EQ(item_value("k"), "");
    // Parentheses are removed only when the closing one exists; text after it is then dropped.
    EXPECT_EQ(item_value_unparen("k=(1,2"), "(1,2");
    EXPECT_EQ(item_value_unparen("k=(1,2)x"), "1,2");
    EXPECT_EQ(item_int("n=12"), 12);

    int n = 0;
    EXPECT_TRUE(item_int_in_range("n=10", &n, 1, 10));
    EXPECT_EQ(n, 10);
    // These fail for three reasons: above the inclusive limit, an empty value, and no equals sign
    // and therefore no value.
    for (const char* bad : {"n=11", "n=", "10"})
        EXPECT_FALSE(item_int_in_range(bad, &n, 1, 10)) << bad;
    double d = 0;
    EXPECT_TRUE(item_real_in_range("w=0.5", &d, 0, 1));
    // NaN compares false with everything, so a test for "below minimum or above maximum" would let
    // it through.
    EXPECT_FALSE(item_real_in_range("w=nan", &d, 0, 1));
    EXPECT_FALSE(item_real_value("w=", &d));
    EXPECT_FALSE(item_real_value("w=-1", &d, [](double v) { return v >= 0; }));
    EXPECT_TRUE(item_int_value("w=-1", &n));
    EXPECT_EQ(n, -1);

    CString item("Mirror = Yes");
    bool b = false;
    // Besides storing the result, the call cuts the value off and leaves the key in the item.
    EXPECT_TRUE(item_bool_value(item, &b));
    EXPECT_TRUE(b);
    EXPECT_EQ(item, "Mirror");
    uint8_t flags = 0xFF;
    CString flag_item("F=no");
    // Only the bits of the mask change: 0xFF without 0x10 is 0xEF.
    EXPECT_TRUE(item_flag_value(flag_item, &flags, 0x10));
    EXPECT_EQ(flags, 0xEF);

    const char* const table[] = {"inches", "mils", nullptr};
    // 9 is no index of the table, so reading 1 afterwards proves that the match was stored.
    uint8_t k = 9;
    EXPECT_TRUE(item_keyword_value("u=MIL", table, &k));
    EXPECT_EQ(k, 1);
    EXPECT_FALSE(item_keyword_value("u=cm", table, &k));
    EXPECT_EQ(quote_text("a"), "\"a\"");
    EXPECT_EQ(parenthesize(""), "");
    EXPECT_EQ(paren_suffix("x"), " (x)");
}

TEST(ItemText, CutTokenSkipsConsecutiveSeparators) {
    struct {
        const char* text;
        const char* item;
        const char* rest;
    } cases[] = {
        {"a,,b", "a", "b"}, {",a", "", "a"}, {"a,", "a", ""}, {"a", "a", ""}, {"", "", ""}};
    for (const auto& c : cases) {
        CString out;
        CString text(c.text);
        // The text is cut in place. Separators that follow the item are removed together, but a
        // leading one yields an empty item first.
        cut_token(out, ",", text);
        EXPECT_EQ(out, c.item) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

} // namespace
