// Coordinate entry and the cursor's display without a window: the length expressions of the
// move fields, the clipboard texts Paste takes or refuses, the polar form, the range checks of
// OK, the position methods' start values and targets, and the Position bar's texts and labels
// in each display mode.
#include "app/coordinate_entry.h"
#include "app/dialog_exchange.h"

#include "support/foundation_test_env.h"

#include "database/VIEW_WINDOW.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "view/coordinate_display.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test the same start: millimetre display, an 800 by 600 client area and a view at zoom
// 1 centred on the origin. The display state, position methods, view window and unit are globals,
// so TearDown has to put them back or one test would change the next.
class CoordinateEntryTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        // The copy must be taken before set_client_size and set_view change the window.
        saved_window_ = g_view_window;
        set_display_unit(k_unit_mm);
        set_client_size(800, 600);
        set_view(1.0, 0, 0, false, false);
    }
    void TearDown() override {
        g_coordinate_display = COORDINATE_DISPLAY();
        // Entry 0 holds the method for the absolute display and entry 1 the one for the relative
        // display; tests that choose a method change these.
        g_position_methods[0] = k_position_absolute;
        g_position_methods[1] = k_position_incremental;
        g_view_window = saved_window_;
        // The fixture leaves the display in inches, not in the millimetres its tests run with.
        set_display_unit(k_unit_inch);
        FoundationTestEnv::TearDown();
    }
    // Multiplies by the factor of the current display unit, so the result means millimetres only
    // while the display is in millimetres. It rounds to the nearest unit, where a plain cast would
    // cut 2.9999 down to 2.
    static int32_t mm(double v) { return int32_t(std::llround(v * g_user_unit_factor)); }
    // The view centres on the point, which puts the cursor there.
    static void put_cursor(int32_t x, int32_t y) {
        // The current zoom is passed back in, so only the centre moves. A failing ASSERT here
        // leaves this helper but not the test that called it.
        ASSERT_TRUE(set_view(g_view_window.zoom, x, y, false, true));
        ASSERT_EQ(view_cursor(), lPOINT(x, y));
    }
    VIEW_WINDOW saved_window_;
};

// The expected length is in millimetres, not database units, because the conversion factor is read
// when the test runs. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct ExpressionCase {
    const char* name;
    const char* text;
    double mm;
};

class ExpressionTest : public CoordinateEntryTest,
                       public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(ExpressionTest, GivesTheLengthInDatabaseUnits) {
    // Both sides are whole database units, so the comparison needs no tolerance.
    EXPECT_EQ(evaluate_length_expression(GetParam().text), mm(GetParam().mm));
}

