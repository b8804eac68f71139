/*
 * Checks how lengths move between text, a number with its unit, and integer database units. The
 * resolution and display unit are global: UnitsScope sets them for a test, and the choice of an
 * inch or metric display unit also decides the database system. From them follow the factors that
 * the value, percent and point types use to convert, round and write. Changing the system of
 * existing data also scales it by 2.54 or its inverse, after a range check. Random round trips and
 * a comma-decimal locale finally test the pieces together.
 */
#include "foundation/units.h"

#include "foundation/values_with_units.h"
#include "support/foundation_comma_locale.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The two functions differ in how they treat extra characters. The keyword search needs the whole
// text to fit, so "mm " fails, while the word parser takes a unit from the front and reports its
// length: "inx" is inch with 2 characters matched. The short forms "m" and "mi" mean mil, not mm
// or micron.
TEST(Units, UnitWords) {
    struct {
        const char* text;
        int unit;
    } keywords[] = {{"I", 0},        {"in", 0},   {"Inch", 0}, {"inches", 0}, {"mi", 1},
                    {"m", 1},        {"mil", 1},  {"c", 2},    {"mm", 3},     {"mic", 4},
                    {"microns", -1}, {"mm ", -1}, {"um", -1},  {"", -1}};
    for (const auto& c : keywords)
        EXPECT_EQ(find_unit_keyword(c.text), c.unit) << "'" << c.text << "'";
    EXPECT_EQ(find_unit_keyword(nullptr), -1);

    struct {
        const char* text;
        int unit;
        int matched;
    } words[] = {{"m", 1, 1},    {"mm", 3, 2},     {"mic", 4, 3}, {"micron", 4, 4}, {"u", 4, 1},
                 {"um", 4, 2},   {"x", -1, 0},     {"c", 2, 1},   {"CM", 2, 2},     {"in", 0, 2},
                 {"inch", 0, 4}, {"Inches", 0, 6}, {"inx", 0, 2}, {"mil", 1, 3},    {"mils", 1, 4},
                 {"mix", 1, 2},  {"\"", -1, 0},    {"", -1, 0},   {"i", -1, 0},     {"M ", 1, 1}};
    for (const auto& c : words) {
        // The start value is one the parser cannot produce, so the check shows that a failed parse
        // still writes 0.
        int matched = -7;
        EXPECT_EQ(parse_unit_word(c.text, &matched), c.unit) << "'" << c.text << "'";
        EXPECT_EQ(matched, c.matched) << "'" << c.text << "'";
    }
}

TEST(Units, FactorsAndNames) {
    // An unknown unit on either side gives the factor 0, not an error, so a caller that multiplies
    // by it gets 0.
    EXPECT_EQ(unit_conversion_factor(k_unit_inch, k_unit_micron), 25400.0);
    EXPECT_EQ(unit_conversion_factor(k_unit_cm, k_unit_mil), 393.7007874015748);
    EXPECT_EQ(unit_conversion_factor(k_unit_none, k_unit_mm), 0.0);
    EXPECT_EQ(unit_conversion_factor(k_unit_mm, 7), 0.0);
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            EXPECT_NEAR(unit_conversion_factor(a, b) * unit_conversion_factor(b, a), 1.0, 1e-15);
    EXPECT_STREQ(unit_name(k_unit_mil), "mil");
    EXPECT_STREQ(unit_name(-1), "");
    EXPECT_STREQ(g_unit_plural_names[0], "inches");
}

