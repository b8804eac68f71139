// What the shared prompts do on OK, without windows: the caller's values change only when every
// check passed, with the exact messages; the undo memory limit, the folder picker's checks and
// the file filters with their edge cases.
#include "app/dialog_exchange.h"
#include "app/file_filters.h"

#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// The exchange tests pass typed texts and target pointers to a function together with a
// DATA_EXCHANGE, which receives the id of the refused field and the message. They start from known
// targets, so a refusal shows as an unchanged target and an acceptance as the converted value. A
// DATA_EXCHANGE that has failed refuses later calls too, so a separate prompt needs a fresh one.
// The remaining tests turn extension lists into file filter strings, first in the form with bars
// and then in Qt's form.
class DialogExchange : public FoundationTestEnv {
protected:
    // Texts without a unit are read as inches here, and one inch is 10000000 database units, so
    // "1" becomes 10000000.
    UnitsScope units{1000, k_unit_inch};
};

TEST_F(DialogExchange, EndpointsWriteNothingWhenThePairIsRefused) {
    const lPOINT before1(1, 2), before2(3, 4);
    lPOINT first = before1, second = before2;
    // The order is first x, first y, second x, second y, so these texts describe the same point
    // twice. Each field is valid alone and only the comparison of the pair can refuse them.
    const CString same[4] = {"1", "2", "1", "2"};
    DATA_EXCHANGE dx;
    EXPECT_FALSE(exchange_endpoints(dx, same, &first, &second));
    EXPECT_EQ(dx.failed_id, k_id_second_x);
    EXPECT_EQ(dx.message.str(), "The two endpoints must be different");
    EXPECT_EQ(first, before1) << "the caller's first point is kept";
    EXPECT_EQ(second, before2);

    // 2e9 inches is far beyond a 32-bit coordinate. The message therefore carries 2147483647, the
    // largest int32_t value, and not the number typed.
    const CString bad[4] = {"1", "2e9", "3", "4"};
    DATA_EXCHANGE out_of_range;
    EXPECT_FALSE(exchange_endpoints(out_of_range, bad, &first, &second));
    EXPECT_EQ(out_of_range.failed_id, k_id_first_y);
    EXPECT_EQ(out_of_range.message.str(), "2147483647 is not a valid value");
    EXPECT_EQ(first, before1);

    const CString good[4] = {"1", "2", "2mm", "4"};
    DATA_EXCHANGE ok;
    EXPECT_TRUE(exchange_endpoints(ok, good, &first, &second));
    EXPECT_EQ(first, lPOINT(10000000, 20000000));
    // A typed unit overrides the inches of the scope for that field alone: 2 / 25.4 * 10000000 is
    // 787401.57, which rounds to 787402.
    EXPECT_EQ(second, lPOINT(std::lround(2 / 25.4 * 1e7), 40000000));

    lPOINT only(5, 5);
    DATA_EXCHANGE one;
    EXPECT_TRUE(exchange_endpoints(one, same, &only, nullptr)) << "one point needs no pair check";
    EXPECT_EQ(only, lPOINT(10000000, 20000000));
}

TEST_F(DialogExchange, XYRoundsUnflaggedFieldsHalvesAwayFromZero) {
    lPOINT p(7, 7);
    DATA_EXCHANGE dx;
    // With flags 0 both texts are plain numbers and not lengths, so no unit factor applies.
    // Rounding halves to even would give 2 and -2 here instead of 3 and -3. Flags 3, used below,
    // make both fields lengths.
    EXPECT_TRUE(exchange_xy(dx, "2.5", "-2.5", 0, nullptr, nullptr, &p));
    EXPECT_EQ(p, lPOINT(3, -3));
    DATA_EXCHANGE lengths;
    EXPECT_TRUE(exchange_xy(lengths, "1", "2mm", 3, nullptr, nullptr, &p));
    EXPECT_EQ(p, lPOINT(10000000, std::lround(2 / 25.4 * 1e7)));
    DATA_EXCHANGE refused;
    const lPOINT kept = p;
    // 150 inches is 1500000000 database units, which still fits an int32_t, so it is the limit of
    // 100 inches that refuses it.
    EXPECT_FALSE(exchange_xy(refused, "1", "150", 3, nullptr, nullptr, &p));
    EXPECT_EQ(refused.failed_id, k_id_second_edit);
    EXPECT_EQ(refused.message.str(),
              "150 is not a valid coordinate.\nEnter a value between -100 inches and 100 inches");
    EXPECT_EQ(p, kept);
}

