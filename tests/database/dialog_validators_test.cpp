// The dialog checks over the data exchange, headless: every typed text of the table in every
// display unit at both resolutions against lengths worked out here from the unit definitions
// (1 microinch or 10 nm coarse, 0.1 microinch or 1 nm fine), with the exact messages; then the
// layer, D-code, text and number checks with their edge cases.
#include "database/dialog_validators.h"

#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

namespace {

// One typed text with the number expected to be read from it. Reading stops where the number ends,
// so "3 0" counts as 3 and "12.5%" as 12.5, and a text without a number counts as 0.
struct TypedText {
    const char* name;
    const char* text;
    double number; // the number as typed, without its unit
    int unit;      // the unit the text names, -1 for the display unit
};

const TypedText k_texts[] = {
    {"TwoMm", "2mm", 2, 3},
    {"PointFive", ".5", 0.5, -1},
    {"OneE9", "1e9", 1e9, -1},
    {"MinusPointFive", "-.5", -0.5, -1},
    {"TwoE9", "2e9", 2e9, -1},
    {"Zero", "0", 0, -1},
    {"ThreeBlankZero", "3 0", 3, -1},
    {"Three100", "300", 300, -1},
    {"All", "All", 0, -1},
    {"X", "x", 0, -1},
    {"Percent", "12.5%", 12.5, -1},
    {"Blanks", "   ", 0, -1},
};

// The index is the unit number used throughout these tests, so the order must match the mm table
// in db_per() and the range 0 to 4 given to the suite.
const char* const k_unit_test_names[] = {"Inch", "Mil", "Cm", "Mm", "Micron"};

// Database units per unit, from the definitions rather than the program's tables.
double db_per(int unit, int display_unit, bool fine) {
    // Inch and mil are units 0 and 1; from 2 on the units are metric.
    const bool metric = display_unit >= 2;
    // Millimetres per unit.
    const double mm[] = {25.4, 0.0254, 10.0, 1.0, 0.001};
    // The display unit, not the typed one, decides the size of a database unit. So "2mm" typed
    // while inches are shown at fine resolution is 2 times 1e7 / 25.4, about 787,402 units.
    const double db_per_mm = metric ? (fine ? 1e6 : 1e5) : (fine ? 1e7 : 1e6) / 25.4;
    return mm[unit] * db_per_mm;
}

// Each text stands for 1,000,000,000 database units, which is why the coarse limits are ten times
// the fine ones.
std::string extent(bool fine, bool metric) {
    if (fine)
        return metric ? "1 meter" : "100 inches";
    return metric ? "10 meters" : "1000 inches";
}

// Ten digits are needed to write 2e9 as 2000000000; the default six of %g would switch to an
// exponent and no longer match the message.
std::string g10(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

using LengthCase = std::tuple<TypedText, int, bool>;

// Runs for each combination of 12 texts, 5 display units and 2 resolutions.
class LengthChecks : public FoundationTestEnv, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LengthChecks, PassOrFailWithTheirMessage) {
    const auto& [typed, display_unit, fine] = GetParam();
    UnitsScope units(fine ? 1000 : 100, display_unit);
    const int unit = typed.unit >= 0 ? typed.unit : display_unit;
    // Kept as a double because 1e9 inches is far beyond a 32-bit integer.
    const double db = typed.number * db_per(unit, display_unit, fine);
    const std::string limit = extent(fine, display_unit >= 2);
    const std::string value = g10(typed.number);
    // The bounds sit half a unit outside the limits because lengths are rounded to whole units
    // before they are judged. A dimension may round to 0, a length must reach at least 1, and a
    // coordinate may have either sign. For example, 300 inches is 3e9 units at fine resolution and
    // fails all three, but 3e8 at coarse and passes.
    struct Check {
        bool (*run)(DATA_EXCHANGE*, int, const CString&);
        bool valid;
        std::string message;
    } checks[] = {
        {ddv_dimension, db >= -0.5 && db < 1e9 + 0.5,
         value + " is not a valid dimension.\nEnter a value between 0 and " + limit},
        {ddv_length, db >= 0.5 && db < 1e9 + 0.5,
         value + " is not a valid length.\nEnter a value larger than 0 and smaller or equal to " +
             limit},
        {ddv_coordinate, std::fabs(db) < 1e9 + 0.5,
         value + " is not a valid coordinate.\nEnter a value between -" + limit + " and " + limit},
    };
    for (const Check& check : checks) {
        // Each check needs its own exchange, since one that has failed refuses whatever follows.
        // True stands for reading the dialog, the direction in which checks are made.
        DATA_EXCHANGE dx(true);
        EXPECT_EQ(check.run(&dx, 7, typed.text), check.valid) << check.message;
        EXPECT_EQ(dx.ok(), check.valid);
        if (!check.valid) {
            EXPECT_EQ(dx.failed_id, 7);
            EXPECT_EQ(dx.message.str(), check.message);
        }
        // Filling a dialog never checks.
        DATA_EXCHANGE filling(false);
        EXPECT_TRUE(check.run(&filling, 7, typed.text));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryUnitBothResolutions, LengthChecks,
                         ::testing::Combine(::testing::ValuesIn(k_texts), ::testing::Range(0, 5),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             // The test framework accepts only letters, digits and underscores
                             // here and needs unique names, so the raw texts cannot serve. A
                             // result is "TwoMmInInchFine".
                             return std::string(std::get<0>(info.param).name) + "In" +
                                    k_unit_test_names[std::get<1>(info.param)] +
                                    (std::get<2>(info.param) ? "Fine" : "Coarse");
                         });

class DialogChecks : public FoundationTestEnv {
protected:
    // Held as a member so that fine resolution and inches stay in force for the whole test body.
    UnitsScope units{1000, k_unit_inch};
};

TEST_F(DialogChecks, DimensionMessageNamesTheTypedNumberAndTheInchLimit) {
    DATA_EXCHANGE dx;
    EXPECT_FALSE(ddv_dimension(&dx, 1280, "150"));
    EXPECT_EQ(dx.message.str(),
              "150 is not a valid dimension.\nEnter a value between 0 and 100 inches");
    DATA_EXCHANGE mm;
    // The typed unit wins over the display unit: 2 mm is about 0.08 inch and well inside the
    // limit.
    EXPECT_TRUE(ddv_dimension(&mm, 1280, "2 mm"));
    DATA_EXCHANGE coordinate;
    EXPECT_TRUE(ddv_coordinate(&coordinate, 1280, "-99"));
}

TEST_F(DialogChecks, FirstFailureWinsAndLaterChecksDoNothing) {
    DATA_EXCHANGE dx;
    EXPECT_FALSE(ddv_length(&dx, 1, "0"));
    // 150 inches would fail by itself, but the exchange has already failed, so this returns false
    // without replacing the first id and message.
    EXPECT_FALSE(ddv_dimension(&dx, 2, "150"));
    EXPECT_EQ(dx.failed_id, 1);
    EXPECT_EQ(dx.message.Left(25).str(), "0 is not a valid length.\n");
}

// One D-code number and its verdict; the cases stand on both sides of each end of the range 4 to
// 99999.
struct DcodeCase {
    const char* name;
    int n;
    bool valid;
};
class DcodeChecks : public FoundationTestEnv, public ::testing::WithParamInterface<DcodeCase> {};
TEST_P(DcodeChecks, FourTo99999) {
    DATA_EXCHANGE dx;
    EXPECT_EQ(ddv_dcode_number(&dx, 5, GetParam().n), GetParam().valid);
    if (!GetParam().valid)
        EXPECT_EQ(dx.message.str(),
                  std::to_string(GetParam().n) +
                      " is not a valid D Code\nEnter a value between 4 and 99999");
}
INSTANTIATE_TEST_SUITE_P(Numbers, DcodeChecks,
                         ::testing::Values(DcodeCase{"Three", 3, false}, DcodeCase{"Four", 4, true},
                                           DcodeCase{"Top", 99999, true},
                                           DcodeCase{"AboveTop", 100000, false},
                                           DcodeCase{"Negative", -10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One text read two ways, as a list of layers and as a single number, and the two can disagree:
// "All" is a good list but no number. The number reader skips blanks and stops at other
// characters, so "3 0" gives 30, "2-5" gives 2 and "2e9" gives 2.
struct LayerCase {
    const char* name;
    const char* text;
    bool list_valid;
    int number;          // read_layer_number_text's result
    const char* problem; // null when the number is good
};
class LayerChecks : public FoundationTestEnv, public ::testing::WithParamInterface<LayerCase> {};
TEST_P(LayerChecks, ListsAndNumbers) {
    const LayerCase& c = GetParam();
    DATA_EXCHANGE list;
    EXPECT_EQ(ddv_layer_list(&list, 3, c.text), c.list_valid);
    if (!c.list_valid)
        EXPECT_EQ(list.message.str(), "Please enter a valid layer number or list of layers");
    DATA_EXCHANGE number;
    // The result alone does not tell success: 300 is returned as typed although it is refused, and
    // 0 comes back both for the text "0" and for texts without a number. Callers have to look at
    // the exchange.
    EXPECT_EQ(read_layer_number_text(&number, 4, c.text), c.number);
    EXPECT_EQ(number.ok(), c.problem == nullptr);
    if (c.problem)
        EXPECT_EQ(number.message.str(), std::string(c.text) + " " + c.problem);
}
INSTANTIATE_TEST_SUITE_P(
    TypedTexts, LayerChecks,
    ::testing::Values(LayerCase{"All", "All", true, 0, "You need to type a layer number"},
                      LayerCase{"X", "x", false, 0, "You need to type a layer number"},
                      LayerCase{"ThreeBlankZero", "3 0", true, 30, nullptr},
                      LayerCase{"Three100", "300", false, 300, " is not a valid layer number"},
                      LayerCase{"Zero", "0", false, 0, " is not a valid layer number"},
                      LayerCase{"Range", "2-5", true, 2, nullptr},
                      LayerCase{"Blanks", "   ", false, 0, "You need to type a layer number"},
                      LayerCase{"TwoE9", "2e9", true, 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogChecks, NotEmptyTrimsTheCallersText) {
    CString text = "   ";
    DATA_EXCHANGE dx;
    EXPECT_FALSE(ddv_not_empty(&dx, 1, text));
    // The caller's string is trimmed even when the check fails, so the blanks are gone here.
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(dx.message.str(), "String cannot be empty");
    CString padded = "  ab ";
    DATA_EXCHANGE ok;
    EXPECT_TRUE(ddv_not_empty(&ok, 1, padded));
    EXPECT_EQ(padded.str(), "ab");
}

TEST_F(DialogChecks, RegexMatchesTheWholeTextAndABadPatternFails) {
    DATA_EXCHANGE dx;
    EXPECT_TRUE(ddv_regex(&dx, 1, "D10", "D[0-9]+", "bad"));
    // "xD10" contains a match, but the pattern has to cover the whole text.
    EXPECT_FALSE(ddv_regex(&dx, 1, "xD10", "D[0-9]+", "bad"));
    EXPECT_EQ(dx.message.str(), "bad");
    DATA_EXCHANGE broken;
    // The lone bracket is not a valid pattern; the check reports failure and lets no exception
    // out.
    EXPECT_FALSE(ddv_regex(&broken, 1, "a", "(", "bad pattern"));
}

TEST_F(DialogChecks, ValueAndInvalidValueTexts) {
    DATA_EXCHANGE dx;
    // The verdict is passed in as false; the function only builds the message from the value and
    // the range text.
    EXPECT_FALSE(ddv_value(&dx, 1, -2, false, nullptr, "larger than 0"));
    EXPECT_EQ(dx.message.str(), "-2 is not a valid value.\nEnter a value larger than 0");
    DATA_EXCHANGE text;
    EXPECT_FALSE(ddv_invalid_value(&text, 2, "abc", false));
    EXPECT_EQ(text.message.str(), "abc is not a valid value");
}

// One text and whether it is a plain decimal number: optional leading blanks and sign, then digits
// with at most one point and at least one digit. Exponents are refused here, although the length
// checks above read "1e9" as a number.
struct NumberTextCase {
    const char* name;
    const char* text;
    bool decimal;
};
class DecimalNumbers : public ::testing::TestWithParam<NumberTextCase> {};
TEST_P(DecimalNumbers, SignDigitsAndOnePoint) {
    EXPECT_EQ(is_decimal_number(GetParam().text), GetParam().decimal);
}
INSTANTIATE_TEST_SUITE_P(Texts, DecimalNumbers,
                         ::testing::Values(NumberTextCase{"MinusPointFive", "-.5", true},
                                           NumberTextCase{"LonePoint", ".", false},
                                           NumberTextCase{"TwoPoints", "1.2.3", false},
                                           NumberTextCase{"LeadingBlanks", "  +12", true},
                                           NumberTextCase{"Empty", "", false},
                                           NumberTextCase{"Exponent", "1e9", false},
                                           NumberTextCase{"Percent", "12.5%", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks at single characters only, so each character of "1.2.3" would pass; counting the points is
// left to is_decimal_number().
TEST(NumberChars, DigitsSignsAndPoint) {
    for (char c : std::string("0123456789+-."))
        EXPECT_TRUE(is_number_char(c)) << c;
    for (char c : std::string("e ,%x"))
        EXPECT_FALSE(is_number_char(c)) << c;
}

} // namespace