TEST(Units, DisplayUnitSetsFactorsAndSystem) {
    // At resolution 100 a mil has 1000 units in the inch system, and a micron has 100 in the
    // metric one. A mil is 25.4 microns, hence 2540 there. Each factor is a power of ten and the
    // decimals are its exponent, just enough to show one database unit: 1e5 per mm needs 5.
    struct {
        int resolution;
        int unit;
        double factor;
        double per_mil;
        int decimals;
        bool metric;
    } cases[] = {
        {100, k_unit_inch, 1e6, 1000, 6, false},     {100, k_unit_mil, 1000, 1000, 3, false},
        {100, k_unit_cm, 1e6, 2540, 6, true},        {100, k_unit_mm, 1e5, 2540, 5, true},
        {100, k_unit_micron, 100, 2540, 2, true},    {1000, k_unit_inch, 1e7, 10000, 7, false},
        {1000, k_unit_mil, 10000, 10000, 4, false},  {1000, k_unit_mm, 1e6, 25400, 6, true},
        {1000, k_unit_micron, 1000, 25400, 3, true},
    };
    for (const auto& c : cases) {
        UnitsScope units(c.resolution, c.unit);
        EXPECT_EQ(g_user_unit_factor, c.factor) << c.resolution << " " << c.unit;
        EXPECT_DOUBLE_EQ(g_db_units_per_mil, c.per_mil) << c.resolution << " " << c.unit;
        EXPECT_EQ(g_user_unit_decimals, c.decimals) << c.resolution << " " << c.unit;
        EXPECT_EQ(METRIC_UNITS != 0, c.metric);
        EXPECT_EQ(current_user_unit(), c.unit);
        EXPECT_DOUBLE_EQ(db_units_per(c.unit), c.factor);
    }
    UnitsScope units(100, k_unit_mm);
    // An unknown display unit is ignored and the previous one stays in force.
    set_display_unit(9);
    EXPECT_EQ(current_user_unit(), k_unit_mm);
    EXPECT_EQ(db_units_per(5), 0.0);
}

// The same physical length has different counts in the two systems. One inch is 25.4 * 100000 =
// 2540000 units in metric; in the inch system it is 1000000, so a mm there is 1000000 / 25.4,
// about 39370.08.
TEST(Units, DatabaseUnitsPerUnitInBothSystems) {
    UnitsScope units(100, k_unit_mm);
    EXPECT_DOUBLE_EQ(db_units_per(k_unit_inch), 2540000.0);
    EXPECT_DOUBLE_EQ(db_units_per(k_unit_micron), 100.0);
    set_display_unit(k_unit_inch);
    EXPECT_DOUBLE_EQ(db_units_per(k_unit_mm), 100000 / 2.54);
    EXPECT_DOUBLE_EQ(db_units_per(k_unit_mil), 1000.0);
}

// The second argument tells whether the other system is metric; if it is the one in use, the
// factor is 1. Otherwise the first argument gives the direction: true converts from the current
// system to the other, false back from it.
TEST(Units, UnitSystemFactor) {
    UnitsScope units(100, k_unit_inch);
    EXPECT_EQ(unit_system_factor(true, false), 1.0);
    EXPECT_EQ(unit_system_factor(true, true), 2.54);
    EXPECT_EQ(unit_system_factor(false, true), 0.39370078740157477);
    set_display_unit(k_unit_mm);
    EXPECT_EQ(unit_system_factor(true, false), 0.39370078740157477);
    EXPECT_EQ(unit_system_factor(false, false), 2.54);
}

int g_conversions = 0;
// Stands in for the routine that converts the database, so the test can count how often a change
// calls it.
void count_conversion() {
    ++g_conversions;
}

