/*
 * Exercises the record format in which keys and values stand in double quotes, such as "Width" :
 * "0.1 mm", and are grouped into named blocks. Writers append pairs to the list's text, to_block
 * wraps them under a name, and the two-argument constructor finds that block again for the typed
 * readers. Lengths pass through the current database units, so those tests install a UnitsScope
 * first. The quoted_text helpers for unquoting and for refreshing dates are checked at the end.
 */
#include "foundation/ITEM_LIST.h"

#include "foundation/exceptions.h"
#include "foundation/quoted_text.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Gives the message of a thrown KRV_EXCEPTION as text, so a test can compare the exact wording. If
// nothing is thrown, the placeholder makes the comparison fail; exceptions of other types pass
// through.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const KRV_EXCEPTION& e) {
        return e.message().str();
    }
    return "(no exception)";
}

const char* kSwell = "Swell = {\"Width\" : \"0.1 mm\", \"Corners\" : \"true\"}";

TEST(QuotedRecords, ReadsABlockByItsExactName) {
    UnitsScope units(100, k_unit_inch);
    ITEM_LIST swell("Swell", CString(kSwell));
    // 0.1 mm in an English database of 1,000,000 units per inch.
    EXPECT_EQ(swell.quoted_length("Width"), 3937);
    EXPECT_TRUE(swell.quoted_bool("Corners"));
    // The block name is matched with its case. The next two checks show that a name alone is not
    // enough: an equals sign and braces must follow it.
    EXPECT_EQ(error_of([] { ITEM_LIST("swell", CString(kSwell)); }), "Can't find swell");
    EXPECT_EQ(error_of([] { ITEM_LIST("Swell", CString("Swell = \"Width\"")); }),
              "Can't find Swell");
    EXPECT_EQ(error_of([] { ITEM_LIST("Swell", CString("Swell { }")); }), "Can't find Swell");
}

TEST(QuotedRecords, WritesAndReadsBackEveryKind) {
    UnitsScope units(100, k_unit_mm);
    ITEM_LIST list;
    // In this metric database 100,000 units make one millimetre, so 12500 is written as 0.125 mm
    // and -250 as -0.0025 mm. A size with a percent sign stays a percentage and loses its inner
    // blank; one without gets the unit, so ".5" becomes "0.5 mm". A point is stored as two pairs,
    // its name with X and Y added.
    list.add_quoted_bool("On", true)
        .add_quoted_bool("Off", false)
        .add_quoted_int("Count", -12)
        .add_quoted_length("Width", 12500)
        .add_quoted_size("Size", "150 %")
        .add_quoted_size("Gap", ".5")
        .add_quoted_point("Origin", 100000, -250)
        .add_quoted_array("Names", {"a", "b c"})
        .add_quoted_array("None", {});
    EXPECT_EQ(list.text, "\"On\" : \"true\", \"Off\" : \"false\", \"Count\" : \"-12\", "
                         "\"Width\" : \"0.125 mm\", \"Size\" : \"150%\", \"Gap\" : \"0.5 mm\", "
                         "\"OriginX\" : \"1 mm\", \"OriginY\" : \"-0.0025 mm\", "
                         "\"Names\" : [ \"a\", \"b c\" ], \"None\" : [  ]");
    CString block;
    list.to_block(block, "Model");
    ITEM_LIST back("Model", block);
    EXPECT_TRUE(back.quoted_bool("On"));
    EXPECT_FALSE(back.quoted_bool("Off"));
    EXPECT_EQ(back.quoted_int("Count"), -12);
    EXPECT_EQ(back.quoted_length("Width"), 12500);
    EXPECT_EQ(back.quoted_value("Size"), "150%");
    EXPECT_EQ(back.quoted_point("Origin"), lPOINT(100000, -250));
    // Array items are appended to the vector: "kept" stays in front, and the empty array adds no
    // item, not even an empty string.
    std::vector<CString> names{"kept"};
    back.quoted_array("Names", names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "a");
    EXPECT_EQ(names[2], "b c");
    back.quoted_array("None", names);
    EXPECT_EQ(names.size(), 3u);
}

TEST(QuotedRecords, BoolIsTrueOnlyForLowerCaseTrue) {
    ITEM_LIST list;
    // Any other spelling reads as false without an error, so writers have to use lower case.
    list.add_quoted_pair("A", "True");
    EXPECT_FALSE(list.quoted_bool("A"));
}

