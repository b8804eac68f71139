// DrillDataFormat: the NC import format as an automation text, set word by word; the
// ToolsOpposite item and the character coding; refused words change nothing. An EBCDIC drill file
// reads as its ASCII form with that coding chosen.
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"

#include "database/ELEMENT_TABLE.h"
#include "foundation/TEXT_STREAM.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The empty subclass gives these tests a suite name of their own and a base for the parameterised
// suite below, while the set-up and tear-down stay those of NcImportEnv.
class DrillDataFormat : public NcImportEnv {};

TEST_F(DrillDataFormat, TheDefaultsReadAsText) {
    EXPECT_EQ(drill_data_format_text(NC_IMPORT_OPTIONS{}),
              CString("Left=2, Right=4, Absolute, English, ASCII, Trailing, Excellon, "
                      "ToolsOpposite=False"));
}

struct WordsCase {
    const char* name;
    const char* words;
    const char* expected; // the text afterwards; null: the words are refused
};

class DrillDataFormatWords : public DrillDataFormat,
                             public ::testing::WithParamInterface<WordsCase> {};

TEST_P(DrillDataFormatWords, SetAndReadBack) {
    NC_IMPORT_OPTIONS o;
    // Taken before the call, so that a refusal after a good word shows: in "Left=3, Sideways" the
    // first word is valid, and setting it at once would leave Left=3 behind.
    const CString before = drill_data_format_text(o);
    CString error;
    const bool ok = set_drill_data_format(o, GetParam().words, &error);
    if (!GetParam().expected) {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_EQ(drill_data_format_text(o), before) << "a refused text changes nothing";
        return;
    }
    ASSERT_TRUE(ok) << error.GetString();
    EXPECT_EQ(drill_data_format_text(o), CString(GetParam().expected));
}

// Each case starts from the defaults, so words that are not given keep their default in the
// expected text: the first case leaves out the coordinate mode and the coding and still reads
// Absolute and ASCII.
INSTANTIATE_TEST_SUITE_P(
    Words, DrillDataFormatWords,
    ::testing::Values(
        WordsCase{"DigitsUnitsZeros", "Left=3, Right=3, Metric, Leading, Sieb & Meyer",
                  "Left=3, Right=3, Absolute, Metric, ASCII, Leading, Sieb & Meyer, "
                  "ToolsOpposite=False"},
        WordsCase{"ToolsOppositeAndCoding", "toolsopposite=Yes, EBCDIC, Decimal, Incremental",
                  "Left=2, Right=4, Incremental, English, EBCDIC, Decimal, Excellon, "
                  "ToolsOpposite=True"},
        WordsCase{"ImportLanguage", "PMJ, All, EIA",
                  "Left=2, Right=4, Absolute, English, EIA, All, PMJ, ToolsOpposite=False"},
        WordsCase{"DigitsOutOfRange", "Left=9", nullptr},
        WordsCase{"UnknownWord", "Left=3, Sideways", nullptr},
        WordsCase{"ExportOnlyLanguage", "Tyco SmartRouter", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrillDataFormat, AnEbcdicFileReadsAsItsAsciiForm) {
    const std::string ascii = "M48\nINCH,LZ\nT1C0.02\n%\nT1\nX01Y02\nX03Y02\nM30\n";
    const uint8_t* table = text_code_table(1, false);
    ASSERT_NE(table, nullptr);
    std::string ebcdic = ascii;
    // The table is indexed by the ASCII code. The cast to uint8_t keeps the index from going
    // negative where char is signed.
    for (char& c : ebcdic)
        c = char(table[uint8_t(c)]);
    TestFolder folder;
    folder.write("in.drl", ebcdic);
    // The import takes its options from this global, so the coding is set before the call and the
    // defaults are put back after it. The 1 is the number that also chose the table above.
    g_nc_import_options.character_coding = 1;
    ASSERT_TRUE(import_nc_file(folder.file("in.drl").c_str(), 1));
    g_nc_import_options = NC_IMPORT_OPTIONS{};
    // The file has two coordinate lines, X01Y02 and X03Y02, so two items must hang below layer 1,
    // the layer given to the import. They are counted through sublayers, regions and item links.
    int hits = 0;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++hits;
    EXPECT_EQ(hits, 2);
}

} // namespace
