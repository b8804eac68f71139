/*
 * Checks the conversions between reals and text, the rounding rules and the shared formatting
 * helpers, against fixed tables and against printf on random values. kTrimCases feeds both the
 * plain test and the one run under a comma-decimal locale, so a row added there is checked under
 * both. The parsers take a comma or a point as the decimal sign, while the expected output has a
 * point whatever the locale.
 */
#include "foundation/number_text.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/XString.h"
#include "foundation/c_number.h"
#include "support/foundation_comma_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

struct TRIM_CASE {
    double v;
    int decimals;
    const char* trimmed;
    const char* zero_trimmed;
};

const TRIM_CASE kTrimCases[] = {
    {2.5, 3, "2.5", "2.5"},
    {1.0, 3, "1", "1."},
    {0.1 + 0.2, 6, "0.3", "0.3"},
    {1234.5678, 2, "1234.57", "1234.57"},
    {1e-7, 6, "0", "0."},
    {100.0, 0, "100", "100"},
    {0.0, 2, "0", "0."},
    {-20.0, 0, "-20", "-20"},
    {-2.5, 3, "-2.5", "-2.5"},
    {1e15, 2, "1000000000000000", "1000000000000000."},
    // Regression: values that round to zero printed a sign of their own ("-0").
    {-0.0001, 3, "0", "0."},
    {-0.3, 0, "0", "0"},
    {-0.0, 4, "0", "0."},
};

TEST(NumberText, FormatRealTrimmed) {
    for (const auto& c : kTrimCases) {
        EXPECT_EQ(format_real_trimmed(c.v, c.decimals), c.trimmed) << c.v << " " << c.decimals;
        EXPECT_EQ(format_real_zero_trimmed(c.v, c.decimals), c.zero_trimmed)
            << c.v << " " << c.decimals;
    }
}

