/*
 * Checks lists of D code ranges: how they are built from the table, from numbers or from typed
 * text, how they are walked, and how they are written back. Most results depend on the global D
 * code table at the moment of the call, as "All" and an empty text read as the table's own
 * numbers, and "All" is written only for a list that covers exactly those. The fixture starts each
 * test with D10 defined, so the numbers a test defines come on top of that one.
 */
#include "database/DCODES_LIST.h"

#include "database/DCODE_TABLE.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class DcodeRangesTest : public ApertureEnv {
protected:
    // Returns void because ASSERT needs it. A failure ends this helper only, and the calling test
    // goes on.
    static void define_numbers(std::initializer_list<int> numbers) {
        for (int n : numbers)
            ASSERT_TRUE(define_dcode(APERTURE(), n));
    }
};

TEST_F(DcodeRangesTest, RunsOfTheTable) {
    define_numbers({11, 12, 20, 22, 23});
    // No positions means the whole table: 10, 11, 12, 20, 22, 23 falls into three runs.
    const DCODES_LIST list(nullptr, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], DC_RANGE(10, 12));
    EXPECT_EQ(list[1], DC_RANGE(20, 20));
    EXPECT_EQ(list[2], DC_RANGE(22, 23));
    // Positions count from 0 in the table's number order, so 1, 2 and 4 pick 11, 12 and 22.
    const int positions[] = {1, 2, 4};
    const DCODES_LIST chosen(positions, 3);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], DC_RANGE(11, 12));
    EXPECT_EQ(chosen[1], DC_RANGE(22, 22));
}

TEST_F(DcodeRangesTest, EmptyTableGivesNoRanges) {
    remove_dcode(find_dcode(10));
    ASSERT_EQ(g_dcode_table.count, 0);
    EXPECT_TRUE(DCODES_LIST(nullptr, 0).empty());
}

TEST_F(DcodeRangesTest, AllIsWrittenOnlyWithoutGaps) {
    define_numbers({11, 12, 13, 14});
    EXPECT_EQ(format_dcode_range(DC_RANGE(10, 14)), "All");
    EXPECT_EQ(format_dcode_range(DC_RANGE(10, 10)), "10");
    // Both ends of 10-14 are still defined, but with 12 and 13 gone the range no longer matches
    // the table, so its numbers are written out.
    remove_dcode(find_dcode(12));
    remove_dcode(find_dcode(13));
    EXPECT_EQ(format_dcode_range(DC_RANGE(10, 14)), "10-14");
}

TEST_F(DcodeRangesTest, ParsingRanges) {
    define_numbers({15, 300});
    DC_RANGE r;
    // A single range cannot show gaps, so "a" gives the smallest and largest number, 10 to 300,
    // though only 10, 15 and 300 are defined.
    ASSERT_TRUE(parse_dcode_range(r, "a"));
    EXPECT_EQ(r, DC_RANGE(10, 300));
    ASSERT_TRUE(parse_dcode_range(r, ""));
    EXPECT_EQ(r, DC_RANGE(10, 300));
    // The numbers need not exist: 16 and 17 are not in the table.
    ASSERT_TRUE(parse_dcode_range(r, "15 - 17"));
    EXPECT_EQ(r, DC_RANGE(15, 17));
    EXPECT_FALSE(parse_dcode_range(r, "3"));
    EXPECT_EQ(error_codes(), std::vector<int>{18});
    // A prefix of "All" is accepted, but not a longer word.
    EXPECT_FALSE(parse_dcode_range(r, "Alle"));
    EXPECT_FALSE(parse_dcode_range(r, "x-y"));
    // 4 and 99999 are the outermost numbers allowed, both included.
    EXPECT_TRUE(check_dcode_range(DC_RANGE(4, 99999)));
    EXPECT_FALSE(check_dcode_range(DC_RANGE(20, 10)));
}

} // namespace

