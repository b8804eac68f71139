#include "database/DCODES_LIST.h"

#include "database/DCODE_TABLE.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class DcodeRangesTest : public ApertureEnv {
protected:
    static void define_numbers(std::initializer_list<int> numbers) {
        for (int n : numbers)
            ASSERT_TRUE(define_dcode(APERTURE(), n));
    }
};

TEST_F(DcodeRangesTest, RunsOfTheTable) {
    define_numbers({11, 12, 20, 22, 23});
    const DCODES_LIST list(nullptr, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], DC_RANGE(10, 12));
    EXPECT_EQ(list[1], DC_RANGE(20, 20));
    EXPECT_EQ(list[2], DC_RANGE(22, 23));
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
    remove_dcode(find_dcode(12));
    remove_dcode(find_dcode(13));
    EXPECT_EQ(format_dcode_range(DC_RANGE(10, 14)), "10-14");
}

TEST_F(DcodeRangesTest, ParsingRanges) {
    define_numbers({15, 300});
    DC_RANGE r;
    ASSERT_TRUE(parse_dcode_range(r, "a"));
    EXPECT_EQ(r, DC_RANGE(10, 300));
    ASSERT_TRUE(parse_dcode_range(r, ""));
    EXPECT_EQ(r, DC_RANGE(10, 300));
    ASSERT_TRUE(parse_dcode_range(r, "15 - 17"));
    EXPECT_EQ(r, DC_RANGE(15, 17));
    EXPECT_FALSE(parse_dcode_range(r, "3"));
    EXPECT_EQ(error_codes(), std::vector<int>{18});
    EXPECT_FALSE(parse_dcode_range(r, "Alle"));
    EXPECT_FALSE(parse_dcode_range(r, "x-y"));
    EXPECT_TRUE(check_dcode_range(DC_RANGE(4, 99999)));
    EXPECT_FALSE(check_dcode_range(DC_RANGE(20, 10)));
}

} // namespace