// Regression: the bare key was found as a substring, so "Width" found "MinWidth".
TEST(QuotedRecords, KeyMustBeAWholeQuotedKey) {
    ITEM_LIST list;
    // The two decoys come before the real key. "MinWidth" contains the bare word, and the value of
    // "Note" is the quoted word itself, so a match must be a complete quoted string in key
    // position.
    list.add_quoted_pair("MinWidth", "1")
        .add_quoted_pair("Note", "Width")
        .add_quoted_pair("Width", "2");
    EXPECT_EQ(list.quoted_value("Width"), "2");
    EXPECT_EQ(list.quoted_value("MinWidth"), "1");
    // A missing key has two outcomes: find_quoted_value returns false and leaves the output alone,
    // while quoted_value throws with the key in the message.
    CString out("untouched");
    EXPECT_FALSE(list.find_quoted_value("Wid", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(error_of([&] { list.quoted_value("Height"); }), "Can't find Height");
    ITEM_LIST spaced;
    // The blanks around the colon are optional for the reader, though the writers put them in.
    spaced.text = "\"K\":\"v\"";
    EXPECT_EQ(spaced.quoted_value("K"), "v");
}

TEST(QuotedRecords, ArrayErrors) {
    ITEM_LIST list;
    list.text = "\"A\" : [ \"1\", \"2\"";
    std::vector<CString> out;
    EXPECT_EQ(error_of([&] { list.quoted_array("A", out); }), "Can't find ] for array");
    // A value that is not an array is reported by its missing opening bracket, which is a
    // different message from an absent key.
    list.text = "\"A\" : \"1\"";
    EXPECT_EQ(error_of([&] { list.quoted_array("A", out); }), "Can't find [ for array");
    EXPECT_EQ(error_of([&] { list.quoted_array("B", out); }), "Can't find B");
}

TEST(QuotedText, Unquote) {
    // Whatever stands before the first quote or after the closing one is ignored, and the text
    // between them is trimmed.
    EXPECT_EQ(unquote(" : \"  x \" more"), "x");
    EXPECT_EQ(error_of([] { unquote("x"); }), "Missing opening \"");
    EXPECT_EQ(error_of([] { unquote("\"x"); }), "Missing closing \"");
}

TEST(QuotedText, RefreshDates) {
    // The arguments are year, month and day. Each part must have as many digits as its field, so
    // 01.02.2003 is replaced and 9.9.2009 stays.
    EXPECT_EQ(refresh_dates_to("Made 01.02.2003 and 9.9.2009", "DD.MM.YYYY", 2026, 12, 3),
              "Made 03.12.2026 and 9.9.2009");
    // The date found may use another separator than the format; the result takes the one from the
    // format.
    EXPECT_EQ(refresh_dates_to("01-02-2003", "DD/MM/YYYY", 2026, 1, 5), "05/01/2026");
    EXPECT_EQ(refresh_dates_to("2003-02-01", "YYYY-MM-DD", 2026, 1, 5), "2026-01-05");
    // An empty result means that nothing changed, either because no date was found or because it
    // already was the wanted one. The caller must then keep its old text instead of storing the
    // result.
    EXPECT_EQ(refresh_dates_to("no date", "DD.MM.YYYY", 2026, 1, 5), "");
    EXPECT_EQ(refresh_dates_to("05.01.2026", "DD.MM.YYYY", 2026, 1, 5), "");
    // The dollar sign is special in regular expressions and replacement patterns, yet as a
    // separator it has to be taken literally.
    EXPECT_EQ(refresh_dates_to("01$02$2003", "DD$MM$YYYY", 2026, 1, 5), "05$01$2026");
    // The format is checked before the text matters: all these calls pass an empty text and still
    // throw.
    EXPECT_EQ(error_of([] { refresh_dates_to("", "YYYYMMDD", 1, 1, 1); }), "Can't find separator");
    EXPECT_EQ(error_of([] { refresh_dates_to("", "DD.MM", 1, 1, 1); }),
              "String does not contain 3 parts");
    EXPECT_EQ(error_of([] { refresh_dates_to("", "DD.MM.YY", 1, 1, 1); }), "Unknown field: YY");
    EXPECT_EQ(error_of([] { refresh_dates_to("", "DD.DD.MM", 1, 1, 1); }), "Missing YYYY");
    EXPECT_EQ(error_of([] { refresh_dates_to("", "YYYY.DD.DD", 1, 1, 1); }), "Missing MM");

    // The expected day is built from local time, because refresh_dates fills in today's local date
    // and not the UTC one.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%d.%m.%Y", &local);
    EXPECT_EQ(refresh_dates("at 01.02.2003", "DD.MM.YYYY"), std::string("at ") + today);
}

} // namespace