TEST(Units, ChangeUnitSystemConvertsOrRefuses) {
    UnitsScope units(100, k_unit_inch);
    set_convert_database_units_hook(count_conversion);
    g_conversions = 0;

    // Inch and mil share one system, so no data is converted and no bounds are needed.
    EXPECT_TRUE(change_unit_system(k_unit_mil, nullptr));
    EXPECT_EQ(g_conversions, 0);
    EXPECT_EQ(g_file_scale, 1.0);

    // 393700787 * 2.54 is just under 1000000000, the largest valid coordinate, so these bounds
    // still fit after the change.
    const int fits[4] = {0, 0, 393700787, -393700787};
    EXPECT_TRUE(change_unit_system(k_unit_mm, fits));
    EXPECT_EQ(g_conversions, 1);
    EXPECT_EQ(current_user_unit(), k_unit_mm);
    EXPECT_EQ(g_file_scale, 2.54);

    set_display_unit(k_unit_inch);
    // 400000000 * 2.54 = 1016000000 is out of range. The change must be refused before anything
    // happens: the hook is not called, and unit and system stay as they were.
    const int too_big[4] = {0, 400000000, 10, 10};
    EXPECT_FALSE(change_unit_system(k_unit_mm, too_big));
    EXPECT_EQ(g_conversions, 1);
    EXPECT_EQ(current_user_unit(), k_unit_inch);
    EXPECT_EQ(METRIC_UNITS, 0);

    // set_display_unit switches the system without converting data, so the counter is still 1
    // here. The same bounds now pass, because going from metric to inch divides them by 2.54.
    set_display_unit(k_unit_micron);
    EXPECT_TRUE(change_unit_system(k_unit_mil, too_big));
    EXPECT_EQ(g_conversions, 2);
    EXPECT_DOUBLE_EQ(g_file_scale, 1 / 2.54);
    set_convert_database_units_hook(nullptr);
}

TEST(Units, ScalingForUnitChange) {
    UnitsScope units(100, k_unit_inch);
    g_file_scale = 2.54;
    double p[2] = {1.0, -2.0};
    scale_real_point_for_unit_change(p);
    EXPECT_DOUBLE_EQ(p[0], 2.54);
    EXPECT_DOUBLE_EQ(p[1], -5.08);
    int v[3] = {1, -1, 100};
    g_file_scale = 2.5;
    // Both pointers are inclusive, so the last element is scaled too. Halves round away from zero:
    // 1 * 2.5 becomes 3 and -1 * 2.5 becomes -3.
    scale_ints_for_unit_change(&v[0], &v[2]);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], -3);
    EXPECT_EQ(v[2], 250);
}

TEST(ValueWithUnits, ReadsNumberAndUnitWord) {
    UnitsScope units(100, k_unit_mm);
    // Either a point or a comma serves as the decimal sign. A word that is no unit leaves the
    // default in place, so "3 furlongs" is 3 mil here, and text without a number reads as 0 and
    // not as an error.
    struct {
        const char* text;
        int default_unit;
        double value;
        int unit;
    } cases[] = {{".5mm", k_unit_inch, 0.5, k_unit_mm},
                 {"2,5", k_unit_inch, 2.5, k_unit_inch},
                 {"3 furlongs", k_unit_mil, 3, k_unit_mil},
                 {"10 mils", k_unit_mm, 10, k_unit_mil},
                 {" -4 um", k_unit_mm, -4, k_unit_micron},
                 {"1.5\"", k_unit_mm, 1.5, k_unit_inch},
                 {"7 Inches", k_unit_mm, 7, k_unit_inch},
                 {"", k_unit_cm, 0, k_unit_cm},
                 {"x", k_unit_cm, 0, k_unit_cm}};
    for (const auto& c : cases) {
        VALUE_WITH_UNITS v(c.text, c.default_unit);
        EXPECT_DOUBLE_EQ(v.value, c.value) << c.text;
        EXPECT_EQ(v.unit, c.unit) << c.text;
    }
    // Without a given default, the display unit applies.
    VALUE_WITH_UNITS current("0.1");
    EXPECT_EQ(current.unit, k_unit_mm);

    VALUE_WITH_UNITS area = VALUE_WITH_UNITS::from_area_text("2.5 mmSq", k_unit_inch);
    EXPECT_DOUBLE_EQ(area.value, 2.5);
    EXPECT_EQ(area.unit, k_unit_mm);
    // The area suffix may stand alone or in capitals; with no unit before it, the default is used.
    area = VALUE_WITH_UNITS::from_area_text("4 sq", k_unit_mil);
    EXPECT_EQ(area.unit, k_unit_mil);
    area = VALUE_WITH_UNITS::from_area_text("3 MILSQ");
    EXPECT_EQ(area.unit, k_unit_mil);
}

