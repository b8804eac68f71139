#include "foundation/XString.h"

#include "foundation/FoundationHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FIELD_RANGE_CASE {
    const char* text;
    int first;
    int last;
    const char* expected;
};

class XStringFieldRange : public ::testing::TestWithParam<FIELD_RANGE_CASE> {};

TEST_P(XStringFieldRange, AlwaysGivesTheRequestedNumberOfFields) {
    const auto& c = GetParam();
    EXPECT_EQ(XString(c.text).field_range(c.first, c.last), c.expected)
        << "'" << c.text << "' (" << c.first << ", " << c.last << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XStringFieldRange,
    ::testing::Values(FIELD_RANGE_CASE{"a|b|c", 1, 1, "b"}, FIELD_RANGE_CASE{"a|b|c", 1, -1, "b|c"},
                      FIELD_RANGE_CASE{"a|b|c", 0, 1, "a|b"}, FIELD_RANGE_CASE{"a|b|c", 0, 0, "a"},
                      FIELD_RANGE_CASE{"a|b|c", 2, 2, "c"}, FIELD_RANGE_CASE{"a|b|c", 2, 4, "c||"},
                      FIELD_RANGE_CASE{"a|b|c", 4, 6, "||"}, FIELD_RANGE_CASE{"a|b|c", 3, 3, ""},
                      FIELD_RANGE_CASE{"a|b|c", -1, 1, ""}, FIELD_RANGE_CASE{"a|b|c", 2, 0, ""},
                      FIELD_RANGE_CASE{"a||c", 1, 1, ""}, FIELD_RANGE_CASE{"|b", 0, 0, ""},
                      FIELD_RANGE_CASE{"", 0, 2, "||"}, FIELD_RANGE_CASE{"", 0, -1, ""}));

TEST(XString, SeparatorCanBeSwitchedForOneCall) {
    XString s("a\tb|c");
    EXPECT_EQ(s.field_sep(1, '\t'), "b|c");
    EXPECT_EQ(g_xstring_separator, '|');
    EXPECT_EQ(s.field_range(1, 1), "c");
}

TEST(XString, SetFieldReplacesOrAppends) {
    EXPECT_EQ(XString("a|b|c").set_field(1, "X"), "a|X|c");
    EXPECT_EQ(XString("a|b|c").set_field(4, "X"), "a|b|c||X");
    EXPECT_EQ(XString("").set_field(2, "X"), "||X");
    EXPECT_EQ(XString("a|b|").set_field(2, "X"), "a|b|X");
    EXPECT_EQ(XString("a|b|c").set_field(0, ""), "|b|c");
    EXPECT_EQ(XString("a|b|c").set_field(-1, "X"), "a|b|c");
}

TEST(XString, FindsFieldsByValue) {
    EXPECT_EQ(XString("").find_field(""), 0);
    XString s("x|12|2,5||1");
    EXPECT_EQ(s.find_field("12"), 1);
    EXPECT_EQ(s.find_field("X"), -1);
    EXPECT_EQ(s.find_int_field(12), 1);
    EXPECT_EQ(s.find_real_field(2.5), 2);
    EXPECT_EQ(s.find_char_field('\0'), 3);
    EXPECT_EQ(s.find_bool_field(true), 1);
    EXPECT_EQ(s.find_bool_field(false), 0);
    EXPECT_EQ(s.field_real(2), 2.5);
    EXPECT_EQ(s.field_int(1), 12);
}

TEST(XString, SortsFieldsByKind) {
    EXPECT_EQ(XString("10|9|-1").sorted_ints(), "-1|9|10");
    EXPECT_EQ(XString("b|B|a").sorted_texts(), "B|a|b");
    EXPECT_EQ(XString("2.5|0.1|-3").sorted_reals(), "-3|0.1|2.5");
    EXPECT_EQ(XString("cat|apple|bee").sorted_chars(), "a|b|c");
    EXPECT_EQ(XString("cat|apple").sorted_texts(), XString("cat|apple").sorted_texts());
}

TEST(XString, RemoveAndReplace) {
    EXPECT_EQ(XString("aaaa").remove_all("aa"), "");
    EXPECT_EQ(XString("aabb").remove_all("ab"), "");
    EXPECT_EQ(XString("abcabc").remove_first("bc"), "aabc");
    EXPECT_EQ(XString("abc").remove_first("x"), "abc");
    EXPECT_EQ(XString("a-b-c").remove_all_char('-'), "abc");
    EXPECT_EQ(XString("AbCab").remove_all_nocase("AB"), "C");
    EXPECT_EQ(XString("xABy").remove_first_char_nocase('a'), "xBy");
    EXPECT_EQ(XString("abcdef").remove_range(1, 3), "adef");
    EXPECT_EQ(XString("abcdef").remove_range(1, -1), "abcdef");
    EXPECT_EQ(XString("abcdef").remove_range(3, 1), "abcdef");
    EXPECT_EQ(XString("abc").insert_text("X", 3), "abcX");
    EXPECT_EQ(XString("abc").insert_text("X", 4), "abc");
    EXPECT_EQ(XString("abcdef").replace_range("XY", 1, 3), "aXYdef");
    EXPECT_EQ(XString("a.b.c").replace_first("::", "."), "a::b.c");
    EXPECT_EQ(XString("Top top").replace_first_nocase("X", "TOP"), "X top");
    XString s("aaa");
    EXPECT_EQ(s.replace_all("x", "aa"), 1);
    EXPECT_EQ(s, "xa");
    XString t("a.b.c");
    EXPECT_EQ(t.replace_all("..", "."), 2);
    EXPECT_EQ(t, "a..b..c");
    XString u("One one ONE");
    EXPECT_EQ(u.replace_all_nocase("1", "one"), 3);
    EXPECT_EQ(u, "1 1 1");
    EXPECT_EQ(XString("aXbxc").find_nocase("XB"), 1);
    EXPECT_EQ(XString("abc").find_char_nocase('C'), 2);
}

