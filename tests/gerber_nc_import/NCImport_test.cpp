// The NC reader on small programs: number formats and statements, dialects, hits, slots, rout
// arcs, patterns, canned holes and text, Sieb & Meyer and Wessel programs, the transfer into
// the job, and hostile input.

#include "nc_test_support.h"

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "gerber_nc_import/ImportSink.h"

#include <cmath>
#include <random>

namespace {

lPOINT hit(const CollectingSink& sink, size_t i) {
    size_t n = 0;
    for (const CollectedObject& o : sink.objects)
        if (o.kind == 0 && n++ == i)
            return o.p1;
    return lPOINT::invalid();
}

const std::string k_inch_tz = "M48\nINCH,TZ\nT1C0.02\n%\nT1\n";

TEST(NcUnitsFormat, StatementsAndComments) {
    struct {
        const char* text;
        int units, zeros, integer, decimals;
    } const statements[] = {
        {"INCH,LZ,00.000", 1, 2, 2, 3}, {"METRIC,TZ", 2, 1, -1, -1}, {"METRIC,0000.00", 2, 0, 4, 2},
        {"INCH,2", 1, 0, 4, 2},         {"INCH", 1, 0, -1, -1},      {"FOO,LZ", 0, 0, -1, -1},
    };
    for (const auto& c : statements) {
        const NC_UNITS_FORMAT f = ParseNcUnitsFormat(c.text);
        EXPECT_EQ(f.units, c.units) << c.text;
        EXPECT_EQ(f.zeros, c.zeros) << c.text;
        EXPECT_EQ(f.integer_digits, c.integer) << c.text;
        EXPECT_EQ(f.decimal_digits, c.decimals) << c.text;
    }
    NC_UNITS_FORMAT f = ParseFileFormatComment(";FILE_FORMAT=3:3");
    EXPECT_EQ(f.integer_digits, 3);
    EXPECT_EQ(f.units, 0);
    f = ParseFileFormatComment("; Format: 2.4 / Leading / Inch");
    EXPECT_EQ(f.integer_digits, 2);
    EXPECT_EQ(f.decimal_digits, 4);
    EXPECT_EQ(f.zeros, 1);
    EXPECT_EQ(f.units, 1);
    EXPECT_FALSE(ParseFileFormatComment("; 2.4 / Leading / Inch").stated());
}

TEST(NcDialect, GuessingLooksAtNineLines) {
    EXPECT_EQ(nc_guess_dialect("%%3000\nT1\n"), 8);
    EXPECT_EQ(nc_guess_dialect("%%999\nT1\n"), 16);
    EXPECT_EQ(nc_guess_dialect(";x\nM48\nM20X1\n"), 6);
    EXPECT_EQ(nc_guess_dialect("M20,1X1\n"), 7);
    EXPECT_EQ(nc_guess_dialect("[Tab]\n"), 9);
    EXPECT_EQ(nc_guess_dialect("1\n2\n3\n4\n5\n6\n7\n8\n9\nM48\n"), 16);
}

TEST(NcDrillOptions, ItemListReadsAndWrites) {
    NC_DRILL_SETTINGS s;
    EXPECT_EQ(drill_import_options_text(s),
              "IgnoreG92=False, BlockDelete=Follow, M00=End, Format2=False");
    EXPECT_TRUE(set_drill_import_options(s, "M00=Tool"));
    EXPECT_EQ(s.m00, 2);
    EXPECT_EQ(s.block_delete, 0);
    EXPECT_TRUE(set_drill_import_options(s, "IgnoreG92=Yes, BlockDelete=Delete"));
    EXPECT_EQ(drill_import_options_text(s),
              "IgnoreG92=True, BlockDelete=Delete, M00=Tool, Format2=False");
    EXPECT_FALSE(set_drill_import_options(s, "M00=Sometimes"));
    EXPECT_EQ(s.m00, 2);
    EXPECT_FALSE(nc_first_new_dcode_valid(9));
    EXPECT_TRUE(nc_first_new_dcode_valid(10));
}

TEST_F(NcReaderTest, TrailingZerosAndMissingAxes) {
    // 2.4 inch, trailing zeros omitted: one digit unit is 1e-4 inch.
    const double unit = db_per_inch() / 10000;
    options.format = GERBER_FORMAT{k_format_absolute, 2, 4};
    settings.keep_format = true;
    ASSERT_TRUE(read_text("T1C0.02\nX1Y1\nX50Y20\nX100\nX1234567Y0\n"));
    EXPECT_EQ(hit(*result, 0), (lPOINT{int32_t(100000 * unit), int32_t(100000 * unit)}));
    EXPECT_EQ(hit(*result, 2).y, hit(*result, 1).y); // Y kept
    EXPECT_EQ(hit(*result, 3).x, int32_t(123456 * unit));
}

TEST_F(NcReaderTest, CoordinateLimitAndLongDigitRuns) {
    EXPECT_TRUE(read_text(k_inch_tz + "X100.0Y0\n"));
    EXPECT_EQ(hit(*result, 0).x, 1000000000);
    EXPECT_FALSE(read_text(k_inch_tz + "X100.0000001Y0\n"));
    EXPECT_EQ(g_last_error_code, 4);
    EXPECT_NE(g_last_error_text.Find("test.drl"), -1);
    EXPECT_NE(g_status_text.Find("File 'test.drl', line 6: reading ended"), -1);

    // Digits beyond any range stop the import with the same error, never a wrap-around.
    g_last_error_code = 0;
    EXPECT_FALSE(read_text(k_inch_tz + "X" + std::string(2000, '9') + "Y1\n"));
    EXPECT_EQ(g_last_error_code, 4);
    g_last_error_code = 0;
    EXPECT_FALSE(read_text(k_inch_tz + "X-" + std::string(400, '9') + ".5Y1\n"));
    EXPECT_EQ(g_last_error_code, 4);

    // A block of 3000 characters or more is dropped after one warning; the rest is read.
    g_last_error_code = 0;
    EXPECT_TRUE(read_text(k_inch_tz + "X" + std::string(3500, '1') + "\nX1Y1\n"));
    EXPECT_EQ(result->count(0), 1);
    EXPECT_EQ(g_last_warning_code, 91);
}

TEST_F(NcReaderTest, SlotsCirclesAndRepeats) {
    ASSERT_TRUE(
        read_text(k_inch_tz + "X1Y1G85X1Y1\nX0Y0G85X10000Y0\nX0Y0\nR3X1000\nX0Y0G84X0.1\n"));
    EXPECT_EQ(result->count(1), 1); // the equal-ended slot is a hit
    EXPECT_EQ(result->count(0), 1 + 1 + 3);
    EXPECT_EQ(result->count(2), 1); // circle of 0.1 around a 0.02 tool
    const double inch = db_per_inch();
    EXPECT_EQ(hit(*result, 4).x, int32_t(0.3 * inch));
}

TEST_F(NcReaderTest, ArcsBeyondHalfATurnKeepTheirSweep) {
    // Counter-clockwise three quarters of a circle of radius 0.1 inch about (0, 0).
    ASSERT_TRUE(read_text(k_inch_tz + "G00X0.1Y0\nM15\nG03X0Y-0.1I-0.1J0\nM16\nM30\n"));
    ASSERT_EQ(result->paths.size(), 1u);
    const double r = 0.1 * db_per_inch();
    EXPECT_NEAR(result->paths[0]->length(), 1.5 * M_PI * r, 3.0);
    // The same move clockwise is the remaining quarter.
    ASSERT_TRUE(read_text(k_inch_tz + "G00X0.1Y0\nM15\nG02X0Y-0.1I-0.1J0\nM16\nM30\n"));
    ASSERT_EQ(result->paths.size(), 1u);
    EXPECT_NEAR(result->paths[0]->length(), 0.5 * M_PI * r, 3.0);
}

TEST_F(NcReaderTest, CompensationCodesGiveThePathsSide) {
    // The side in force when the path ends; a rapid move (G00) switches it off.
    struct {
        const char* codes;
        int side;
    } const cases[] = {{"", 0},           {"G41\n", 1},          {"G42\n", 2},
                       {"G41\nG40\n", 0}, {"G42\nG00X0Y0\n", 0}, {"G01G41\n", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(read_text(k_inch_tz + "G00X0Y0\n" + c.codes +
                              "M15\nG01X0.1Y0\nX0.1Y0.1\nM16\nG05\nM30\n"))
            << c.codes;
        ASSERT_EQ(result->paths.size(), 1u) << c.codes;
        EXPECT_EQ(result->paths[0]->compensation(), c.side) << c.codes;
    }
}

TEST_F(NcReaderTest, PlungeAndRetractWithoutMovesIsAHit) {
    ASSERT_TRUE(read_text(k_inch_tz + "G00X0.1Y0.1\nM15\nM16\nG05\nM30\n"));
    EXPECT_TRUE(result->paths.empty());
    EXPECT_EQ(result->count(0), 1);
    // Moves of a database unit out and back make no path: still a hole where the tool went
    // down.
    units.reset();
    units = std::make_unique<UnitsScope>(1, 0);
    ASSERT_TRUE(read_text(k_inch_tz + "G00X0.1Y0.1\nM15\nG01X0.1001\nX0.1\nM16\nG05\nM30\n"));
    EXPECT_TRUE(result->paths.empty());
    ASSERT_EQ(result->count(0), 1);
    EXPECT_EQ(hit(*result, 0), lPOINT(1000, 1000));
}

TEST_F(NcReaderTest, PatternsRepeatAndTheirStackIsBounded) {
    settings.format2 = 1;
    ASSERT_TRUE(read_text(k_inch_tz + "M25\nX0Y0\nX0.1Y0\nM01\nM02X1.0Y0\nM08\nM30\n"));
    EXPECT_EQ(result->count(0), 4);
    EXPECT_EQ(hit(*result, 2).x, int32_t(1.0 * db_per_inch()));

    std::string nested = k_inch_tz + "M25\nX0Y0\n";
    for (int i = 0; i < 40; ++i)
        nested += "M01\n";
    nested += "M02X0.1Y0\nM30\n";
    EXPECT_TRUE(read_text(nested));
    EXPECT_EQ(g_last_warning_code, 37);
}

TEST_F(NcReaderTest, CannedTextTakesTheNextPointOrLeavesTheBlock) {
    ASSERT_TRUE(read_text(k_inch_tz + "M97,ABC\nX0.1Y0.1\nM98,DEF\nT2\nX0Y0\nM30\n"));
    ASSERT_EQ(reader->result.texts.size(), 2u);
    EXPECT_EQ(reader->result.texts[0].text, "ABC");
    EXPECT_EQ(reader->result.texts[0].x, int32_t(0.1 * db_per_inch()));
    EXPECT_EQ(reader->result.texts[1].vertical, 1);
    EXPECT_EQ(count_for_tool(0, 2), 1); // T2 was still read
}

TEST_F(NcReaderTest, CannedHoleRowsGuardTheirCounts) {
    // A DIP pattern whose pitch is zero in the file uses the default pitch.
    ASSERT_TRUE(read_text(k_inch_tz + "G82X0Y0\nX0Y0\nX0.3Y0.3\nM30\n"));
    EXPECT_EQ(result->count(0), 8); // two rows of four at 0.1 inch
    // A Sieb & Meyer row of one hole (W1) is that hole.
    options.language = k_nc_language_sieb_meyer;
    settings.keep_format = true;
    options.format = GERBER_FORMAT{k_format_absolute | k_format_metric | 1, 3, 3};
    ASSERT_TRUE(read_text("T1\nV2X0Y0\nX100Y0W1\n"));
    EXPECT_EQ(result->count(0), 1);
}

TEST_F(NcReaderTest, SiebMeyerFormatCodeAndToolSection) {
    // %%3000: metric 3.3, leading zeros omitted; tools given by letters.
    ASSERT_TRUE(read_text("%%3000\nT1\nX1000Y2000\nX3000Y2000\n$\nT1D80F12S30000\n"));
    EXPECT_EQ(count_for_tool(0, 1), 2);
    const double mm = db_per_inch() / 25.4;
    EXPECT_EQ(hit(*result, 0).x, int32_t(std::lround(1.0 * mm)));
    EXPECT_NEAR(g_tool_table.diameters[1], 0.8 * mm, 1.0);

    // Below 3000: a "$" list of six fields per tool, diameters in 0.01 mm.
    ASSERT_TRUE(read_text("%%1000\nT1\nX100Y100\n$80$30000$120$150$5$0\n"));
    EXPECT_NEAR(g_tool_table.diameters[1], 0.8 * mm, 1.0);
    EXPECT_NEAR(g_tool_table.params[1].feed, 12.0 * 16.666666666666668, 1e-9);
}

TEST_F(NcReaderTest, WesselToolsAndHits) {
    options.language = k_nc_language_wessel;
    settings.keep_format = true;
    ASSERT_TRUE(read_text("M20,2\nM01X1000Y2000\nM03\nM01X0Y0\n"));
    EXPECT_EQ(reader->language(), k_nc_language_wessel);
    EXPECT_EQ(count_for_tool(0, 2), 2);
}

TEST_F(NcReaderTest, ToolsAboveTheTableAreRenumbered) {
    for (int t = 1; t <= 3; ++t) {
        g_tool_table.types[t] = k_tool_plated;
        g_tool_table.diameters[t] = 1000 * t;
        g_tool_table.uses[t] = 1;
    }
    ASSERT_TRUE(read_text("M48\nINCH,TZ\nT300C0.05\n%\nT300\nX0Y0\nM30\n"));
    EXPECT_EQ(count_for_tool(0, 4), 1);
    EXPECT_NE(reader->result.transcoding.Find("T300 --> T4"), -1);
}

TEST_F(NcReaderTest, MatchingDrillDCodesAreReused) {
    ASSERT_TRUE(read_text(k_inch_tz + "X0Y0\nM30\n"));
    const APERTURE* a = find_dcode_aperture(501);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_drill);
    EXPECT_EQ(a->y, 1);
    ASSERT_TRUE(read_text(k_inch_tz + "X0Y0\nM30\n"));
    EXPECT_EQ(find_dcode_aperture(502), nullptr);
}

TEST_F(NcReaderTest, ImportIntoTheDatabase) {
    g_nc_drill_settings = NC_DRILL_SETTINGS{};
    g_nc_import_options = NC_IMPORT_OPTIONS{};
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/gerbers/drill/hit.drl";
    ASSERT_TRUE(import_nc_file(path.c_str(), 1));
    EXPECT_EQ(g_import_sink.emitted(0), 1);
    EXPECT_EQ(g_import_sink.layer_type_code(), 2);
    EXPECT_EQ(g_tool_table.diameters[1], int32_t(0.5 * db_per_inch()));
    EXPECT_FALSE(import_nc_file("/nonexistent/x.drl", 1));
}

// Mangled copies of a real program: truncated, bytes changed, lines doubled. Every read ends,
// either normally or with its message, and never throws anything else.
TEST_F(NcReaderTest, MangledProgramsEndCleanly) {
    const std::string base = k_inch_tz +
                             "G00X0Y0\nM15\nG01X0.1Y0.1\nG02X0.2Y0A0.1\nG03X0.3Y0I0.05J0\nM16\n"
                             "G05\nM25\nX0.1Y0.1\nM01\nR2X0.5Y0M02\nM08\nX0Y0G85X0.1Y0\n"
                             "M97,TEXT\nX0.2Y0.2\nG82X0.1Y0.3\nX0Y0\nX0.3Y0.5\nG83\nX0Y0\nX1Y0\n"
                             "%%1234\n$10$20\nM30\n";
    std::mt19937 rng(1234);
    const std::string alphabet = "XYTGMRAIJCN%$;,.-+0123456789 \n";
    for (int round = 0; round < 400; ++round) {
        std::string text = base;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text[at] = alphabet[rng() % alphabet.size()];
                break;
            case 1:
                text.resize(at);
                break;
            default:
                text.insert(at, text.substr(at, rng() % 40));
                break;
            }
            if (text.empty())
                text = "M30";
        }
        settings.format2 = round % 2;
        EXPECT_NO_THROW(read_text(text)) << text;
    }
}

} // namespace

