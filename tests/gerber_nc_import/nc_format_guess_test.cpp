// The number format of drill programs that do not state it, recognised from small hand-written
// programs, and the reader using it: where the holes land, what the user is told and asked.

#include "gerber_nc_import/nc_format_guess.h"

#include "database/TOOL_TABLE.h"
#include "nc_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct GuessCase {
    const char* name;
    const char* text;
    bool units_stated, zeros_stated, digits_stated;
    bool metric;
    int zero_mode; // 0 trailing omitted, 1 leading omitted, 2 all digits, 3 decimal point
    int integer, decimals;
    bool certain;
};

const GuessCase k_guesses[] = {
    // Trailing zeros written, lengths varying: leading zeros omitted, the usual 2.4.
    {"LeadingOmittedInch", "M48\nM72\nT1C0.0197\n%\nT1\nX7003Y2682\nX11403Y4080\n", true, false,
     false, false, 1, 2, 4, true},
    {"LeadingOmittedMetric", "M48\nT01C.864\n%\nM71\nT01\nX40500Y6270\nY3730\n", true, false, false,
     true, 1, 3, 3, true},
    // Leading zeros written: trailing zeros omitted; only the integer digits place a coordinate.
    {"TrailingOmittedInch", "M48\nINCH\nT1C0.02\n%\nT1\nX0125Y01\nX025Y0375\n", true, false, false,
     false, 0, 2, 4, true},
    {"TrailingOmittedMetric", "M48\nMETRIC\nT1C0.8\n%\nT1\nX126467Y095885\nX1397Y15113\n", true,
     false, false, true, 0, 3, 3, true},
    // Both, in coordinates of one length: every digit written.
    {"AllDigitsInch24", "%\nT1C0.028F200S100\nX002250Y002300\nX010000Y002200\n", false, false,
     false, false, 2, 2, 4, true},
    {"AllDigitsMetric33", "M71\nT1C0.8\nX012500Y095880\nX001250Y100000\n", true, false, false, true,
     2, 3, 3, true},
    {"AllDigitsMetric35", "M71\nT1C0.8\nX01250000Y09588000\nX00125010Y10000000\n", true, false,
     false, true, 2, 3, 5, true},
    // Trailing zeros written in all coordinates of one length (every hole beyond the first
    // inch): still leading zeros omitted, not all digits.
    {"LeadingOmittedOneLength", "M72\nT1C0.02\nX69724Y10680\nX56450Y34065\n", true, false, false,
     false, 1, 2, 4, true},
    // The file states its digits, not its zeros.
    {"StatedDigits35", ";FILE_FORMAT=3:5\nM48\nMETRIC\nT1C0.8\n%\nT1\nX1250000Y958800\n", true,
     false, true, true, 1, 3, 5, true},
    {"DecimalPoints", "M48\nINCH\nT1C0.02\n%\nT1\nX1.25Y0.5\nX-0.375Y2.0\n", true, false, false,
     false, 3, 2, 4, true},
    // No units stated: millimetre or inch tool sizes tell them.
    {"UnitsFromMetricSizes", "T1C0.8\nT2C1.0\nT3C3.2\nX12500Y9580\n", false, false, false, true, 1,
     3, 3, true},
    {"UnitsFromInchSizes", "T1C0.02\nT2C0.035\nX12500Y9580\n", false, false, false, false, 1, 2, 4,
     true},

    // Doubt: each of these asks before reading.
    // No zero at either end; read with trailing zeros omitted, X7003 would lie 70 inches out.
    {"NoZerosOnlyOneFits", "M72\nT1C0.02\nX7003Y2682\nX1234Y5678\n", true, false, false, false, 1,
     2, 4, false},
    // No zero at either end and both readings fit a board: the options' zero handling.
    {"NoZerosBothFit", "M72\nT1C0.02\nX1234Y2345\n", true, false, false, false, 0, 2, 4, false},
    // Leading zeros here, trailing zeros there, in coordinates of different lengths.
    {"ConflictingZeros", "M72\nT1C0.02\nX0125Y2500\nX01255Y250\nX0375Y1\n", true, false, false,
     false, 0, 2, 4, false},
    {"NoUnitsNoSizes", "X012500Y025000\nX001250Y002500\n", false, false, false, false, 2, 2, 4,
     false},
    // Sizes of 0.2: a thin millimetre drill or a large inch one; taken as inch.
    {"UnitsBetweenSizes", "T1C0.2\nT2C0.2\nX012500Y025000\n", false, false, false, false, 2, 2, 4,
     false},
    // Seven digits with trailing zeros: 2.4 would put the hole 123 inches out; 2.5 fits.
    {"TooLongForUsualDecimals", "M72\nT1C0.02\nX1234560Y2500000\n", true, false, false, false, 1, 2,
     5, false},

    // What the file states is recorded; the reader then applies nothing of the guess.
    {"StatedZeros", "M48\nINCH,TZ\nT1C0.02\n%\nT1\nX7003Y2682\n", true, true, false, false, 1, 2, 4,
     true},
    {"StatedInAComment", "M48\n;Format: 2.4 / Leading / Inch\nT1C0.02\n%\nT1\nX7003Y2682\n", true,
     true, true, false, 1, 2, 4, true},
};