TEST(NumberText, ParseReal) {
    // Parsing stops at the first character that cannot continue the number: "1,234.5" reads the
    // comma as the decimal sign and ends at the point, giving 1.234, and "12mm" gives 12. Text
    // without a number gives 0.
    struct {
        const char* text;
        double v;
    } cases[] = {{" ,5 ", 0.5},      {"1,5", 1.5}, {"-.5", -0.5},     {"", 0.0},     {"12mm", 12},
                 {"1,234.5", 1.234}, {"abc", 0.0}, {"  7e2 ", 700.0}, {".25", 0.25}, {"+3", 3.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parse_real(c.text), c.v) << "'" << c.text << "'";
}

TEST(NumberText, IsNumberText) {
    // Unfinished input such as "", "-" and "+." passes. One blank on either side is accepted, two
    // are not, and neither is a zero followed by another digit or an exponent.
    for (const char* yes : {"12.5", " -0,75 ", ".5", "5.", "", "-", "+.", "0", "0.0", "10"})
        EXPECT_TRUE(is_number_text(yes)) << "'" << yes << "'";
    for (const char* no : {"01", "00", "1e5", "  1", "1 2", "1.2.3", "a", "1  "})
        EXPECT_FALSE(is_number_text(no)) << "'" << no << "'";
}

TEST(NumberText, DecimalNumberLength) {
    struct {
        const char* text;
        // The length leaves out leading blanks and the sign, so "  -12.5" counts the four
        // characters of 12.5. Anything after the number, even a blank, gives 0. Leading zeros are
        // allowed here, unlike in is_number_text.
        int n;
    } cases[] = {{"  -12.5", 4}, {"5.", 2}, {".5", 2}, {".", 0},   {"1.2.3", 0},
                 {"12 ", 0},     {"+", 0},  {"", 0},   {"007", 3}, {"1a", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(decimal_number_length(c.text), c.n) << "'" << c.text << "'";
    EXPECT_TRUE(is_all_digits("0123"));
    EXPECT_FALSE(is_all_digits(""));
    EXPECT_FALSE(is_all_digits("-1"));
}

TEST(NumberText, RoundingRules) {
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    EXPECT_EQ(round_to_int(2.5), 3);
    EXPECT_EQ(round_to_int(-2.5), -3);
    EXPECT_EQ(round_to_int(2.4999), 2);
    EXPECT_EQ(round_to_int(-0.5), -1);
    EXPECT_EQ(round_to_int(0.49), 0);
    // These two land exactly on the ends of the int range. INT_MIN is a true result for the second
    // one, so a caller cannot tell it from the out-of-range answer below by value alone.
    EXPECT_EQ(round_to_int(2147483646.6), INT_MAX);
    EXPECT_EQ(round_to_int(-2147483647.6), INT_MIN);
    // Regression: reals beyond 32 bits were converted with undefined results; they now give
    // the one defined answer 0x80000000.
    EXPECT_EQ(round_to_int(1e30), INT_MIN);
    EXPECT_EQ(round_to_int(-1e30), INT_MIN);
    EXPECT_EQ(round_to_int(INFINITY), INT_MIN);
    EXPECT_EQ(round_to_int(NAN), INT_MIN);

    // A different rule from round_to_int: halves go upwards, so -1.25 gives -1.2 while 1.25 gives
    // 1.3.
    EXPECT_DOUBLE_EQ(round_to_decimals(-1.25, 1), -1.2);
    EXPECT_DOUBLE_EQ(round_to_decimals(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(round_to_decimals(-0.125, 2), -0.12);
    EXPECT_DOUBLE_EQ(round_to_decimals(3.14159, 3), 3.142);

    EXPECT_EQ(count_decimals(0.25), 2);
    EXPECT_EQ(count_decimals(1.0), 0);
    EXPECT_EQ(count_decimals(0.1), 1);
    EXPECT_EQ(count_decimals(-0.75), 2);
    // The count stops at ten for a value with no short decimal form.
    EXPECT_EQ(count_decimals(1.0 / 3.0), 10);
    EXPECT_EQ(count_decimals(0.0), 0);
    EXPECT_EQ(count_decimals(2.9999999999999996), 10);

    // In doubles 0.3 / 0.1 is 2.9999999999999996, so simply cutting off the fraction would lose a
    // step and give 0.2. With true the value goes up: 1.2 is 2.4 steps of 0.5 and becomes 3 steps,
    // 1.5.
    EXPECT_DOUBLE_EQ(snap_to_step(false, 0.1, 0.3), 3 * 0.1);
    EXPECT_DOUBLE_EQ(snap_to_step(true, 0.5, 1.2), 1.5);
    EXPECT_DOUBLE_EQ(snap_to_step(false, 0.5, 1.2), 1.0);
}

TEST(NumberText, TempFormatSharesOneBuffer) {
    // Both calls return the same buffer, so the second overwrites the text behind a. A caller must
    // copy the result before the next call.
    const char* a = temp_format("%d", 1);
    const char* b = temp_format("%s-%d", "x", 2);
    EXPECT_STREQ(b, "x-2");
    EXPECT_STREQ(a, "x-2");
    EXPECT_EQ(format_cstring("%.2f|%s", 1.005, "ok"), std::string(c_format("%.2f", 1.005)) + "|ok");
}

// format_real_trimmed and the option-text writer against printf in the C locale.
TEST(NumberText, MatchesPrintfOnRandomReals) {
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 15);
    std::uniform_int_distribution<int> decimals(0, 8);
    std::uniform_int_distribution<unsigned long long> bits;
    // The longest text is a value near 1.8e308 with 8 decimals: 309 digits, a sign, a point and 8
    // more digits, 319 characters.
    char buf[512];
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 4 == 3) {
            // Arbitrary bit patterns reach huge, tiny and subnormal values.
            unsigned long long b = bits(rng);
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v))
                continue;
        } else {
            v = mantissa(rng) * std::pow(10.0, exponent(rng));
        }
        int d = decimals(rng);

        std::snprintf(buf, sizeof buf, "%.10g", v);
        ASSERT_EQ(std::string(real_to_text(v)), buf) << v;
        ITEM_LIST list;
        list.add_key_real("K", v);
        ASSERT_EQ(std::string(list.text), std::string("K=") + buf);

        std::snprintf(buf, sizeof buf, "%.*f", d, v);
        std::string expect = buf;
        // Zeros may go only when there is a point; otherwise "100" would shrink to "1". "2.500"
        // becomes "2.5", and "1.000" becomes "1." and then "1".
        if (expect.find('.') != std::string::npos) {
            expect.erase(expect.find_last_not_of('0') + 1);
            if (expect.back() == '.')
                expect.pop_back();
        }
        // printf keeps the sign of a value that rounds to zero: -0.0001 with 3 decimals is
        // "-0.000", trimmed to "-0".
        if (expect == "-0")
            expect = "0";
        ASSERT_EQ(std::string(format_real_trimmed(v, d)), expect) << v << " " << d;
    }
}

TEST(NumberText, IgnoresACommaDecimalLocale) {
    CommaDecimalLocaleScope comma;
    // Stops here when no such locale is active, since the checks below would then pass without
    // testing anything.
    ASSERT_TRUE(comma.active()) << "no comma-decimal locale could be installed";
    for (const auto& c : kTrimCases) {
        EXPECT_EQ(format_real_trimmed(c.v, c.decimals), c.trimmed) << c.v << " " << c.decimals;
        EXPECT_EQ(format_real_zero_trimmed(c.v, c.decimals), c.zero_trimmed)
            << c.v << " " << c.decimals;
    }
    for (const char* yes : {"12.5", " -0,75 ", ".5"})
        EXPECT_TRUE(is_number_text(yes)) << yes;
    EXPECT_EQ(decimal_number_length("  -12.5"), 4);
    EXPECT_EQ(real_to_text(0.1), "0.1");
    EXPECT_EQ(real_to_text(1e-5), "1e-05");
    EXPECT_EQ(real_to_text_fixed(2.5, 2), "2.50");
    EXPECT_DOUBLE_EQ(parse_real("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(parse_real("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(c_atof("1.25e1"), 12.5);
    EXPECT_EQ(format_cstring("%.3f", 1.5), "1.500");
    EXPECT_STREQ(temp_format("%g", 0.5), "0.5");
    ITEM_LIST list;
    // 7.25 is exact in binary, so printf rounds the tie to the even digit and gives 7.2.
    list.add_key_real("Width", 0.125).add_real(3.5).add_formatted("%.1f", 7.25);
    EXPECT_EQ(list.text, "Width=0.125, 3.5, 7.2");
    EXPECT_EQ(XString("0.5|1.5|-2.5").sorted_reals(), "-2.5|0.5|1.5");
}

} // namespace