namespace {

TEST_F(NcReaderTest, ToolNumbersWithCompensationIndexAndM00) {
    ASSERT_TRUE(read_text(k_inch_tz + "T0102\nX0Y0\nT102\nX0Y0\n"));
    EXPECT_EQ(count_for_tool(0, 1), 1);
    EXPECT_EQ(count_for_tool(0, 102), 1);
    // Format 2 with M00 "increment tool": hits after M00 go to the next tool number.
    settings.format2 = 1;
    settings.m00 = 2;
    ASSERT_TRUE(read_text(k_inch_tz + "X0Y0\nM00\nX0.1Y0\nM30\n"));
    EXPECT_EQ(count_for_tool(0, 1), 1);
    EXPECT_EQ(count_for_tool(0, 2), 1);
}

TEST_F(NcReaderTest, ProgramsGoToLayersWithTheirTypeAndSpan) {
    // The FileFunction span goes to the sink with the drill type; every program after an end
    // of program in the middle of the file is another layer's.
    ASSERT_TRUE(read_text("M48\n;#@! TF.FileFunction,Plated,2,3,PTH\nINCH,TZ\nT1C0.01\n%\nT1\n"
                          "X0Y0\nM30\nM30\nT1\nX01Y0\nX02Y0\nM30\n",
                          "via.drl"));
    ASSERT_EQ(result->layers.size(), 2u);
    for (const CollectingSink::Layer& layer : result->layers) {
        EXPECT_EQ(layer.type, 2);
        EXPECT_EQ(layer.span_first, 2);
        EXPECT_EQ(layer.span_last, 3);
    }
    ASSERT_EQ(result->count(0), 3);
    EXPECT_EQ(result->objects[0].layer, 0);
    EXPECT_EQ(result->objects[1].layer, 1);
    EXPECT_EQ(result->objects[2].layer, 1);
}

} // namespace

