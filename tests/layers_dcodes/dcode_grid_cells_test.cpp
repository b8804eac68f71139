// The D Codes table's cells and column order: what each shape shows in X, Y and Angle, the
// empty count cells of an unused D code, and the comparison of each column as a table of cell
// pairs (empty first, numbers by value, letters before numbers in Y).
#include "layers_dcodes/dcode_grid_cells.h"

#include "database/DCODE_TABLE.h"
#include "foundation/units.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the grid's text functions from two sides. Each CompareCase goes through
// dcode_grid_compare as a bare pair of strings, so the ordering is tested without defining a D
// code. The GridCells fixture instead puts D codes into the test database's table and reads their
// cells back as text, with mil as the display unit. The headers are compared last, by column index
// alone.
struct CompareCase {
    const char* name;
    int column;
    const char* a;
    const char* b;
    int expected;
};

class GridCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(GridCompare, OrdersAsTheColumnWants) {
    const CompareCase& c = GetParam();
    // The result is matched exactly, so the comparison must return -1, 0 or 1 and not just a value
    // of the right sign.
    EXPECT_EQ(dcode_grid_compare(c.column, c.a, c.b), c.expected);
    EXPECT_EQ(dcode_grid_compare(c.column, c.b, c.a), -c.expected) << "antisymmetric";
}

// Several pairs are ones where number order and byte order disagree: "D9" against "D10", "9.5"
// against "10", "100" against "20". T10 before T9 shows the opposite for Y, where texts stay
// texts. The last argument makes each case's name part of the test name, so names must be unique
// and free of blanks.
INSTANTIATE_TEST_SUITE_P(Cases, GridCompare,
                         ::testing::Values(CompareCase{"NumbersNotTexts", 0, "D9", "D10", -1},
                                           CompareCase{"UsedMarkIgnored", 0, "*D12", "D11", 1},
                                           CompareCase{"SameNumber", 0, "*D12", "D12", 0},
                                           CompareCase{"ShapeLetters", 1, "C", "R", -1},
                                           CompareCase{"XAsReals", 2, "9.5", "10", -1},
                                           CompareCase{"EmptyFirst", 2, "", "0", -1},
                                           CompareCase{"BothEmpty", 4, "", "", 0},
                                           CompareCase{"YLetterBeforeNumber", 3, "Auto", "0.1", -1},
                                           CompareCase{"YToolBeforeNumber", 3, "T3", "100", -1},
                                           CompareCase{"YTextsByteByByte", 3, "D20", "T3", -1},
                                           CompareCase{"YTextsNotNumeric", 3, "T10", "T9", -1},
                                           CompareCase{"YNumbers", 3, "12", "9.5", 1},
                                           CompareCase{"CountsAsIntegers", 4, "100", "20", 1},
                                           CompareCase{"ArcsAsIntegers", 5, "3", "3", 0},
                                           CompareCase{"AnglesAsIntegers", 7, "90\xB0", "180\xB0",
                                                       -1}),
                         [](const auto& info) { return std::string(info.param.name); });

class GridCells : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        set_display_unit(k_unit_mil);
    }
    // Returns the table's own entry, so a count set through the reference shows in the next cell
    // read.
    static DIX_DESC& define(int number, int shape, int32_t x, int32_t y) {
        APERTURE a;
        a.reset(shape);
        a.x = x;
        a.y = y;
        EXPECT_TRUE(define_dcode(a, number));
        return *find_dcode(number);
    }
    static std::string cell(const DIX_DESC& e, int c) { return dcode_grid_cell(e, c).GetString(); }
};

TEST_F(GridCells, ShowEachShapeAsTheTableDoes) {
    // Sizes are stored in database units: 10 * mil reads "10" only because SetUp chose mil.
    const int32_t mil = static_cast<int32_t>(db_units_per(k_unit_mil));
    DIX_DESC& round = define(10, k_shape_circle, 10 * mil, 0);
    EXPECT_EQ(cell(round, 0), "D10");
    EXPECT_EQ(cell(round, 1), "C");
    EXPECT_EQ(cell(round, 2), "10");
    EXPECT_EQ(cell(round, 3), "0");
    EXPECT_EQ(cell(round, 4), "") << "unused: count cells empty";
    EXPECT_EQ(cell(round, 7), std::string("0\xB0"));
    // With arcs 2 and traces 1, column 6 reads 3, the sum of both and not the bare trace count.
    round.flashes = 3;
    round.arcs = 2;
    round.traces = 1;
    EXPECT_EQ(cell(round, 0), "*D10");
    EXPECT_EQ(cell(round, 4), "3");
    EXPECT_EQ(cell(round, 5), "2");
    EXPECT_EQ(cell(round, 6), "3");

    // For a fill, Y selects a word (1 gives POEX, 5 gives Auto), while X shows the stored 7 and
    // the angle stays empty.
    EXPECT_EQ(cell(define(11, k_shape_fill, 7, 1), 3), "POEX");
    EXPECT_EQ(cell(define(12, k_shape_fill, 7, 5), 3), "Auto");
    EXPECT_EQ(cell(*find_dcode(12), 2), "7");
    EXPECT_EQ(cell(*find_dcode(12), 7), "");
    // An undefined shape hides its sizes, even though 7 and 5 are stored.
    EXPECT_EQ(cell(define(13, k_shape_undefined, 7, 5), 2), "");
    EXPECT_EQ(cell(*find_dcode(13), 3), "");
}

TEST(DcodeGridHeaders, KeepTheirBlanks) {
    EXPECT_STREQ(dcode_grid_header(2), "      X     ");
    EXPECT_STREQ(dcode_grid_header(5), " (Arcs) ");
    // An index past the columns gives an empty string, not null, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(dcode_grid_header(8), "");
}

} // namespace