// Regression: an empty search text matched at 0 for ever, so these never returned.
TEST(XString, EmptySearchTextChangesNothing) {
    EXPECT_EQ(XString("abc").remove_all(""), "abc");
    EXPECT_EQ(XString("abc").remove_all_nocase(""), "abc");
    EXPECT_EQ(XString("abc").count_text(""), 0);
    XString s("abc");
    EXPECT_EQ(s.replace_all("x", ""), 0);
    EXPECT_EQ(s.replace_all_nocase("x", ""), 0);
    EXPECT_EQ(s, "abc");
}

TEST(XString, CountsPadsAndTabs) {
    EXPECT_EQ(XString("aaaa").count_text("aa"), 2);
    EXPECT_EQ(XString("a|b|c").count_char('|'), 2);
    EXPECT_EQ(XString("ab").pad_right(4), "ab  ");
    EXPECT_EQ(XString("abcde").pad_right(4), "abcde");
    EXPECT_EQ(XString("ab\tc").expand_tabs(4), "ab  c");
    EXPECT_EQ(XString("\tc").expand_tabs(4), "    c");
    EXPECT_EQ(XString("abcd\te").expand_tabs(4), "abcd    e");
    EXPECT_EQ(XString("a\tb").expand_tabs(0), "a b");
    EXPECT_EQ(XString("a,b,c").nth_char_position(',', 2), 3);
    EXPECT_EQ(XString("a,b").nth_char_position(',', 2), -1);
    EXPECT_EQ(XString("a,b").nth_char_position(',', 0), 0);
    EXPECT_EQ(XString("").nth_char_position(',', 1), -1);
}

TEST(XString, FillsTemplates) {
    EXPECT_EQ(XString("width * height *").fill_template(XString("A|B|")), "width A height B");
    EXPECT_EQ(XString("5 \xA7 2 = *").fill_template(XString("10")), "5 * 2 = 10");
    EXPECT_EQ(XString("a * b *").fill_template(XString("x*y|z")), "a xzy b *");
}

TEST(XString, JoinsWithTheSeparator) {
    EXPECT_EQ(xstring_join2("a", ""), "a|");
    EXPECT_EQ(xstring_join3("a", "b", "c"), "a|b|c");
    EXPECT_EQ(xstring_join16("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                             "14", "15", "16"),
              "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16");
}

TEST(XString, NumberTexts) {
    EXPECT_EQ(real_to_text(0.1), "0.1");
    EXPECT_EQ(real_to_text(1e-5), "1e-05");
    EXPECT_EQ(real_to_text(2.0 / 3.0), "0.6666666667");
    EXPECT_EQ(real_to_text(1e21), "1e+21");
    EXPECT_EQ(XString(2.5), "2.5");
    EXPECT_EQ(XString(-7), "-7");
    EXPECT_EQ(itoa(-42), "-42");
    EXPECT_EQ(utoa(4000000000u), "4000000000");
    EXPECT_EQ(real_to_text_fixed(1.5, 3), "1.500");
    EXPECT_EQ(format_real(0.25), "0.25");
    EXPECT_EQ(format_int(3), "3");
    EXPECT_EQ(repeat_char('-', 3), "---");
    EXPECT_EQ(repeat_char('-', 0), "");
    EXPECT_EQ(repeat_text("ab", 2), "abab");
    EXPECT_EQ(repeat_text("ab", 0), "");
    EXPECT_EQ(printf_format_for("12.345"), "%6.3lf");
    EXPECT_EQ(printf_format_for("1234"), "%4.0lf");
    EXPECT_EQ(XString("0.50").printf_format(), "%4.2lf");
}

TEST(XString, ResourceStringsComeFromTheApplication) {
    auto saved = foundation_hooks().load_string_resource;
    foundation_hooks().load_string_resource = nullptr;
    EXPECT_EQ(load_resource_string(7), "");
    foundation_hooks().load_string_resource = [](unsigned id) {
        return id == 7 ? CString("Seven") : CString();
    };
    EXPECT_EQ(load_resource_string(7), "Seven");
    EXPECT_EQ(load_resource_string(8), "");
    foundation_hooks().load_string_resource = saved;
}

} // namespace