namespace {

// One case of the range grammar: the D codes of the table, the text typed, whether it reads,
// the ranges read and the text the list is written back as.
struct RangeTextCase {
    const char* name;
    std::vector<int> table; // besides D10, which the fixture keeps
    const char* text;
    bool valid;
    std::vector<DC_RANGE> ranges;
    const char* written; // nullptr: not checked
};

class RangeTextTest : public ApertureEnv, public ::testing::WithParamInterface<RangeTextCase> {};

TEST_P(RangeTextTest, ReadsAndWritesBack) {
    const RangeTextCase& c = GetParam();
    for (int n : c.table)
        ASSERT_TRUE(define_dcode(APERTURE(), n));
    DCODES_LIST list;
    EXPECT_EQ(list.from_text(c.text), c.valid);
    if (c.valid) {
        // Compared only for valid text, since a failed read may leave ranges behind.
        EXPECT_EQ(std::vector<DC_RANGE>(list.begin(), list.end()), c.ranges);
    }
    if (c.written)
        EXPECT_EQ(list.to_text().text, c.written);
}

// Reading keeps the ranges as typed and does not join them: "10, 11, 20" stays three ranges, yet
// is written as "All" because together they cover the table. In "All, 20" the first range is the
// whole table, 10 to 13, while 20 lies outside it, so just that range becomes "All". A table
// holding D10 alone writes the number.
const RangeTextCase k_range_text_cases[] = {
    {"ExampleOfTheMessage",
     {},
     "15-17, 200, 302-400",
     true,
     {{15, 17}, {200, 200}, {302, 400}},
     "15-17, 200, 302-400"},
    {"BlanksAroundDashAndEmptyItem",
     {},
     "15 - 17,, 200",
     true,
     {{15, 17}, {200, 200}},
     "15-17, 200"},
    {"LargerNumberFirst", {}, "12-10", false, {}, nullptr},
    {"BelowFour", {}, "3", false, {}, nullptr},
    {"AboveTheLargest", {}, "100000", false, {}, nullptr},
    {"NoNumber", {}, "x", false, {}, nullptr},
    {"LowerCasePrefixOfAll", {11, 12, 20}, "al", true, {{10, 12}, {20, 20}}, "All"},
    {"AllAsAnItem", {11, 12, 13}, "All, 20", true, {{10, 13}, {20, 20}}, "All, 20"},
    {"EmptyTextIsEveryDcode", {11}, "", true, {{10, 11}}, "All"},
    {"EveryDcodeNamedSeparately",
     {11, 20},
     "10, 11, 20",
     true,
     {{10, 10}, {11, 11}, {20, 20}},
     "All"},
    {"OneDcodeTableWritesTheNumber", {}, "10", true, {{10, 10}}, "10"},
    {"WholeTableIsAll", {11, 12}, "10-12", true, {{10, 12}}, "All"},
    {"MissingNumberIsNeverAll", {11, 12}, "10-13", true, {{10, 13}}, "10-13"},
    {"TrailingCharactersIgnored", {}, "15-17x", true, {{15, 17}}, "15-17"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RangeTextTest, ::testing::ValuesIn(k_range_text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DcodeRangesTest, FromNumbersJoinsRuns) {
    DCODES_LIST list;
    list.from_numbers({10, 11, 12, 20});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], DC_RANGE(10, 12));
    EXPECT_EQ(list[1], DC_RANGE(20, 20));
    EXPECT_EQ(list.count(), 4);
    EXPECT_TRUE(list.contains(11));
    EXPECT_FALSE(list.contains(13));
    // 10-12, 20 is every D code of the table only when the table holds just these.
    define_numbers({11, 12, 20});
    // The list itself has not changed since it was built. Only the table has, and the text follows
    // it.
    EXPECT_EQ(list.to_text().text, "All");
    define_numbers({30});
    EXPECT_EQ(list.to_text().text, "10-12, 20");
}

TEST_F(DcodeRangesTest, ForEachVisitsInListOrderAndStops) {
    DCODES_LIST list;
    list.push_back(DC_RANGE(20, 21));
    // A reversed range adds nothing to the visits or to the count: 2 + 0 + 2 = 4.
    list.push_back(DC_RANGE(12, 10)); // holds nothing
    list.push_back(DC_RANGE(5, 6));
    std::vector<int> seen;
    EXPECT_TRUE(list.for_each([&](int n) {
        seen.push_back(n);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<int>{20, 21, 5, 6}));
    EXPECT_EQ(list.count(), 4);
    seen.clear();
    // The callback's false ends the walk and becomes the result. 21 is recorded before it returns,
    // while 5 and 6 are not reached.
    EXPECT_FALSE(list.for_each([&](int n) {
        seen.push_back(n);
        return n != 21;
    }));
    EXPECT_EQ(seen, (std::vector<int>{20, 21}));
}

TEST_F(DcodeRangesTest, ConstructorFromNumber) {
    define_numbers({11, 13});
    EXPECT_EQ(DCODES_LIST(13).size(), 1u);
    // 0 stands for the whole table, split into runs; another number gives a list of just that one.
    const DCODES_LIST all(0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], DC_RANGE(10, 11));
    EXPECT_EQ(all[1], DC_RANGE(13, 13));
}

TEST_F(DcodeRangesTest, FailedItemKeepsTheRangesBeforeIt) {
    DCODES_LIST list;
    // Reading stops at 3, which is below the smallest number allowed: 15 is already in the list,
    // 20 is not read, and one error is reported.
    EXPECT_FALSE(list.from_text("15, 3, 20"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], DC_RANGE(15, 15));
    EXPECT_EQ(error_codes(), std::vector<int>{18});
}

} // namespace