TEST(ValueWithUnits, ConvertsToDatabaseUnits) {
    UnitsScope units(100, k_unit_mm);
    EXPECT_EQ(g_user_unit_factor, 100000);
    // 1 inch is 25.4 mm, and a mm is 100000 units here.
    EXPECT_EQ(VALUE_WITH_UNITS(1, k_unit_inch).to_db(), 2540000);
    // -0.000005 mm is exactly half a unit below zero and rounds away from it, to -1.
    EXPECT_EQ(VALUE_WITH_UNITS(-0.000005, k_unit_mm).to_db(), -1);
    // A value without a unit has no length, and 0x7FFFFFFF marks that. The same number is the
    // upper limit for lengths that are too large, so the two cases look alike to the caller.
    EXPECT_EQ(VALUE_WITH_UNITS(1, k_unit_none).to_db(), 0x7FFFFFFF);
    // Regression: a length beyond 32 bits was converted with an undefined result.
    EXPECT_EQ(VALUE_WITH_UNITS(1e30, k_unit_mm).to_db(), 0x7FFFFFFF);
    EXPECT_EQ(VALUE_WITH_UNITS(-1e30, k_unit_mm).to_db(), static_cast<int>(0x80000000));
    // Sizes cannot be negative, so -1 is free to report both a negative value and a missing unit.
    EXPECT_EQ(VALUE_WITH_UNITS(-1, k_unit_mm).to_db_size(), -1);
    EXPECT_EQ(VALUE_WITH_UNITS(1, k_unit_none).to_db_size(), -1);
    EXPECT_EQ(VALUE_WITH_UNITS(2, k_unit_micron).to_db_size(), 200);
    // The factor applies once for each dimension: 2 * 100000 * 100000 = 2e10.
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(2, k_unit_mm).to_db_area(), 2e10);
    EXPECT_TRUE(std::isinf(VALUE_WITH_UNITS(2, k_unit_none).to_db_area()));

    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(25400, k_unit_micron).in_unit(k_unit_inch), 1.0);
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(1, k_unit_inch).in_unit(k_unit_micron), 25400);
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(1, k_unit_inch).in_display_unit(), 25.4);
    // The base unit of a system is the inch or the centimetre, not the display unit: with mm
    // shown, one inch gives 2.54.
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(1, k_unit_inch).in_db_system(), 2.54);
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(1, k_unit_cm).in_db_system(), 1.0);
    set_display_unit(k_unit_mil);
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS(2.54, k_unit_cm).in_db_system(), 1.0);

    VALUE_WITH_UNITS v;
    // set_db and set_display both take the display unit, mil at this point, where 1000 units make
    // one mil.
    v.set_db(2500);
    EXPECT_EQ(v.unit, k_unit_mil);
    EXPECT_DOUBLE_EQ(v.value, 2.5);
    v.set_display(4);
    EXPECT_EQ(v.to_db(), 4000);

    VALUE_WITH_UNITS english(1, k_unit_mil);
    VALUE_WITH_UNITS metric(0.025, k_unit_mm);
    // Picks the first value in the inch system and the second in the metric one, already
    // converted: 1 mil is 1000 units, 0.025 mm is 2500.
    EXPECT_EQ(pick_by_unit_system(&english, &metric), 1000);
    set_display_unit(k_unit_mm);
    EXPECT_EQ(pick_by_unit_system(&english, &metric), 2500);
}