class NcFormatGuessTable : public NcReaderTest, public ::testing::WithParamInterface<GuessCase> {};

TEST_P(NcFormatGuessTable, RecognisesTheFormat) {
    const GuessCase& c = GetParam();
    const NcFormatGuess g = guess_nc_number_format(c.text, NC_IMPORT_OPTIONS{});
    EXPECT_EQ(g.units_stated, c.units_stated);
    EXPECT_EQ(g.zeros_stated, c.zeros_stated);
    EXPECT_EQ(g.digits_stated, c.digits_stated);
    EXPECT_EQ(g.metric, c.metric);
    EXPECT_EQ(g.zero_mode, c.zero_mode);
    EXPECT_EQ(g.integer_digits, c.integer);
    EXPECT_EQ(g.decimal_digits, c.decimals);
    EXPECT_EQ(g.certain(), c.certain) << g.doubt.str();
    EXPECT_GT(g.coordinates, 0);

    // The reader asks exactly when in doubt, naming the format it then reads with; a program
    // that states its zeros is neither recognised nor asked about.
    ASSERT_TRUE(read_text(c.text, "case.drl"));
    EXPECT_EQ(sink.boxes.size(), c.certain || c.zeros_stated ? 0u : 1u);
    if (c.zeros_stated) {
        EXPECT_TRUE(reader->recognised_format().IsEmpty());
        return;
    }
    EXPECT_EQ(reader->recognised_format(), describe_nc_format_guess(g));
    if (!sink.boxes.empty())
        EXPECT_NE(sink.boxes[0].text.Find("Read it as " + describe_nc_format_guess(g) + "?"), -1)
            << sink.boxes[0].text.str();
}

