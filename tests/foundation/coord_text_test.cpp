#include "foundation/coord_text.h"

#include "support/foundation_comma_locale.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::array<int32_t, 4> kInvalidBox{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};

TEST(CoordText, ParsePoint) {
    UnitsScope units(100, k_unit_mm);
    struct {
        const char* text;
        lPOINT p;
    } cases[] = {{"1 2", {100000, 200000}},
                 {"  -1.5\t0.25", {-150000, 25000}},
                 {"1", lPOINT::invalid()},
                 {"", lPOINT::invalid()},
                 {"x 1", lPOINT::invalid()},
                 {"inf 1", lPOINT::invalid()},
                 {"nan 1", lPOINT::invalid()},
                 // Regression: coordinates beyond 32 bits were converted with undefined results.
                 {"1e30 0", lPOINT::invalid()},
                 {"0 -1e30", lPOINT::invalid()},
                 {"0.000005 -0.000005", {1, -1}}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_point(c.text), c.p) << "'" << c.text << "'";
}

TEST(CoordText, ParsePointWithUnit) {
    UnitsScope units(100, k_unit_inch);
    EXPECT_EQ(parse_point_with_unit("1 2 mm"), lPOINT(100000 / 2.54 + 0.5, 200000 / 2.54 + 0.5));
    EXPECT_EQ(parse_point_with_unit("1 2 mils"), lPOINT(1000, 2000));
    EXPECT_EQ(parse_point_with_unit("1 2"), lPOINT::invalid());
    EXPECT_EQ(parse_point_with_unit("1 2 furlong"), lPOINT::invalid());
    EXPECT_EQ(parse_point_with_unit("12mm"), lPOINT::invalid());
    EXPECT_EQ(parse_point_with_unit("1e30 2 mm"), lPOINT::invalid());
}

TEST(CoordText, ParseBox) {
    UnitsScope units(100, k_unit_mil);
    std::array<int32_t, 4> expected{0, 0, 1500, -2000};
    EXPECT_EQ(parse_box("( 0 , 0 ) ( 1.5 , -2 )"), expected);
    EXPECT_EQ(parse_box("(0,0)(1.5,-2)"), expected);
    EXPECT_EQ(parse_box("(0,0)(1.5)"), kInvalidBox);
    EXPECT_EQ(parse_box("0,0,1,1"), kInvalidBox);
    EXPECT_EQ(parse_box("(0,0)(1e30,1)"), kInvalidBox);
    std::array<int32_t, 4> normalised{1000, 1000, 2000, 2000};
    EXPECT_EQ(parse_box_normalised("(2,2)(1,1)"), normalised);
}

TEST(CoordText, ParseLengthsAndReals) {
    UnitsScope units(100, k_unit_inch);
    EXPECT_EQ(parse_length("5 mm"), std::lround(500000 / 2.54));
    EXPECT_EQ(parse_length("5mils"), 5000);
    EXPECT_EQ(parse_length("5 microns"), 5000000);
    EXPECT_EQ(parse_length("5 um"), 5000000);
    EXPECT_EQ(parse_length("2.54"), 2540000);
    EXPECT_EQ(parse_length("abc"), 0);
    EXPECT_EQ(text_to_db("1,5"), 1500000);
    EXPECT_EQ(text_to_db(".5"), 500000);
    EXPECT_EQ(text_to_db("1e30"), 0x7FFFFFFF);
    int a = 0;
    int b = 0;
    CString ta("1 mil");
    CString tb("2");
    parse_lengths({{&a, &ta}, {&b, &tb}});
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 2000000);

    double pair[2] = {0, 0};
    parse_real_pair(pair, " 1.5 -2");
    EXPECT_EQ(pair[0], 1.5);
    EXPECT_EQ(pair[1], -2);
    parse_real_pair(pair, "3");
    EXPECT_TRUE(std::isinf(pair[0]));
}

TEST(CoordText, DisplayAndDatabasePoints) {
    UnitsScope units(1000, k_unit_mil);
    EXPECT_EQ(display_to_db_point(1.5, -0.00005), lPOINT(15000, -1));
    EXPECT_EQ(display_to_db_point(1e30, 0), lPOINT::invalid());
    double out[2];
    db_to_display_point(out, 25000, -5);
    EXPECT_DOUBLE_EQ(out[0], 2.5);
    EXPECT_DOUBLE_EQ(out[1], -0.0005);
}

TEST(CoordText, WritesLengthsAndPoints) {
    UnitsScope units(100, k_unit_inch);
    EXPECT_EQ(g_user_unit_decimals, 6);
    EXPECT_EQ(db_to_text(1500000), "1.5");
    EXPECT_EQ(db_to_text(1234567), "1.2346");
    EXPECT_EQ(db_to_text(-1), "0");
    EXPECT_EQ(point_to_text(1500000, -250000, ", ", true), "1.5, -0.25 inch");
    EXPECT_EQ(point_to_text(1, 0, " ", false), "0.000001 0");
    EXPECT_EQ(point_to_xy_text(2000000, 0), "X=2 Y=0 inch");
    CString a;
    CString b;
    lengths_to_text({{&a, 1234567}, {&b, -100}});
    EXPECT_EQ(a, "1.234567");
    EXPECT_EQ(b, "-0.0001");
}

TEST(CoordText, AreaText) {
    UnitsScope units(100, k_unit_inch);
    // 2 square inches.
    EXPECT_EQ(area_to_text(2e12, true, -1), "2 inches\xC2\xB2");
    EXPECT_EQ(area_to_text(0, true, -1), "0 mils\xC2\xB2");
    EXPECT_EQ(area_to_text(0, false, -1), "0");
    // A tiny area in inch falls back to mil: 0.5 square mil.
    EXPECT_EQ(area_to_text(500000, true, -1), "0.5 mils\xC2\xB2");
    // Tinier still: the "%g" text keeps its exponent.
    EXPECT_EQ(area_to_text(1e-4, false, -1), "1e-10");
    set_display_unit(k_unit_cm);
    EXPECT_EQ(area_to_text(5e5, true, -1), "0.00005 mm\xC2\xB2");
    EXPECT_EQ(area_to_text(1e6, true, -1), "0.000001 cm\xC2\xB2");
    set_display_unit(k_unit_mm);
    EXPECT_EQ(area_to_text(2.5e10, false, 1), "2.5");
}

TEST(CoordText, ValidCoordinates) {
    EXPECT_TRUE(is_valid_coord(1000000000));
    EXPECT_TRUE(is_valid_coord(-1000000000));
    EXPECT_FALSE(is_valid_coord(1000000001));
    EXPECT_FALSE(is_valid_coord(-1000000001));
}

TEST(CoordText, IgnoresACommaDecimalLocale) {
    CommaDecimalLocaleScope comma;
    ASSERT_TRUE(comma.active()) << "no comma-decimal locale could be installed";
    UnitsScope units(100, k_unit_mm);
    EXPECT_EQ(parse_point("1.5 2.25"), lPOINT(150000, 225000));
    std::array<int32_t, 4> box{0, 0, 150000, -200000};
    EXPECT_EQ(parse_box("(0,0)(1.5,-2)"), box);
    EXPECT_EQ(point_to_text(150000, 225000, " ", true), "1.5 2.25 mm");
    EXPECT_EQ(area_to_text(2.5e10, false, -1), "2.5");
    EXPECT_EQ(parse_length("0.5 mm"), 50000);
}

} // namespace