// The unit is left out where the reader would assume it anyway, that is, when it equals the given
// default or, with no argument, the display unit. Zero needs no unit at all. Reading a text back
// must use the same default it was written with, or a bare number changes its meaning.
TEST(ValueWithUnits, Texts) {
    UnitsScope units(100, k_unit_inch);
    EXPECT_EQ(VALUE_WITH_UNITS(0, k_unit_mm).to_text_unit(k_unit_inch), "0");
    EXPECT_EQ(VALUE_WITH_UNITS(2.5, k_unit_mm).to_text_unit(k_unit_inch), "2.5 mm");
    EXPECT_EQ(VALUE_WITH_UNITS(2.5, k_unit_inch).to_text_unit(k_unit_inch), "2.5");
    EXPECT_EQ(VALUE_WITH_UNITS(2.5, k_unit_inch).to_text(), "2.5");
    EXPECT_EQ(VALUE_WITH_UNITS(2.5, k_unit_inch).to_text_with_unit(), "2.5 inch");
    EXPECT_EQ(VALUE_WITH_UNITS(0.1, k_unit_mm).to_text_with_unit(), "0.1 mm");
    EXPECT_EQ(VALUE_WITH_UNITS(3, k_unit_mil).to_area_text(k_unit_inch), "3 milSq");
    EXPECT_EQ(VALUE_WITH_UNITS(3, k_unit_mil).to_area_text(k_unit_mil), "3");
    EXPECT_EQ(VALUE_WITH_UNITS(0, k_unit_mil).to_area_text(), "0");
    VALUE_WITH_UNITS back = VALUE_WITH_UNITS::from_area_text(
        VALUE_WITH_UNITS(3.25, k_unit_mm).to_area_text(k_unit_inch), k_unit_inch);
    EXPECT_DOUBLE_EQ(back.value, 3.25);
    EXPECT_EQ(back.unit, k_unit_mm);
}

TEST(ValueOrPercent, ReadsAndWrites) {
    UnitsScope units(100, k_unit_mm);
    VALUE_OR_PERCENT p("150%");
    EXPECT_TRUE(p.is_percent);
    // A percentage depends on the base passed in: 150% of 200 is 300, and -50% of 3 is -1.5,
    // rounded to -2. A plain length ignores the base, so 0.1 mm is 10000 units whatever is passed.
    EXPECT_EQ(p.to_db(200), 300);
    EXPECT_EQ(p.to_text(), "150%");
    EXPECT_EQ(VALUE_OR_PERCENT("-50 %").to_db(3), -2);
    EXPECT_EQ(VALUE_OR_PERCENT("0%").to_text(), "0");
    VALUE_OR_PERCENT v("0.1");
    EXPECT_FALSE(v.is_percent);
    EXPECT_EQ(v.unit, k_unit_mm);
    EXPECT_EQ(v.to_db(1), 10000);
    EXPECT_EQ(v.to_text(), "0.1 mm");
    EXPECT_EQ(VALUE_OR_PERCENT("2 mil").to_text(), "2 mil");
    // A default-constructed object holds no usable length and reports it with the same marker as a
    // value without a unit.
    EXPECT_EQ(VALUE_OR_PERCENT().to_db(5), 0x7FFFFFFF);
}