namespace {

TEST_F(NcReaderTest, SiebMeyerLevelsArePlacedByTheirRepeatBlocks) {
    const double mm = db_per_inch() / 25.4;
    // Placed at 10 mm, then at 20 mm mirrored in X.
    ASSERT_TRUE(read_text("%%3000\nT1\nX1000Y0\nM50X10000Y0\nM70X20000Y0\nM30\n$\nT1D80\n"));
    ASSERT_EQ(result->count(0), 2);
    EXPECT_EQ(hit(*result, 0).x, int32_t(std::lround(11 * mm)));
    EXPECT_EQ(hit(*result, 1).x, int32_t(std::lround(19 * mm)));
    // A V2 row of three placements from 0 to 10 mm; a nested level drilled at each.
    ASSERT_TRUE(read_text("%%3000\nT1\nX0Y0\nM31\nX0Y1000\nM30\nM50V2X0Y0\nX10000Y0W3\nM30\n$\n"
                          "T1D80\n"));
    ASSERT_EQ(result->count(0), 6);
    EXPECT_EQ(hit(*result, 2).x, int32_t(std::lround(5 * mm)));
    EXPECT_EQ(hit(*result, 3).y, int32_t(std::lround(1 * mm)));
}

} // namespace

namespace {

TEST_F(NcReaderTest, SiebMeyerRoutedRectangle) {
    // G50 with I/J sizes of 4 mm by 2 mm about (10 mm, 10 mm): a closed right-side path.
    ASSERT_TRUE(read_text("%%3000\nT1\nG50I4000J2000X10000Y10000\nM30\n$\nT1D80\n"));
    ASSERT_EQ(result->paths.size(), 1u);
    ROUTING_PATH& p = *result->paths[0];
    const double mm = db_per_inch() / 25.4;
    EXPECT_EQ(p.compensation(), 2);
    EXPECT_EQ(p.lead.mode, 1);
    EXPECT_NEAR(p.path.perimeter(), 12 * mm, 2.0);
    EXPECT_EQ(p.path.box.xmin, int32_t(std::lround(8 * mm)));
}

} // namespace