// A min and max of 0 mean that there is no range. The message is compared only for refused texts,
// so accepted rows leave it null.
struct IntCase {
    const char* name;
    const char* text;
    int min, max;
    bool ok;
    const char* message;
};
class IntPrompt : public FoundationTestEnv, public ::testing::WithParamInterface<IntCase> {};
TEST_P(IntPrompt, RangeAndMessage) {
    const IntCase& c = GetParam();
    // No row holds -77, so finding it afterwards proves that a refused text wrote nothing.
    int32_t target = -77;
    DATA_EXCHANGE dx;
    EXPECT_EQ(exchange_int(dx, c.text, &target, c.min, c.max), c.ok);
    if (c.ok) {
        EXPECT_EQ(target, std::atoi(c.text));
    } else {
        EXPECT_EQ(target, -77);
        EXPECT_EQ(dx.message.str(), c.message);
    }
}
// A text that is no integer gets the short message even when the prompt has a range: "2.5" lies
// between 2 and 120 but is refused for its form. "99999999999" does not fit an int32_t and counts
// as no integer, not as a number out of range.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntPrompt,
    ::testing::Values(
        IntCase{"ZeroBelowOne", "0", 1, 255, false, "Please enter an integer between 1 and 255."},
        IntCase{"TooHigh", "256", 1, 255, false, "Please enter an integer between 1 and 255."},
        IntCase{"Top", "255", 1, 255, true, nullptr},
        IntCase{"AutoSaveLow", "1", 2, 120, false, "Please enter an integer between 2 and 120."},
        IntCase{"AnyInteger", "-123456", 0, 0, true, nullptr},
        IntCase{"NotANumber", "x", 0, 0, false, "Please enter an integer."},
        IntCase{"Real", "2.5", 2, 120, false, "Please enter an integer."},
        IntCase{"Blanks", "   ", 2, 120, false, "Please enter an integer."},
        IntCase{"TooLong", "99999999999", 0, 0, false, "Please enter an integer."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogExchange, DoubleWithoutValidatorTakesAnyTextAndWithOneNamesTheRange) {
    double v = 5;
    DATA_EXCHANGE dx;
    // An empty validator accepts whatever the text gives, and "abc" gives 0. A caller that must
    // refuse words has to pass a check.
    EXPECT_TRUE(exchange_double(dx, "abc", &v, {}, nullptr));
    EXPECT_EQ(v, 0.0);
    DATA_EXCHANGE refused;
    // The exchange above wrote 0, so the value is set again to make the refusal visible.
    v = 5;
    EXPECT_FALSE(exchange_double(
        refused, "-1", &v, [](double x) { return x > 0; }, "larger than 0"));
    EXPECT_EQ(refused.message.str(), "-1 is not a valid value.\nEnter a value larger than 0");
    EXPECT_EQ(v, 5.0);
    DATA_EXCHANGE comma;
    EXPECT_TRUE(exchange_double(comma, "1,5", &v, {}, nullptr)) << "a comma reads as a point";
    EXPECT_EQ(v, 1.5);
}

TEST_F(DialogExchange, CoordWithTheRadiusCheckUsesTheLengthMessage) {
    int32_t r = 9;
    CString format;
    length_message(format);
    DATA_EXCHANGE dx;
    // "0" is a good coordinate, so the refusal comes from is_positive_size. The caller supplies
    // the message pattern, filled by length_message above, and the exchange puts the value into
    // it.
    EXPECT_FALSE(exchange_coord(dx, "0", &r, is_positive_size, format));
    EXPECT_EQ(dx.message.str(), "0 is not a valid length.\nEnter a value larger than 0 and "
                                "smaller or equal to 100 inches");
    EXPECT_EQ(r, 9);
    DATA_EXCHANGE ok;
    EXPECT_TRUE(exchange_coord(ok, "2mm", &r, is_positive_size, format));
    EXPECT_EQ(r, std::lround(2 / 25.4 * 1e7));
}

// The two pointers choose the result: a VALUE_WITH_UNITS keeps the number and unit as typed, while
// an int32_t receives database units. The last argument decides whether negative values are
// allowed.
TEST_F(DialogExchange, DimKeepsTheTypedUnitOrConvertsToDatabaseUnits) {
    VALUE_WITH_UNITS v(1, k_unit_inch);
    DATA_EXCHANGE dx;
    EXPECT_TRUE(exchange_dim(dx, "0.2mm", nullptr, &v, false));
    EXPECT_EQ(v.unit, k_unit_mm);
    EXPECT_DOUBLE_EQ(v.value, 0.2);
    int32_t db = 0;
    DATA_EXCHANGE negative;
    EXPECT_FALSE(exchange_dim(negative, "-1", &db, nullptr, false));
    // Negative values are allowed in this call, and the same arguments pass below with a fresh
    // DATA_EXCHANGE, so only the earlier failure can refuse it.
    EXPECT_TRUE(exchange_dim(negative, "-1", &db, nullptr, true) == false)
        << "a failed exchange stays failed";
    DATA_EXCHANGE coordinate;
    EXPECT_TRUE(exchange_dim(coordinate, "-1", &db, nullptr, true));
    EXPECT_EQ(db, -10000000);
}

TEST_F(DialogExchange, TwoAreasRefuseZeroAndUnknownUnits) {
    VALUE_WITH_UNITS a(1, k_unit_mm), b(2, k_unit_mm);
    // A zero and an unknown unit take the same path: the second field fails with the same message,
    // and b keeps its 2.
    for (const char* bad : {"0", "5 furlongs"}) {
        const CString texts[2] = {"1", bad};
        DATA_EXCHANGE dx;
        EXPECT_FALSE(exchange_two_areas(dx, texts, &a, &b, {})) << bad;
        EXPECT_EQ(dx.message.str(), "Must be larger than 0") << bad;
        EXPECT_EQ(dx.failed_id, k_id_second_edit);
        EXPECT_EQ(b.value, 2.0);
    }
    const CString texts[2] = {"1", "2"};
    DATA_EXCHANGE crossed;
    // Both areas are valid alone, so the function comparing them gets its turn. The text it
    // returns refuses the pair and becomes the message; the empty function used above skips this
    // step.
    EXPECT_FALSE(exchange_two_areas(
        crossed, texts, &a, &b,
        [](const VALUE_WITH_UNITS&, const VALUE_WITH_UNITS&) { return "First must be larger"; }));
    EXPECT_EQ(crossed.message.str(), "First must be larger");
    EXPECT_EQ(a.value, 1.0);
}

TEST_F(DialogExchange, TwoDimsNeedLengthsAboveZero) {
    VALUE_WITH_UNITS a, b;
    const CString texts[2] = {"1", "0"};
    DATA_EXCHANGE dx;
    EXPECT_FALSE(exchange_two_dims(dx, texts, &a, &b, {}));
    EXPECT_EQ(dx.failed_id, k_id_second_edit);
    const CString good[2] = {"1", "3mil"};
    DATA_EXCHANGE ok;
    // Bare "1" takes the unit of the scope, while "3mil" keeps its own unit in the result.
    EXPECT_TRUE(exchange_two_dims(ok, good, &a, &b, {}));
    EXPECT_EQ(b.unit, k_unit_mil);
}

TEST_F(DialogExchange, TextValidatorRefusesWithNotAValidValue) {
    CString target = "old";
    DATA_EXCHANGE dx;
    EXPECT_FALSE(exchange_text(dx, "x", is_dimension_or_percent_text, &target));
    EXPECT_EQ(dx.message.str(), "Not a valid value");
    EXPECT_EQ(target.str(), "old");
}

struct DimOrPercentCase {
    const char* name;
    const char* text;
    bool valid;
};
class DimOrPercent : public FoundationTestEnv,
                     public ::testing::WithParamInterface<DimOrPercentCase> {
protected:
    UnitsScope units{1000, k_unit_inch};
};
TEST_P(DimOrPercent, Check) {
    EXPECT_EQ(is_dimension_or_percent_text(GetParam().text), GetParam().valid);
}
// A number alone is not enough: "2e9" is well formed, but as inches it is too large for a
// dimension. Blanks are refused as well, so the check does not treat an empty field as zero.
INSTANTIATE_TEST_SUITE_P(Texts, DimOrPercent,
                         ::testing::Values(DimOrPercentCase{"Percent", "12.5%", true},
                                           DimOrPercentCase{"Millimetres", "0.2mm", true},
                                           DimOrPercentCase{"Plain", ".5", true},
                                           DimOrPercentCase{"Huge", "2e9", false},
                                           DimOrPercentCase{"Word", "x", false},
                                           DimOrPercentCase{"Blanks", "   ", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogExchange, DimOrPercentReadsBack) {
    DIM_OR_PERCENT v;
    v.from_text("12.5%");
    EXPECT_TRUE(v.is_percent);
    EXPECT_DOUBLE_EQ(v.percent, 12.5);
    EXPECT_EQ(v.to_text().str(), "12.5%");
    // The same object is read a second time, so from_text must also clear is_percent left by the
    // first text.
    v.from_text("0.2mm");
    EXPECT_FALSE(v.is_percent);
    EXPECT_EQ(v.value.unit, k_unit_mm);
    EXPECT_DOUBLE_EQ(v.value.value, 0.2);
}

// The bytes count only for accepted texts; a refused row is compared with the 512000 set at the
// start of the test.
struct UndoCase {
    const char* name;
    const char* text;
    bool ok;
    uint32_t bytes;
};
class UndoMemoryLimit : public FoundationTestEnv, public ::testing::WithParamInterface<UndoCase> {
protected:
    // The limit and the prompt flag are global and outlive the fixture, so they are put back
    // before the base class tears down.
    void TearDown() override {
        set_undo_memory_limit(512000);
        g_undo_prompt_when_exceeded = false;
        FoundationTestEnv::TearDown();
    }
};
TEST_P(UndoMemoryLimit, KilobytesTimes1024CappedByTheStack) {
    set_undo_memory_limit(512000);
    DATA_EXCHANGE dx;
    EXPECT_EQ(exchange_undo_memory(dx, GetParam().text, true), GetParam().ok);
    EXPECT_EQ(undo_memory_limit(), GetParam().ok ? GetParam().bytes : 512000u);
    if (GetParam().ok) {
        EXPECT_EQ(g_app_settings.get(settings_field::undo_memory_limit), GetParam().bytes);
        EXPECT_TRUE(g_undo_prompt_when_exceeded);
    }
}
// "0.5" gives 512 bytes, so fractions are multiplied before the conversion to whole bytes. 900000
// * 1024 is 921600000, which is accepted but lowered to 838860800, whereas 2000000 is refused
// outright. Zero is a valid limit, not an error.
INSTANTIATE_TEST_SUITE_P(Kilobytes, UndoMemoryLimit,
                         ::testing::Values(UndoCase{"Hundred", "100", true, 102400},
                                           UndoCase{"TwoMillionRefused", "2000000", false, 0},
                                           UndoCase{"Capped", "900000", true, 838860800},
                                           UndoCase{"Off", "0", true, 0},
                                           UndoCase{"Half", "0.5", true, 512},
                                           UndoCase{"Negative", "-1", false, 0},
                                           UndoCase{"Word", "x", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UndoKilobytesText, TwoDecimals) {
    EXPECT_EQ(undo_kilobytes_text(512000).str(), "500.00");
    // 1546 / 1024 is 1.5098, so the second decimal is rounded up and not cut off.
    EXPECT_EQ(undo_kilobytes_text(1536 + 10).str(), "1.51");
}

class ChosenFolder : public FoundationTestEnv {
protected:
    TestFolder folder;
};

TEST_F(ChosenFolder, TypedExistingFolderDoubledSeparatorAndMissingFolder) {
    const std::string base = folder.file("");
    std::filesystem::create_directories(folder.file("Data"));
    CString chosen = "unchanged";
    DATA_EXCHANGE typed;
    EXPECT_TRUE(exchange_chosen_folder(typed, (folder.file("Data") + "/").c_str(), "/", &chosen));
    EXPECT_EQ(chosen.str(), folder.file("Data") + "/");

    DATA_EXCHANGE doubled;
    chosen = "unchanged";
    // The Data folder exists, so the doubled separator alone causes the refusal, with a message
    // different from that of a missing folder.
    const std::string twice = folder.file("") + "/Data";
    EXPECT_FALSE(exchange_chosen_folder(doubled, twice.c_str(), "/", &chosen));
    EXPECT_EQ(doubled.message.str(), "Invalid Folder");
    EXPECT_EQ(chosen.str(), "unchanged");

    DATA_EXCHANGE missing;
    EXPECT_FALSE(exchange_chosen_folder(missing, folder.file("None").c_str(), "/", &chosen));
    EXPECT_EQ(missing.message.str(), "Folder does not exist.");
    EXPECT_EQ(chosen.str(), "unchanged");

    DATA_EXCHANGE empty;
    // Blanks count as an empty text. The browsed folder is passed without a final separator, and
    // the result has one added.
    EXPECT_TRUE(exchange_chosen_folder(empty, "  ", folder.file("Data").c_str(), &chosen))
        << "an empty text takes the folder being browsed";
    EXPECT_EQ(chosen.str(), folder.file("Data") + "/");
}

// The first argument places the All Files entry: 1 puts it first, -1 last and 0 leaves it out.
// Extensions are split at semicolons, trimmed and given "*.", except that "*.*" stays as it is. An
// empty list still yields the closing bar.
TEST(FileFilters, BuildFileFilterEdgeCases) {
    EXPECT_EQ(build_file_filter(1, {{"NC", "dr?;rou"}}).str(),
              "All Files (*.*)|*.*|NC (*.dr?;*.rou)|*.dr?;*.rou||");
    EXPECT_EQ(build_file_filter(-1, {{"Gerber", "gb?; ge? ;pho"}}).str(),
              "Gerber (*.gb?;*.ge?;*.pho)|*.gb?;*.ge?;*.pho|All Files (*.*)|*.*||");
    EXPECT_EQ(build_file_filter(0, {{"Any", "*.*"}}).str(), "Any (*.*)|*.*||");
    EXPECT_EQ(build_file_filter(0, {}).str(), "|");
    EXPECT_EQ(text_files_filter().str(), "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
}

// In Qt's patterns "*.*" would miss names without a dot, so it becomes "*". The upper-case twins
// are needed where file names are matched by case.
TEST(FileFilters, QtFormAddsUpperCaseTwinsAndAnyName) {
    EXPECT_EQ(qt_file_filter(build_file_filter(1, {{"NC", "dr?;rou"}})).str(),
              "All Files (*);;NC (*.dr? *.rou *.DR? *.ROU)");
}

} // namespace

namespace {

TEST_F(DialogExchange, FourCoordsCheckEveryFieldAndReadLengths) {
    FOUR_COORDS box;
    const int32_t v[4] = {0, -15000000, 10000000, 2540};
    // from_values fills both the numbers and their texts in inches: -15000000 becomes "-1.5" and
    // 2540 becomes "0.000254".
    box.from_values(v);
    EXPECT_EQ(box.texts[1].str(), "-1.5");
    EXPECT_EQ(box.texts[3].str(), "0.000254");
    box.texts[2] = "2e9";
    DATA_EXCHANGE dx;
    EXPECT_FALSE(box.exchange(dx, 2000));
    // The failed id is the base id passed in plus the index of the field, here 2000 + 2.
    EXPECT_EQ(dx.failed_id, 2002);
    EXPECT_EQ(dx.message.str(),
              "2000000000 is not a valid coordinate.\nEnter a value between -100 inches and 100 "
              "inches");
    EXPECT_EQ(box.values[2], 10000000) << "values change only after every field passed";
    box.texts[2] = "25.4mm";
    DATA_EXCHANGE ok;
    EXPECT_TRUE(box.exchange(ok, 2000));
    EXPECT_EQ(box.values[2], 10000000);
    EXPECT_EQ(box.values[1], -15000000);
}

} // namespace