TEST(PointWithUnits, ConvertsRoundsAndWrites) {
    UnitsScope units(100, k_unit_mm);
    POINT_WITH_UNITS p;
    p.from_db(150000, -250, k_unit_mm);
    EXPECT_DOUBLE_EQ(p.x, 1.5);
    EXPECT_DOUBLE_EQ(p.y, -0.0025);
    // Dividing by 100000 and converting back must give the same integers, including the small
    // negative one.
    EXPECT_EQ(p.to_db(), lPOINT(150000, -250));
    POINT_WITH_UNITS in = p.convert(k_unit_micron);
    EXPECT_DOUBLE_EQ(in.x, 1500);
    EXPECT_EQ(in.unit, k_unit_micron);
    EXPECT_EQ(p.convert(k_unit_mm).x, p.x);

    CString text;
    // The unit is written once, after the second coordinate and without a blank, and is dropped
    // when both are zero.
    p.to_text(text, ", ");
    EXPECT_EQ(text, "1.5, -0.0025mm");
    POINT_WITH_UNITS zero{0, 0, k_unit_mm};
    zero.to_text(text, " ");
    EXPECT_EQ(text, "0 0");

    POINT_WITH_UNITS r{12.3456, 15.55, k_unit_mm};
    // The number of decimals kept depends on the unit: one for mm in this case, three for inch
    // below.
    r.round_for_display();
    EXPECT_DOUBLE_EQ(r.x, 12.3);
    EXPECT_DOUBLE_EQ(r.y, 15.6);
    POINT_WITH_UNITS s{0.123456, 7.0, k_unit_inch};
    s.round_for_display();
    EXPECT_DOUBLE_EQ(s.x, 0.123);
    RESOLUTION = 1000;
    POINT_WITH_UNITS t{0.5, 0.25, k_unit_mil};
    t.round_for_display();
    EXPECT_DOUBLE_EQ(t.y, 0.25);
}

// inch, mil, cm, mm and micron through database units and back, at both resolutions and in
// both database systems, stay within one database unit.
TEST(Units, RoundTripsThroughDatabaseUnitsStayWithinOneUnit) {
    // A fixed seed makes a failing value come up again in the next run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> fraction(-1.0, 1.0);
    for (int resolution : {100, 1000}) {
        for (int db_unit : {k_unit_inch, k_unit_mm}) {
            UnitsScope units(resolution, db_unit);
            for (int unit = 0; unit < 5; ++unit) {
                // Stay inside the valid coordinate range of +/-1e9 database units.
                const double limit = 1e9 / db_units_per(unit);
                for (int i = 0; i < 2000; ++i) {
                    double typed = fraction(rng) * limit;
                    VALUE_WITH_UNITS v(typed, unit);
                    int db = v.to_db();
                    POINT_WITH_UNITS p;
                    // The y coordinate gets the negated value, so each pass also tests the other
                    // sign.
                    p.from_db(db, -db, unit);
                    // Rounding to an integer may move a value by at most half a unit; the small
                    // addition allows for floating-point error in the comparison itself.
                    ASSERT_LE(std::fabs(p.x * db_units_per(unit) - typed * db_units_per(unit)),
                              0.5 + 1e-6)
                        << resolution << " " << unit << " " << typed;
                    ASSERT_LE(std::abs(p.to_db().x - db), 1);
                    ASSERT_LE(std::abs(p.to_db().y + db), 1);
                    // Through the text the user sees and types.
                    VALUE_WITH_UNITS shown(v.to_text_with_unit(), k_unit_none);
                    // The text is read with no default unit, so it must carry its own; otherwise
                    // to_db would return the marker value and the difference would be huge.
                    ASSERT_LE(std::abs(shown.to_db() - db), 1) << v.to_text_with_unit();
                }
            }
        }
    }
}

TEST(Units, TextsIgnoreACommaDecimalLocale) {
    CommaDecimalLocaleScope comma;
    // Stops the test here when the locale is not in effect, since the checks below would then pass
    // without testing anything.
    ASSERT_TRUE(comma.active()) << "no comma-decimal locale could be installed";
    UnitsScope units(100, k_unit_mm);
    EXPECT_EQ(VALUE_WITH_UNITS(2.5, k_unit_mil).to_text(), "2.5 mil");
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS("2.25mm", k_unit_inch).value, 2.25);
    // Both decimal signs are read alike, and written text keeps the point, so values saved under
    // one locale can be read under another.
    EXPECT_DOUBLE_EQ(VALUE_WITH_UNITS("2,25mm", k_unit_inch).value, 2.25);
    EXPECT_EQ(VALUE_OR_PERCENT("12.5%").to_text(), "12.5%");
}

} // namespace