// A number without a unit takes the display's, here millimetres: "10+1inch" is 10 + 25.4 = 35.4,
// and "1inch-10mm" is 25.4 - 10 = 15.4. A zero on the right is special for both scaling operators:
// "7/0" is expected to give 7 and "10*0" to give 10, the left number in each case.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExpressionTest,
    ::testing::Values(ExpressionCase{"Plain", "12.5", 12.5}, ExpressionCase{"Negative", "-3", -3},
                      ExpressionCase{"Sum", "10+2.5", 12.5},
                      ExpressionCase{"Difference", "10-2.5", 7.5},
                      ExpressionCase{"NegativeDifference", "-10-2", -12},
                      ExpressionCase{"Product", "2*3", 6}, ExpressionCase{"Quotient", "7/2", 3.5},
                      // Division by zero reads the whole text as one length.
                      ExpressionCase{"ByZero", "7/0", 7}, ExpressionCase{"Exponent", "1e-1", 0.1},
                      ExpressionCase{"WithUnit", "1inch", 25.4},
                      ExpressionCase{"Blanks", "  4 + 1 ", 5},
                      // Each operand keeps its own unit.
                      ExpressionCase{"SumOfUnits", "10mm+5mm", 15},
                      ExpressionCase{"MixedUnits", "1inch-10mm", 15.4},
                      ExpressionCase{"UnitOnTheRightOnly", "10+1inch", 35.4},
                      ExpressionCase{"ScaledLengthWithUnit", "2*3mm", 6},
                      ExpressionCase{"LengthWithUnitHalved", "1inch/2", 12.7},
                      // An exponent's sign is no operator.
                      ExpressionCase{"SmallExponent", "1e-3", 0.001},
                      ExpressionCase{"PositiveExponent", "2.5E+1", 25},
                      ExpressionCase{"ExponentThenOperator", "1e-1+2", 2.1},
                      ExpressionCase{"ProductWithZero", "10*0", 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Regression: the operands were read as plain numbers in the display unit, so in an inch
// display "10mm+5mm" gave 15 inches.
TEST_F(CoordinateEntryTest, ExpressionOperandsKeepTheirUnitsInAnInchDisplay) {
    set_display_unit(k_unit_inch);
    // The factor for millimetres is asked for by name, since mm() would now multiply by the inch
    // factor.
    const int32_t fifteen_mm = int32_t(std::llround(15.0 * db_units_per(k_unit_mm)));
    EXPECT_EQ(evaluate_length_expression("10mm+5mm"), fifteen_mm);
    // Neither operand names a unit, so both are inches here and the sum is 2 inches.
    EXPECT_EQ(evaluate_length_expression("1+1"), int32_t(std::llround(2 * g_user_unit_factor)));
    // Regression: "1e-3" was split at its "-" into 1 and 3.
    EXPECT_EQ(evaluate_length_expression("1e-3"),
              int32_t(std::llround(0.001 * g_user_unit_factor)));
}

// One clipboard text and what must come of it. focus_first says which field takes a lone number, x
// when true and y when false; x and y are the field texts expected afterwards, and error is empty
// on success.
struct PasteCase {
    const char* name;
    const char* clipboard;
    bool focus_first;
    bool ok;
    const char* x;
    const char* y;
    const char* error;
};

class PasteTest : public CoordinateEntryTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, FillsTheFieldsOrSaysWhy) {
    const PasteCase& c = GetParam();
    // The fields start with 1 and 2, so a field that Paste should leave alone must still show its
    // start value: a lone 3.5 put into x leaves y at 2, and a refused text leaves both.
    CString x = "1", y = "2", error;
    EXPECT_EQ(paste_coordinates(c.clipboard, c.focus_first, x, y, error), c.ok);
    EXPECT_EQ(x.str(), c.x);
    EXPECT_EQ(y.str(), c.y);
    EXPECT_EQ(error.str(), c.error);
}

// A pair fills both fields whichever has the focus, as the Tab case shows. In "3--4" the first
// dash separates and the second is the sign of 4. The messages quote the clipboard text after a
// line break and a blank, so the whole string is compared, and a clipboard of blanks counts as
// having no text.
INSTANTIATE_TEST_SUITE_P(
    Clipboards, PasteTest,
    ::testing::Values(
        PasteCase{"Pair", "12.5 7", true, true, "12.5", "7", ""},
        PasteCase{"Semicolon", "12.5;7", true, true, "12.5", "7", ""},
        PasteCase{"Tab", "12.5\t7", false, true, "12.5", "7", ""},
        PasteCase{"Dash", "12.5-7", true, true, "12.5", "7", ""},
        // A leading minus is the number's sign, not a separator.
        PasteCase{"Negatives", "-12.5 -7", true, true, "-12.5", "-7", ""},
        PasteCase{"NegativeAfterDash", "3--4", true, true, "3", "-4", ""},
        PasteCase{"OneIntoX", " 3.5 ", true, true, "3.5", "2", ""},
        PasteCase{"OneIntoY", "3.5", false, true, "1", "3.5", ""},
        PasteCase{"Empty", "  ", true, false, "1", "2", "There is no text in the clipboard"},
        PasteCase{"NotANumber", "abc", true, false, "1", "2", "Text is not a valid number:\n abc"},
        PasteCase{"PairWithText", "1 b", true, false, "1", "2",
                  "Text should contain space separated pair of numbers:\n 1 b"},
        PasteCase{"Three", "1 2 3", true, false, "1", "2",
                  "There are more than two items in the clipboard:\n 1 2 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoordinateEntryTest, ThePolarFormOfTheOriginIsZeroAndPointsComeBack) {
    // Starting from -1 proves that the zeros are written by the call and not left over.
    int32_t radius = -1;
    double degrees = -1;
    polar_of_point(lPOINT(0, 0), radius, degrees);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(degrees, 0.0);
    polar_of_point(lPOINT(0, -500), radius, degrees);
    EXPECT_EQ(radius, 500);
    // Straight down is -90 rather than 270, so angles below the x axis come out negative.
    EXPECT_DOUBLE_EQ(degrees, -90.0);
    // In floating point the cosine of 90 degrees is not exactly 0, so the exact match also needs
    // the result rounded to whole units.
    EXPECT_EQ(point_of_polar(1000, 90), lPOINT(0, 1000));
    EXPECT_EQ(point_of_polar(1000, 180), lPOINT(-1000, 0));
}

TEST_F(CoordinateEntryTest, OkRefusesWhatLeavesTheRangeAndKeepsThePoint) {
    const lPOINT before(5, 6);
    lPOINT point = before;
    DATA_EXCHANGE dx(true);
    const CString beyond = db_length_text(1000000001);
    // The x text is valid and only y is out of range, yet the point must keep both old
    // coordinates: nothing is stored until both fields pass.
    EXPECT_FALSE(exchange_move_to(dx, "1", beyond, &point));
    EXPECT_EQ(dx.failed_id, k_id_move_y);
    EXPECT_NE(dx.message.Find("is not a valid coordinate"), -1) << dx.message.GetString();
    EXPECT_EQ(point, before);

    // Each attempt gets its own exchange object, so failed_id and message describe that attempt
    // alone.
    DATA_EXCHANGE ok(true);
    // The move fields accept expressions: "1+1" is stored as 2 mm.
    EXPECT_TRUE(exchange_move_to(ok, "1+1", "-2.5", &point));
    EXPECT_EQ(point, lPOINT(mm(2), mm(-2.5)));

    DATA_EXCHANGE angle(true);
    point = before;
    EXPECT_FALSE(exchange_move_to_polar(angle, "10", "400", &point));
    // In the polar form the second field holds the angle, so a bad angle is reported under the id
    // of the y field.
    EXPECT_EQ(angle.failed_id, k_id_move_y);
    EXPECT_EQ(angle.message.str(), "400 is not a valid value.\nEnter a value between -360 and 360");
    EXPECT_EQ(point, before);
    DATA_EXCHANGE polar(true);
    EXPECT_TRUE(exchange_move_to_polar(polar, "10", "90", &point));
    // A radius of 10 mm at 90 degrees points straight up, giving x 0 and y 10 mm.
    EXPECT_EQ(point, lPOINT(0, mm(10)));
}

// With the cursor at (10, 20) and the relative origin at (1, 2), the relative method starts at
// (10-1, 20-2) = (9, 18). Typing (3, 4) then leads to (1+3, 2+4) = (4, 6) relative to the origin,
// and to (10+3, 20+4) = (13, 24) as a step from the cursor.
TEST_F(CoordinateEntryTest, EachMethodStartsAndEndsFromItsOwnOrigin) {
    put_cursor(mm(10), mm(20));
    g_coordinate_display.relative_origin = lPOINT(mm(1), mm(2));
    EXPECT_EQ(position_entry_start(k_position_absolute), lPOINT(mm(10), mm(20)));
    EXPECT_EQ(position_entry_start(k_position_relative), lPOINT(mm(9), mm(18)));
    EXPECT_EQ(position_entry_start(k_position_incremental), lPOINT(0, 0));
    const lPOINT typed(mm(3), mm(4));
    EXPECT_EQ(position_entry_target(k_position_absolute, typed), typed);
    EXPECT_EQ(position_entry_target(k_position_relative, typed), lPOINT(mm(4), mm(6)));
    EXPECT_EQ(position_entry_target(k_position_incremental, typed), lPOINT(mm(13), mm(24)));

    // The relative display mode starts with the incremental method; a choice is kept per mode.
    EXPECT_EQ(current_position_method(), k_position_absolute);
    g_coordinate_display.relative = true;
    EXPECT_EQ(current_position_method(), k_position_incremental);
    // The choice is stored for the relative display only; switching the display off and on again
    // must show the absolute method unchanged and this one kept.
    set_current_position_method(k_position_relative);
    g_coordinate_display.relative = false;
    EXPECT_EQ(current_position_method(), k_position_absolute);
    g_coordinate_display.relative = true;
    EXPECT_EQ(current_position_method(), k_position_relative);
}

// A display mode as three flags, with the labels and texts both fields must then show. The bytes
// C2 B0 in the angle texts are the degree sign in UTF-8.
struct DisplayCase {
    const char* name;
    bool relative, polar, delta;
    const char* x_label;
    const char* y_label;
    const char* x_text;
    const char* y_text;
};

class DisplayTest : public CoordinateEntryTest,
                    public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTest, ShowsTheOffsetInTheModesForm) {
    const DisplayCase& c = GetParam();
    put_cursor(mm(3), mm(4));
    // The cursor at (3, 4) and the origin at (0, 8) give the offset (3, -4). Both points are 5
    // from their origin, so in the polar modes only the sign of the angle, 53.13 or -53.13, tells
    // absolute from relative.
    g_coordinate_display.relative_origin = lPOINT(0, mm(8));
    g_coordinate_display.relative = c.relative;
    g_coordinate_display.polar = c.polar;
    g_coordinate_display.delta = c.delta;
    // The vector is set in every case but must show only in the delta one, whose values -2 and 0.5
    // match no other row.
    g_coordinate_display.delta_vector = lPOINT(mm(-2), mm(0.5));
    EXPECT_STREQ(coordinate_label(true), c.x_label);
    EXPECT_STREQ(coordinate_label(false), c.y_label);
    EXPECT_EQ(coordinate_text(true).str(), c.x_text);
    EXPECT_EQ(coordinate_text(false).str(), c.y_text);
}

// The Delta row also has the polar flag set, yet expects dx and dy: delta wins over polar in the
// fields.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayTest,
    ::testing::Values(DisplayCase{"Absolute", false, false, false, "X:", "Y:", "3", "4"},
                      DisplayCase{"Relative", true, false, false, "dx:", "dy:", "3", "-4"},
                      DisplayCase{"Polar", false, true, false, "R:", "A:", "5", "53.13\xC2\xB0"},
                      DisplayCase{"RelativePolar", true, true, false, "dr:", "da:", "5",
                                  "-53.13\xC2\xB0"},
                      DisplayCase{"Delta", false, true, true, "dx:", "dy:", "-2", "0.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path vertex stepped to is described as the fields would show it at that point, in the
// display's modes but never as the delta display; the element database shows it through its
// vertex-text service, which the program fills.
TEST_P(DisplayTest, VertexTextShowsTheVertexInTheModesForm) {
    const DisplayCase& c = GetParam();
    // The cursor is put well away from the vertex, so a text made from the cursor's position
    // instead of the vertex would not match.
    put_cursor(mm(-20), mm(30));
    g_coordinate_display.relative_origin = lPOINT(0, mm(8));
    g_coordinate_display.relative = c.relative;
    g_coordinate_display.polar = c.polar;
    g_coordinate_display.delta = c.delta;
    g_coordinate_display.delta_vector = lPOINT(mm(-2), mm(0.5));
    const CString text = vertex_position_text(lPOINT(mm(3), mm(4)));
    // The row's own labels and texts describe the delta vector, which a vertex never shows. What
    // remains is its polar flag with relative off, hence the absolute radius 5 and angle 53.13.
    if (c.delta) {
        EXPECT_EQ(text.str(), "Vertex R: 5  A: 53.13\xC2\xB0");
        return;
    }
    EXPECT_EQ(text.str(), std::string("Vertex ") + c.x_label + " " + c.x_text + "  " + c.y_label +
                              " " + c.y_text);
}

TEST_F(CoordinateEntryTest, RelativeTakesTheCursorOnlyWithAutosetAndOffResetsTheOrigin) {
    put_cursor(mm(4), mm(7));
    g_coordinate_display.relative_origin = lPOINT(mm(1), mm(1));
    // A reference into the settings image, so each change below takes effect for the next call.
    // Bit 0x40 of this byte decides whether switching to relative moves the origin to the cursor.
    uint8_t& flags = g_app_settings.image()[128];
    const uint8_t saved = flags;
    flags &= uint8_t(~0x40);
    // With the bit clear, the origin stays at (1, 1) although the cursor is at (4, 7).
    set_cursor_relative(true);
    EXPECT_EQ(g_coordinate_display.relative_origin, lPOINT(mm(1), mm(1)));
    // Switching relative off sets the origin to (0, 0), so the later match with the cursor cannot
    // come from an earlier value.
    set_cursor_relative(false);
    EXPECT_EQ(g_coordinate_display.relative_origin, lPOINT(0, 0));
    flags |= 0x40;
    set_cursor_relative(true);
    EXPECT_TRUE(g_coordinate_display.relative);
    EXPECT_EQ(g_coordinate_display.relative_origin, lPOINT(mm(4), mm(7)));
    // The fixture's own TearDown steps do not cover this settings byte, so the test puts it back
    // itself.
    flags = saved;

    g_verbosity = 0;
    put_cursor(mm(2), mm(-1));
    set_relative_origin_at_cursor();
    EXPECT_EQ(g_coordinate_display.relative_origin, lPOINT(mm(2), mm(-1)));
    // The position is written in the display unit without trailing zeros, so 2 mm and -1 mm read
    // "2, -1".
    EXPECT_EQ(g_status_text.str(), "Relative Origin set to 2, -1");
}

} // namespace