namespace {

TEST_F(NcReaderTest, NestedPatternRepeatsAreBounded) {
    settings.format2 = 1;
    std::string text = k_inch_tz + "M25\nX0Y0\n";
    for (int i = 0; i < 6; ++i)
        text += "M01\nR9999M02X0.001Y0.001\n";
    text += "M30\n";
    ASSERT_TRUE(read_text(text));
    EXPECT_EQ(g_last_warning_code, 37);
    EXPECT_LE(result->count(0), 20001);
    EXPECT_GT(result->count(0), 9999);
}

} // namespace

namespace {

TEST_F(NcReaderTest, ArcsAndCirclesReachingBeyondTheRangeAreRefused) {
    // The centre lies in range, the circle does not: the move stays a straight cut.
    ASSERT_TRUE(read_text(k_inch_tz + "G00X-90.0Y0\nM15\nG03X-90.0Y0.1I180.0J0\nM16\nM30\n"));
    ASSERT_EQ(result->paths.size(), 1u);
    EXPECT_FALSE(result->paths[0]->path.has_arcs());
    EXPECT_NEAR(result->paths[0]->length(), 0.1 * db_per_inch(), 1.0);
    // A routed circle or a drilled circle that leaves the range stops with error 4.
    EXPECT_FALSE(read_text(k_inch_tz + "G00X90.0Y0\nG32X90.0Y0A20.0\nM30\n"));
    EXPECT_EQ(g_last_error_code, 4);
    g_last_error_code = 0;
    EXPECT_FALSE(read_text(k_inch_tz + "X90.0Y0G84X40.0\nM30\n"));
    EXPECT_EQ(g_last_error_code, 4);
}

} // namespace