INSTANTIATE_TEST_SUITE_P(Programs, NcFormatGuessTable, ::testing::ValuesIn(k_guesses),
                         [](const ::testing::TestParamInfo<GuessCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NcFormatGuess, NothingToRecogniseInAProgramWithoutCoordinates) {
    EXPECT_EQ(guess_nc_number_format("M48\nMETRIC\nT1C0.8\n%\nM30\n", {}).coordinates, 0);
    // Canned text and comments hold letters, not fields.
    EXPECT_EQ(guess_nc_number_format("M97,XY0125\n;X0125 Y2500\n", {}).coordinates, 0);
}

TEST(NcFormatGuess, DescriptionNamesUnitsDigitsAndZeros) {
    NcFormatGuess g;
    g.zero_mode = 1;
    EXPECT_EQ(describe_nc_format_guess(g), "inch 2.4, leading zeros omitted");
    g.metric = true;
    g.zero_mode = 2;
    g.integer_digits = 3;
    g.decimal_digits = 3;
    EXPECT_EQ(describe_nc_format_guess(g), "mm 3.3, all digits written");
    g.zero_mode = 3;
    EXPECT_EQ(describe_nc_format_guess(g), "mm, decimal point");
}

// The reader with a recognised format.
class NcRecognisedFormat : public NcReaderTest {
protected:
    lPOINT first_hit() const {
        for (const CollectedObject& o : result->objects)
            if (o.kind == 0)
                return o.p1;
        return lPOINT::invalid();
    }
    int32_t inches(double v) const { return int32_t(std::lround(v * db_per_inch())); }
};

TEST_F(NcRecognisedFormat, HolesLandWhereTheirFormatPutsThem) {
    // Read with the options' 2.4 and trailing zeros omitted, X7003 would be 70.03 inches.
    ASSERT_TRUE(read_text("M48\nM72\nT1C0.02\n%\nT1\nX7003Y2680\nX11403Y4082\n", "board.txt"));
    EXPECT_EQ(first_hit(), (lPOINT{inches(0.7003), inches(0.268)}));
    EXPECT_EQ(reader->recognised_format(), "inch 2.4, leading zeros omitted");
    EXPECT_FALSE(reader->recognised_with_doubt());
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(count_for_tool(0, 1), 2);
}

TEST_F(NcRecognisedFormat, ToolSizesBeforeTheUnitsStatementAreInTheFilesUnits) {
    ASSERT_TRUE(read_text("M48\nT01C.864\n%\nM71\nT01\nX40500Y6270\nY3730\n"));
    const double mm = db_per_inch() / 25.4;
    EXPECT_NEAR(g_tool_table.diameters[1], 0.864 * mm, 1.0);
    EXPECT_EQ(first_hit(),
              (lPOINT{int32_t(std::lround(40.5 * mm)), int32_t(std::lround(6.27 * mm))}));
}

TEST_F(NcRecognisedFormat, ProgramsThatStateTheirZerosOrKeepTheOptionsAreReadAsBefore) {
    // "INCH,TZ": leading zeros omitted by the file's word, digits from the options.
    ASSERT_TRUE(read_text("M48\nINCH,TZ\nT1C0.02\n%\nT1\nX3070Y2010\n"));
    EXPECT_EQ(first_hit(), (lPOINT{inches(0.307), inches(0.201)}));
    EXPECT_TRUE(reader->recognised_format().IsEmpty());
    // Kept options: the options' trailing zeros omitted, whatever the text shows.
    settings.keep_format = true;
    ASSERT_TRUE(read_text("M48\nM72\nT1C0.02\n%\nT1\nX7003Y2680\n"));
    EXPECT_EQ(first_hit(), (lPOINT{inches(70.03), inches(26.8)}));
    EXPECT_TRUE(reader->recognised_format().IsEmpty());
}

TEST_F(NcRecognisedFormat, ADoubtfulFormatIsAskedWithTheFileAndTheFormatAssumed) {
    const std::string text = "M72\nT1C0.02\nX1234Y2345\nX2345Y3456\n";
    sink.next_answer = IDYES;
    ASSERT_TRUE(read_text(text, "old.drl"));
    ASSERT_EQ(sink.boxes.size(), 1u);
    const CString& box = sink.boxes[0].text;
    EXPECT_NE(box.Find("File 'old.drl' does not state its number format"), -1) << box.str();
    EXPECT_NE(box.Find("Read it as inch 2.4, trailing zeros omitted?"), -1) << box.str();
    EXPECT_TRUE(reader->recognised_with_doubt());
    EXPECT_EQ(first_hit(), (lPOINT{inches(12.34), inches(23.45)}));

    // Declined: nothing is read.
    sink.next_answer = IDNO;
    EXPECT_FALSE(read_text(text, "old.drl"));
    EXPECT_EQ(result->count(0), 0);

    // Quiet runs read on with the format assumed; the status line keeps the warning.
    sink.boxes.clear();
    g_verbosity = 0;
    ASSERT_TRUE(read_text(text, "old.drl"));
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(result->count(0), 2);
}

} // namespace