namespace {

// Tool 0: a tool when a tool line gives it a size, otherwise T0 unloads the tool and the next
// hit takes tool 1. `small` holes are expected on the 0.006 inch tool, `large` ones on T1
// (0.012 inch). Tool 0 has no number in the job's table: it moves to the first number that no
// tool of the file keeps.
struct ToolZeroCase {
    const char* name;
    const char* text;
    int small, large;
    const char* transcoding;
};

const ToolZeroCase k_tool_zero_cases[] = {
    // The ekf2 drill files: a header "T0C0.006" and bare T0 lines in the program.
    {"HeaderSizeThenBareT0",
     "M48\nINCH,TZ\nT0C0.006\nT1C0.012\n%\nT0\nX01Y01\nX02Y01\nT1\nX03Y01\nT0\nX04Y01\nM30\n", 3, 1,
     "T0   --> T2\n"},
    {"SizeAndHitOnOneLine", "M48\nINCH,TZ\nT0C0.006\nT1C0.012\n%\nT1\nX03Y01\nT0X01Y01\nM30\n", 1,
     1, "T0   --> T2\n"},
    {"DefinedInTheProgram",
     "M48\nINCH,TZ\nT1C0.012\n%\nT0C0.006\nX01Y01\nT1\nX03Y01\nT0\nX04Y01\nM30\n", 2, 1,
     "T0   --> T2\n"},
    // No size anywhere: T0 unloads.
    {"BareT0Unloads", "M48\nINCH,TZ\nT1C0.012\n%\nT1\nX01Y01\nT0\nX02Y01\nM30\n", 0, 2, ""},
    {"HeaderT0WithoutSize", "M48\nINCH,TZ\nT0\nT1C0.012\n%\nT0\nX01Y01\nX02Y01\nM30\n", 0, 2, ""},
};

class NcToolZero : public NcReaderTest, public ::testing::WithParamInterface<ToolZeroCase> {};

TEST_P(NcToolZero, HitsLandOnTheToolOfTheirSize) {
    const ToolZeroCase& c = GetParam();
    ASSERT_TRUE(read_text(c.text)) << g_last_error_text.GetString();
    EXPECT_EQ(reader->result.transcoding, c.transcoding);
    const double mil = db_per_inch() / 1000;
    EXPECT_NEAR(g_tool_table.diameters[1], 12 * mil, 0.5);
    EXPECT_EQ(count_for_tool(0, 1), c.large);
    if (c.small == 0) {
        EXPECT_EQ(result->count(0), c.large);
        return;
    }
    const int zero = job_tool(0);
    ASSERT_NE(zero, 0);
    EXPECT_NEAR(g_tool_table.diameters[zero], 6 * mil, 0.5);
    EXPECT_EQ(count_for_tool(0, zero), c.small);
}

INSTANTIATE_TEST_SUITE_P(Programs, NcToolZero, ::testing::ValuesIn(k_tool_zero_cases),
                         [](const ::testing::TestParamInfo<ToolZeroCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {
// A warning of a program's block names the file and the block's line first (of a folder's
// files, the box says which one), then what the block holds.
TEST_F(NcReaderTest, ABlockWarningNamesTheFileAndLine) {
    g_verbosity = 1;
    sink.next_answer = IDYES;
    ASSERT_TRUE(read_text(k_inch_tz + "X1Y1\nX2Q5\nX3Y3\n"));
    ASSERT_EQ(sink.boxes.size(), 1u);
    const std::string box = sink.boxes[0].text.str();
    EXPECT_NE(box.find("---WARNING---\nFile 'test.drl', line 7:\n"), std::string::npos) << box;
    EXPECT_NE(box.find("X2Q5"), std::string::npos) << box;
    EXPECT_EQ(box.find("File 'test.drl'\n"), std::string::npos) << "named once: " << box;
}
} // namespace
