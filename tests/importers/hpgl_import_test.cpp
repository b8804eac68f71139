// HP-GL plots through the translator to RS-274X and the Gerber import: pens and widths as
// apertures, absolute and relative moves, PE polyline-encoded coordinates, arcs, circles and
// wedge outlines as true arcs or chords, scaling; fills of touching and crossing rings by the
// even-odd rule; skipped instructions named once with their counts; faults (SC with equal
// bounds, a CT deviation beyond the diameter, bad numbers) named with line and column and
// leaving nothing in the job.
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_settings.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/file_type_guess.h"
#include "importers/hpgl_translate.h"
#include "foundation/messages.h"
#include "platform/HeadlessMessageSink.h"
#include "platform/MessageSink.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(HpglTranslate, MovesPensAndWidths) {
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;SP1;PW0.5,1;PU0,0;PD400,0,400,400;SP2;PR;PD-400,0;",
                                       gerber, nullptr));
    // Pen n draws with the first new D code (101) + n - 1.
    EXPECT_NE(gerber.find("%ADD101C,0.5000*%"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("%ADD102C,0.3000*%"), std::string::npos) << gerber;
    // 400 plotter units are 10 mm.
    EXPECT_NE(gerber.find("X10000000Y0D01*"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("X10000000Y10000000D01*"), std::string::npos);
    EXPECT_NE(gerber.find("X0Y10000000D01*"), std::string::npos) << "relative move";
    EXPECT_EQ(count(gerber, "D01*"), 3);
}

TEST(HpglTranslate, PolylineEncodedCoordinates) {
    // 8-bit PE: "<" pen up, then the pair (0, 0); then (+400, 0) and (0, +400) relative.
    // 400 is 800 after the sign bit: 800 = 32 + 12 * 64 -> digits 32 (non-terminating, 95) and
    // 12 (terminating, 203).
    std::string plot = "IN;PE<";
    plot += char(191);
    plot += char(191);
    plot += char(95);
    plot += char(203);
    plot += char(191);
    plot += char(191);
    plot += char(95);
    plot += char(203);
    plot += ";";
    std::string gerber;
    CString error;
    ASSERT_TRUE(Farrow::translate_hpgl(plot, gerber, &error)) << error.str();
    EXPECT_NE(gerber.find("X0Y0D02*"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("X10000000Y0D01*"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("X10000000Y10000000D01*"), std::string::npos) << gerber;
}

TEST(HpglTranslate, UserDefinedCharactersDrawOnTheirGrid) {
    // SI1,2: a character 1 cm wide and 2 cm high; the grid is a quarter of the width (2.5 mm)
    // by an eighth of the height (2.5 mm). The pen starts up: (2, 4) moves, 99 puts it down,
    // (4, 0) draws 10 mm to the right, -99 lifts it, (0, 4) moves, 99 and (-4, -8) draws.
    std::string gerber;
    CString error, not_drawn;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;SP1;PU0,0;SI1,2;UC2,4,99,4,0,-99,0,4,99,-4,-8;"
                                       "PD;PR0,0;",
                                       gerber, &error, &not_drawn))
        << error.str();
    EXPECT_TRUE(not_drawn.IsEmpty()) << not_drawn.str();
    EXPECT_NE(gerber.find("X5000000Y10000000D02*\nX15000000Y10000000D01*"), std::string::npos)
        << gerber;
    EXPECT_NE(gerber.find("X15000000Y20000000D02*\nX5000000Y0D01*"), std::string::npos)
        << gerber;
    // Then the carriage moves on by one character (1.013876 times the label width, 1.739736
    // times the given width) and the pen is up again: nothing more is drawn.
    EXPECT_EQ(count(gerber, "D01*"), 2);
    EXPECT_NE(gerber.find("X17638766Y0D02*"), std::string::npos) << gerber;
    // Turned by the label direction, a step along the grid's x runs up the y axis.
    ASSERT_TRUE(Farrow::translate_hpgl("IN;SP1;PU0,0;SI1,2;DI0,1;UC99,4,0;", gerber, &error));
    EXPECT_NE(gerber.find("X0Y0D02*\nX0Y10000000D01*"), std::string::npos) << gerber;
    // A pair cut short is a fault naming its place.
    EXPECT_FALSE(Farrow::translate_hpgl("IN;\nUC99,4;", gerber, &error));
    EXPECT_NE(error.str().find("Error in line 2 col 1:\nUC99,4;\n"), std::string::npos) << error.str();
}

// The HPGL import options, each against the translation of one plot.
struct OPTION_CASE {
    const char* name;
    const char* plot;
    void (*set)(Farrow::HPGL_TRANSLATE_OPTIONS&);
    std::vector<const char*> present; // texts of the translation
    std::vector<const char*> absent;
};

const OPTION_CASE k_option_cases[] = {
    {"first_new_dcode", "IN;SP1;PU0,0;PD400,0;SP3;PD400,400;",
     [](Farrow::HPGL_TRANSLATE_OPTIONS& o) { o.first_new_dcode = 500; },
     {"%ADD500C,0.3000*%", "%ADD502C,0.3000*%", "D500*", "D502*"},
     {"%ADD101"}},
    {"pen_width_changes_take_new_numbers", "IN;SP1;PU0,0;PD400,0;PW0.5;PD400,400;", nullptr,
     {"%ADD101C,0.3000*%", "%ADD301C,0.5000*%"},
     {}},
    // PW without a pen number sets pen 1's width, whichever pen is selected; widths outside
    // 0.1 to 5 mm are the default.
    {"pen_width_without_a_pen_is_pen_1s", "IN;SP2;PW0.5;PU0,0;PD400,0;SP1;PD400,400;", nullptr,
     {"%ADD102C,0.3000*%", "%ADD101C,0.5000*%"},
     {"%ADD102C,0.5"}},
    {"pen_width_of_a_named_pen", "IN;PW0.05,2;PW0.7,3;SP2;PU0,0;PD400,0;SP3;PD400,400;", nullptr,
     {"%ADD102C,0.3000*%", "%ADD103C,0.7000*%"},
     {}},
    // 100 user units over P1-P2: 8000 plotter units (200 mm) with IP, 10000 x 7500 without,
    // isotropic: 7500 (187.5 mm).
    {"ip_read", "IN;IP0,0,8000,8000;SC0,100,0,100;PU0,0;PD100,0;", nullptr,
     {"X200000000Y0D01*"},
     {}},
    {"ip_ignored", "IN;IP0,0,8000,8000;SC0,100,0,100;PU0,0;PD100,0;",
     [](Farrow::HPGL_TRANSLATE_OPTIONS& o) { o.ignore_ip = true; },
     {"X187500000Y0D01*"},
     {}},
    // P1-P2 8000 x 4000: isotropic takes 40 plotter units per user unit on both axes.
    {"isotropic", "IN;IP0,0,8000,4000;SC0,100,0,100;PU0,0;PD100,100;", nullptr,
     {"X100000000Y100000000D01*"},
     {}},
    {"anisotropic", "IN;IP0,0,8000,4000;SC0,100,0,100;PU0,0;PD100,100;",
     [](Farrow::HPGL_TRANSLATE_OPTIONS& o) { o.isotropic = false; },
     {"X200000000Y100000000D01*"},
     {}},
    {"type_1_is_isotropic_whatever_the_option", "IN;IP0,0,8000,4000;SC0,100,0,100,1;PU0,0;PD100,100;",
     [](Farrow::HPGL_TRANSLATE_OPTIONS& o) { o.isotropic = false; },
     {"X100000000Y100000000D01*"},
     {}},
    // Point factor: 40 plotter units (1 mm) per user unit.
    {"point_factor", "IN;SC0,40,0,40,2;PU0,0;PD10,20;", nullptr, {"X10000000Y20000000D01*"}, {}},
    {"zero_length_ignored", "IN;SP1;PU100,100;PD100,100;PD200,100;", nullptr,
     {"X2500000Y2500000D02*\nD101*\nX5000000Y2500000D01*"},
     {"D03*"}},
    {"zero_length_pads", "IN;SP1;PU100,100;PD100,100;PD200,100;",
     [](Farrow::HPGL_TRANSLATE_OPTIONS& o) { o.zero_length_pads = true; },
     {"D101*\nX2500000Y2500000D03*\nX5000000Y2500000D01*"},
     {}},
    // Text: a fourteenth of the 3.75 mm character height from the first new D code + 100.
    {"text_dcode", "IN;SP1;PU0,0;LBA\x03", nullptr, {"%ADD201C,0.2680*%", "D201*"}, {"D101*"}},
    {"text_with_the_pen", "IN;SP1;PU0,0;LBA\x03",
     [](Farrow::HPGL_TRANSLATE_OPTIONS& o) { o.auto_text_dcode = false; },
     {"%ADD101C,0.3000*%", "D101*"},
     {"%ADD201"}},
};

class HpglOptions : public ::testing::TestWithParam<OPTION_CASE> {};

TEST_P(HpglOptions, ChangeTheTranslation) {
    const OPTION_CASE& c = GetParam();
    Farrow::HPGL_TRANSLATE_OPTIONS options;
    if (c.set)
        c.set(options);
    std::string gerber;
    CString error;
    ASSERT_TRUE(Farrow::translate_hpgl(c.plot, gerber, &error, nullptr, options)) << error.str();
    for (const char* text : c.present)
        EXPECT_NE(gerber.find(text), std::string::npos) << text << "\n" << gerber;
    for (const char* text : c.absent)
        EXPECT_EQ(gerber.find(text), std::string::npos) << text << "\n" << gerber;
}

INSTANTIATE_TEST_SUITE_P(Cases, HpglOptions, ::testing::ValuesIn(k_option_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Instructions whose effect shows in one place of the translation.
const OPTION_CASE k_instruction_cases[] = {
    // Device control and printer-language wrapping around the plot is passed over whole: the
    // pen that follows is read, a job name's text draws nothing.
    {"device_control", "\x1b.N;19:\x1b.I81;;17:\x1b.@:SP2;PU0,0;PD400,0;", nullptr,
     {"D102*", "X10000000Y0D01*"},
     {"D101*"}},
    {"pcl_enter_hpgl", "\x1b" "E\x1b%-1BSP2;PU0,0;PD400,0;", nullptr, {"D102*"}, {"D101*"}},
    {"job_language_lines",
     "\x1b%-12345X@PJL JOB NAME=\"PD4000,4000\"\r\n@PJL ENTER LANGUAGE=HPGL2\r\n"
     "\x1b" "E\x1b%0BIN;SP1;PU0,0;PD400,0;",
     nullptr,
     {"X10000000Y0D01*"},
     {"X100000000Y100000000"}},
    // IP with P1 alone moves P2 with it (the 8000-unit frame kept: 100 user units are 225 mm
    // from P1 at 25 mm); IP alone and IN put both back at the frame's corners (10000 x 7500,
    // isotropic: 187.5 mm).
    {"ip_p1_keeps_the_size", "IN;IP0,0,8000,8000;IP1000,1000;SC0,100,0,100;PU0,0;PD100,0;", nullptr,
     {"X25000000Y25000000D02*", "X225000000Y25000000D01*"},
     {}},
    {"ip_alone_resets", "IN;IP0,0,8000,8000;IP;SC0,100,0,100;PU0,0;PD100,0;", nullptr,
     {"X187500000Y0D01*"},
     {}},
    {"in_resets_p1_p2", "IN;IP0,0,8000,8000;IN;SC0,100,0,100;PU0,0;PD100,0;", nullptr,
     {"X187500000Y0D01*"},
     {}},
    {"in_selects_pen_1", "IN;SP3;IN;PU0,0;PD400,0;", nullptr, {"D101*"}, {"D103*"}},
    // A fill after a label is the pen's, not the label's D code.
    {"fill_with_the_pen_after_a_label", "IN;SP1;PU0,0;LBA\x03PU0,0;RA400,400;", nullptr,
     {"D201*", "D101*\nG36*"},
     {}},
    // Arcs and circles without a chord are true arcs (G75 is set at the start); with one,
    // chords; where the axes are scaled differently, chords too; a mirrored axis turns them.
    {"true_arc", "IN;SP1;PU400,0;PD;AA0,0,90;", nullptr,
     {"G75*", "X10000000Y0D02*\nD101*\nG03X0Y10000000I-10000000J0D01*\nG01*"},
     {}},
    {"clockwise_true_arc", "IN;SP1;PU400,0;PD;AA0,0,-90;", nullptr,
     {"G02X0Y-10000000I-10000000J0D01*"},
     {"G03"}},
    {"true_circle_with_the_pen_up", "IN;SP1;PU400,0;CI100;", nullptr,
     {"X12500000Y0D02*\nD101*\nG03X12500000Y0I-2500000J0D01*", "X10000000Y0D02*"},
     {}},
    {"arc_with_a_chord", "IN;SP1;PU400,0;PD;AA0,0,90,10;", nullptr, {}, {"G03", "G02"}},
    {"mirrored_true_arc", "IN;IP0,0,4000,4000;SC50,-50,-50,50;SP1;PU20,0;PD;AA0,0,90;", nullptr,
     {"G02"},
     {"G03"}},
    {"uneven_scale_cuts_arcs", "IN;SC0,40,0,20,2;SP1;PU10,0;PD;AA0,0,90;", nullptr, {},
     {"G03", "G02"}},
    // An arc shorter than the file's last digit is no circle.
    {"tiny_arc", "IN;SP1;PU400,0;PD;AA0,0,0.000000001;PD800,0;", nullptr,
     {"X10000000Y0D02*\nD101*\nX20000000Y0D01*"},
     {"G03"}},
    {"arc_with_the_pen_up_moves", "IN;SP1;PU400,0;AA0,0,90;PD0,0;", nullptr,
     {"X0Y10000000D02*\nD101*\nX0Y0D01*"},
     {"G03"}},
    // A wedge outline without a chord: the move to its start, the true arc, the radii back to
    // the centre and out to the start; the current point stays at the centre.
    {"true_wedge_outline", "IN;SP1;PU0,0;EW400,0,90;PD400,400;", nullptr,
     {"X10000000Y0D02*\nD101*\nG03X0Y10000000I-10000000J0D01*\nG01*\nX0Y0D01*\n"
      "X10000000Y0D01*\nX0Y0D02*\nX10000000Y10000000D01*"},
     {}},
    {"clockwise_wedge_outline", "IN;SP1;PU0,0;EW400,90,-90;", nullptr,
     {"X0Y10000000D02*\nD101*\nG02X10000000Y0I0J-10000000D01*"},
     {"G03"}},
    {"wedge_outline_with_a_chord", "IN;SP1;PU0,0;EW400,0,90,10;", nullptr, {}, {"G03", "G02"}},
    {"wedge_outline_under_uneven_scaling", "IN;SC0,40,0,20,2;SP1;PU0,0;EW10,0,90;", nullptr, {},
     {"G03", "G02"}},
    // Filled wedges are chords, as every arc of a fill.
    {"filled_wedge", "IN;SP1;PU0,0;WG400,0,90;", nullptr, {"G36*"}, {"G03", "G02"}},
    // A comment's text is no instruction.
    {"comment", "IN;SP1;CO\"PU0,0;PD9000,9000\";PU0,0;PD400,0;", nullptr, {"X10000000Y0D01*"},
     {"X225000000"}},
    // A frame of no width is one plotter unit wide.
    {"ip_zero_width", "IN;IP0,0,0,8000;SC0,100,0,100;PU0,0;PD100,100;", nullptr,
     {"X25000Y25000D01*"},
     {}},
};

class HpglInstructions : public ::testing::TestWithParam<OPTION_CASE> {};

TEST_P(HpglInstructions, ShowInTheTranslation) {
    const OPTION_CASE& c = GetParam();
    std::string gerber;
    CString error;
    ASSERT_TRUE(Farrow::translate_hpgl(c.plot, gerber, &error)) << error.str();
    for (const char* text : c.present)
        EXPECT_NE(gerber.find(text), std::string::npos) << text << "\n" << gerber;
    for (const char* text : c.absent)
        EXPECT_EQ(gerber.find(text), std::string::npos) << text << "\n" << gerber;
}

INSTANTIATE_TEST_SUITE_P(Cases, HpglInstructions, ::testing::ValuesIn(k_instruction_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HpglTranslate, SkippedInstructionsAreNamedWithTheirCounts) {
    struct CASE {
        const char* plot;
        const char* named;
    };
    const CASE cases[] = {
        // What may change the picture, once each with its count, in order; plotter control (VS,
        // AS), character set choices (SD) and comments pass without a word.
        {"IN;AD1,4;SP1;LA1,4;PU0,0;LA2,3;PD400,0;VS10;AS1;SD1,21;IR0,0,100,100;GC;CO\"AD\";",
         "AD (1), GC (1), IR (1), LA (2)"},
        {"IN;VA;VN;XC1;YA2;PU0,0;", "VA (1), VN (1), XC (1), YA (1)"},
        // A plain plot and a fill with a pen width inside polygon mode (as drivers write them).
        {"IN;SP1;PU0,0;PD400,0;", ""},
        {"IN;SP1;PU0,0;FT1;PM0;PW0;PD400,0,400,400;PM2;FP;EP;PU;SP;EC;PG1;EC1;OE", ""},
    };
    for (const CASE& c : cases) {
        std::string gerber;
        CString error, named;
        ASSERT_TRUE(Farrow::translate_hpgl(c.plot, gerber, &error, &named)) << error.str();
        EXPECT_EQ(named.str(), c.named) << c.plot;
    }
}

TEST(HpglTranslate, OptionsComeFromTheSettings) {
    APP_SETTINGS saved = g_app_settings;
    g_app_settings.set(settings_field::hpgl_flags, uint8_t(0x01 | 0x04 | 0x20));
    g_app_settings.set(settings_field::hpgl_first_new_dcode, int32_t(700));
    const Farrow::HPGL_TRANSLATE_OPTIONS o = Farrow::hpgl_options_from_settings();
    g_app_settings = saved;
    EXPECT_EQ(o.first_new_dcode, 700);
    EXPECT_TRUE(o.ignore_ip);
    EXPECT_FALSE(o.isotropic);
    EXPECT_TRUE(o.zero_length_pads);
    EXPECT_FALSE(o.auto_text_dcode);
    EXPECT_TRUE(o.ignore_polygon_fills);
    // The defaults (0x1A, 101) are the translation's own.
    const Farrow::HPGL_TRANSLATE_OPTIONS d = Farrow::hpgl_options_from_settings();
    const Farrow::HPGL_TRANSLATE_OPTIONS plain;
    EXPECT_EQ(d.first_new_dcode, plain.first_new_dcode);
    EXPECT_EQ(d.isotropic, plain.isotropic);
    EXPECT_EQ(d.auto_text_dcode, plain.auto_text_dcode);
    EXPECT_EQ(d.zero_length_pads, plain.zero_length_pads);
}

TEST(HpglTranslate, UnknownScalingTypeIsAFault) {
    std::string gerber;
    CString error;
    EXPECT_FALSE(Farrow::translate_hpgl("IN;SC0,100,0,100,5;", gerber, &error));
    EXPECT_NE(error.str().find("SC type 5"), std::string::npos) << error.str();
}

// What polygon mode, rectangles, wedges and fill types write: outlines as draws of the pen,
// solid fills as one region, hatches as lines of the pen.
struct SHAPE_CASE {
    const char* name;
    const char* plot;
    int draws;   // D01 outside regions
    int regions; // G36 blocks
};

class HpglShapes : public ::testing::TestWithParam<SHAPE_CASE> {};

int draws_outside_regions(const std::string& gerber) {
    int n = 0;
    bool in_region = false;
    size_t line_start = 0;
    while (line_start < gerber.size()) {
        size_t end = gerber.find('\n', line_start);
        if (end == std::string::npos)
            end = gerber.size();
        const std::string line = gerber.substr(line_start, end - line_start);
        if (line == "G36*")
            in_region = true;
        else if (line == "G37*")
            in_region = false;
        else if (!in_region && line.find("D01*") != std::string::npos)
            ++n;
        line_start = end + 1;
    }
    return n;
}

TEST_P(HpglShapes, WritesTheExpectedDrawsAndRegions) {
    std::string gerber;
    CString error;
    ASSERT_TRUE(Farrow::translate_hpgl(GetParam().plot, gerber, &error)) << error.str();
    EXPECT_EQ(draws_outside_regions(gerber), GetParam().draws) << gerber;
    EXPECT_EQ(count(gerber, "G36*"), GetParam().regions) << gerber;
}

const SHAPE_CASE k_shapes[] = {
    // A square in polygon mode: nothing drawn until EP outlines it (closed) or FP fills it.
    {"pm_nothing", "IN;PU0,0;PM0;PD400,0,400,400,0,400;PM2;", 0, 0},
    {"pm_edge", "IN;PU0,0;PM0;PD400,0,400,400,0,400;PM2;EP;", 4, 0},
    {"pm_fill", "IN;PU0,0;PM0;PD400,0,400,400,0,400;PM2;FP;", 0, 1},
    {"pm_edge_pen_up_side", "IN;PU0,0;PM0;PD400,0;PU400,400;PD0,400;PM2;EP;", 3, 0},
    {"pm_two_subpolygons_edge",
     "IN;PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,100;PD300,100,300,300,100,300;PM2;EP;", 8, 0},
    {"pm_circle_edge", "IN;PU200,200;PM0;CI100;PM2;EP;", 72, 0},
    {"rectangle_fill", "IN;PU0,0;RA400,400;", 0, 1},
    {"relative_rectangle_fill", "IN;PU100,100;RR400,400;", 0, 1},
    {"rectangle_outline", "IN;PU0,0;EA400,400;", 4, 0},
    // A quarter wedge's outline: one true arc and the two radii; with a chord of 5 degrees 18
    // chords and the radii; a full circle alone.
    {"wedge_outline", "IN;PU0,0;EW400,0,90;", 3, 0},
    {"wedge_outline_in_chords", "IN;PU0,0;EW400,0,90,5;", 20, 0},
    {"full_wedge_outline", "IN;PU0,0;EW400,0,360;", 1, 0},
    {"wedge_fill", "IN;PU0,0;WG400,0,90;", 0, 1},
    // Hatch 1 mm apart across a 10 mm square: ten lines; cross-hatched twenty.
    {"hatch", "IN;FT3,40,0;PU0,0;RA400,400;", 10, 0},
    {"cross_hatch", "IN;FT4,40,0;PU0,0;RA400,400;", 20, 0},
    {"hatch_default_type_is_solid", "IN;FT;PU0,0;RA400,400;", 0, 1},
    // Other instructions are passed over in polygon mode.
    {"pm_passes_over", "IN;PU0,0;PM0;PD400,0;EA10,10;PD400,400;PM2;EP;", 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, HpglShapes, ::testing::ValuesIn(k_shapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HpglTranslate, ATinyChordDeviationStillGivesABoundedCircle) {
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;CT1;PU0,0;CI400,0.000000000001;", gerber, nullptr));
    EXPECT_LE(count(gerber, "D01*"), 36000);
    EXPECT_GE(count(gerber, "D01*"), 1000);
}

TEST(HpglTranslate, IgnoredPolygonFillsFillNothing) {
    Farrow::HPGL_TRANSLATE_OPTIONS options;
    options.ignore_polygon_fills = true;
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;PU0,0;PM0;PD400,0,400,400;PM2;FP;EP;", gerber, nullptr,
                                       nullptr, options));
    EXPECT_EQ(count(gerber, "G36*"), 0);
    EXPECT_EQ(count(gerber, "D01*"), 3) << "EP still outlines";
    // Filled rectangles and wedges are polygon fills too; their outlines are not.
    ASSERT_TRUE(Farrow::translate_hpgl("IN;PU0,0;RA400,400;FT3,40;RR400,400;WG400,0,90;EA400,400;",
                                       gerber, nullptr, nullptr, options));
    EXPECT_EQ(count(gerber, "G36*"), 0);
    EXPECT_EQ(count(gerber, "D01*"), 4) << gerber;
}

TEST(HpglTranslate, PolygonModeTakesOnlyItsDigits) {
    std::string gerber;
    CString error;
    EXPECT_FALSE(Farrow::translate_hpgl("IN;PM0;PD10,10;PM5;", gerber, &error));
    EXPECT_NE(error.str().find("Error in line 1 col 16:\nIN;PM0;PD10,10;PM5;\nPM5 in polygon mode"), std::string::npos)
        << error.str();
    // Outside polygon mode PM1 and PM2 are ignored.
    EXPECT_TRUE(Farrow::translate_hpgl("IN;PM1;PM2;PD10,10;", gerber, &error)) << error.str();
}

TEST(HpglTranslate, ArcsAndCirclesAreChords) {
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;PU400,0;PD;AA0,0,90,10;PU;CI400,30;", gerber, nullptr));
    // A quarter turn in 10-degree chords, a full circle in 30-degree chords.
    EXPECT_EQ(count(gerber, "D01*"), 9 + 12);
}

struct FAULT_CASE {
    std::string plot;
    const char* error;
};

TEST(HpglTranslate, FaultsNameLineAndColumn) {
    const FAULT_CASE cases[] = {
        {"IN;\nSC0,0,0,100;PD10,10;", "Error in line 2 col 1:\nSC0,0,0,100;PD10,10;\nSC with equal bounds"},
        {"IN;CT1;PU0,0;CI10,25;", "chord deviation 25"},
        {"IN;PA1e999,0;", "Error in line 1 col 4:"},
        // Whole numbers far beyond an int are still read as numbers (held at a billion).
        {"IN;PM55555555555555555555555555555;", "PM1000000000"},
        {"IN;RO-1e30;", "quarter turns"},
        // Characters and character moves beyond any plot.
        {"IN;SI1e300,1e300;PU0,0;LBA\x03", "character size is out of range"},
        {"IN;ES1e300;UC99,1,1;", "character size is out of range"},
        {"IN;PU0,0;CP1e300,0;", "Largest possible coordinate="},
        // A million millimetres are 40,000,000 plotter units.
        {"IN;SP1;\nPD10,10,1e8,0;", "Error in line 2 col 1:\nPD10,10,1e8,0;\n"
                                    "Largest possible coordinate=40000000"},
        {"IN;SI50000,50000;PU0,0;UC99,90,90;", "Largest possible coordinate="},
        // A short plot that would draw tens of millions of chords stops at five million.
        {std::string("IN;CT1;PU0,0;PD;") + [] {
             std::string many;
             for (int k = 0; k < 200; ++k)
                 many += "CI100,0.000000001;";
             return many;
         }(),
         "more than 5000000 strokes"},
    };
    for (const FAULT_CASE& c : cases) {
        std::string gerber;
        CString error;
        EXPECT_FALSE(Farrow::translate_hpgl(c.plot, gerber, &error)) << c.plot;
        EXPECT_NE(error.str().find(c.error), std::string::npos) << error.str();
    }
}

class HpglImport : public NetlistJobEnv {
protected:
    TestFolder folder;
    struct CONTENT {
        int traces = 0, polygons = 0, holes = 0;
        double area = 0; // square millimetres, holes subtracted
        lRECT box;
    };
    // What the plot put on the layer (both tables).
    static CONTENT content(int layer) {
        CONTENT c;
        const double mm = db_units_per(k_unit_mm);
        for (int table = 0; table < 2; ++table)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->is_leaf() && !r->box.is_inverted())
                        c.box.include(r->box);
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        c.traces += r->kind == KIND_TRACE;
                        if (r->kind != KIND_POLYGON)
                            continue;
                        ++c.polygons;
                        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                        for (lPOLY* p = g.polygons; p; p = p->next) {
                            const double a = std::fabs(p->area()) / (mm * mm);
                            c.area += p == g.polygons ? a : -a;
                            c.holes += p != g.polygons;
                        }
                    }
                }
        return c;
    }
    CONTENT plot(const std::string& text) {
        folder.write("plot.plt", text);
        clear_database(true, true);
        EXPECT_TRUE(import_hpgl(folder.file("plot.plt").c_str(), 1)) << g_last_error_text.str();
        return content(1);
    }
};

TEST_F(HpglImport, SolidFillsAreRegionsWithTheirHoles) {
    // 400 plotter units are 10 mm.
    CONTENT c = plot("IN;PU0,0;PM0;PD400,0,400,400,0,400;PM2;FP;");
    EXPECT_EQ(c.polygons, 1);
    EXPECT_NEAR(c.area, 100, 0.01);
    // A subpolygon inside the first is a hole (joined by a cut-in), even when both run the same
    // way; an island inside the hole is filled again.
    c = plot("IN;PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,100;PD300,100,300,300,100,300;"
             "PM2;FP;");
    EXPECT_EQ(c.polygons, 1);
    EXPECT_NEAR(c.area, 100 - 25, 0.01);
    c = plot("IN;PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,100;PD300,100,300,300,100,300;"
             "PM1;PU150,150;PD250,150,250,250,150,250;PM2;FP;");
    EXPECT_EQ(c.polygons, 2);
    EXPECT_NEAR(c.area, 100 - 25 + 6.25, 0.01);
    // Two subpolygons side by side are both filled, each a polygon of its own.
    c = plot("IN;PU0,0;PM0;PD100,0,100,100,0,100;PM1;PU200,0;PD300,0,300,100,200,100;PM2;FP;");
    EXPECT_EQ(c.polygons, 2);
    EXPECT_NEAR(c.area, 2 * 6.25, 0.01);
    // A filled rectangle and a quarter wedge of 10 mm radius in 5-degree chords.
    c = plot("IN;PU0,0;RA400,200;");
    EXPECT_NEAR(c.area, 50, 0.01);
    c = plot("IN;PU0,0;WG400,0,90;");
    EXPECT_NEAR(c.area, 0.5 * 100 * 18 * std::sin(5 * M_PI / 180), 0.01);
    EXPECT_EQ(c.traces, 0);
}

// Filled rings that touch or cross, through the import end to end: what the layer holds is the
// area the rings enclose by the even-odd rule, one polygon per piece (a hole comes in joined to
// its outline by a cut-in). 400 plotter units are 10 mm.
struct EVEN_ODD_FILL {
    const char* name;
    const char* rings; // polygon-mode instructions from PM0 to PM2
    int polygons;
    int holes; // apart from the outline
    double area; // square millimetres
};

const EVEN_ODD_FILL k_even_odd_fills[] = {
    {"apart", "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU800,0;PD1200,0,1200,400,800,400;PM2;", 2, 0,
     200},
    // Corner to corner: two squares, each a polygon of its own.
    {"touching_at_a_corner",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU400,400;PD800,400,800,800,400,800;PM2;", 2, 0, 200},
    // A whole side shared: the side cancels, one rectangle.
    {"sharing_a_side",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU400,0;PD800,0,800,400,400,400;PM2;", 1, 0, 200},
    // Part of a side shared: one stepped outline.
    {"sharing_part_of_a_side",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU400,200;PD800,200,800,600,400,600;PM2;", 1, 0, 200},
    // A ring inside another is a hole whichever way it runs; an island inside the hole is
    // filled again.
    {"nested",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,100;PD300,100,300,300,100,300;"
     "PM1;PU150,150;PD250,150,250,250,150,250;PM2;",
     2, 0, 100 - 25 + 6.25},
    {"nested_running_the_other_way",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,100;PD100,300,300,300,300,100;PM2;", 1, 0, 75},
    // A hole touching the outline at one corner: a notch (4 mm wide, 4 mm deep).
    {"hole_touching_the_outline_at_a_corner",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU200,0;PD280,160,120,160;PM2;", 1, 0, 92},
    // A hole lying along the outline's side: a notch.
    {"hole_along_the_outline",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,0;PD300,0,300,200,100,200;PM2;", 1, 0, 75},
    // Overlapping squares: what they share is left out.
    {"overlapping",
     "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU200,200;PD600,200,600,600,200,600;PM2;", 2, 0,
     200 - 2 * 25},
    // A figure eight: two triangles meeting where the ring crosses itself.
    {"figure_eight", "PU0,0;PM0;PD400,400,400,0,0,400;PM2;", 2, 0, 50},
    // A ring passing one point twice without crossing: two triangles meeting there.
    {"ring_touching_itself", "PU0,0;PM0;PD400,0,200,200,400,400,0,400,200,200;PM2;", 2, 0, 50},
    // A five-pointed star in one stroke: its five points, not its middle.
    {"star", "PU200,0;PM0;PD317,362,8,138,392,138,83,362;PM2;", 5, 0,
     36.97125 - 2 * 8.7271154289},
    // A square drawn twice, once each way: nothing is filled.
    {"drawn_twice", "PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU0,0;PD0,400,400,400,400,0;PM2;", 0,
     0, 0},
    // A frame crossed by a bar: the frame falls into two U shapes and the bar into three pieces.
    {"frame_and_bar",
     "PU0,0;PM0;PD1200,0,1200,1200,0,1200;PM1;PU400,400;PD800,400,800,800,400,800;"
     "PM1;PU-200,560;PD1400,560,1400,640,-200,640;PM2;",
     5, 0, 2 * 380 + 2 * 10 + 20},
};

class HpglEvenOddFills : public HpglImport,
                         public ::testing::WithParamInterface<EVEN_ODD_FILL> {};

TEST_P(HpglEvenOddFills, FillTheEvenOddArea) {
    const EVEN_ODD_FILL& f = GetParam();
    const CONTENT c = plot(std::string("IN;SP1;") + f.rings + "FP;");
    EXPECT_EQ(c.polygons, f.polygons);
    EXPECT_EQ(c.holes, f.holes);
    EXPECT_NEAR(c.area, f.area, 0.01);
    EXPECT_EQ(c.traces, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HpglEvenOddFills, ::testing::ValuesIn(k_even_odd_fills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HpglImport, FillMethodOneFollowsTheNonZeroRule) {
    // Two overlapping squares and a square run twice, by FP (even-odd) and FP1 (non-zero
    // winding): FP1 fills what the rings wind round, their union; a square run once each way
    // winds round nothing.
    const std::string overlap =
        "IN;SP1;PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU200,200;PD600,200,600,600,200,600;PM2;";
    const std::string twice = "IN;SP1;PU0,0;PM0;PD400,0,400,400,0,400,0,0,400,0,400,400,0,400;PM2;";
    const std::string each_way =
        "IN;SP1;PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU0,0;PD0,400,400,400,400,0;PM2;";
    struct CASE {
        std::string plot;
        int polygons;
        double area;
    };
    const CASE cases[] = {
        {overlap + "FP;", 2, 150},  {overlap + "FP0;", 2, 150}, {overlap + "FP1;", 1, 175},
        {twice + "FP;", 0, 0},      {twice + "FP1;", 1, 100},  {each_way + "FP1;", 0, 0},
    };
    for (const CASE& k : cases) {
        const CONTENT c = plot(k.plot);
        EXPECT_EQ(c.polygons, k.polygons) << k.plot;
        EXPECT_NEAR(c.area, k.area, 0.01) << k.plot;
    }
    // Hatches follow the same rule: 1 mm apart across the 10 mm square run twice.
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl(twice + "FT3,40,0;FP1;", gerber, nullptr));
    EXPECT_EQ(count(gerber, "D01*"), 10) << gerber;
    ASSERT_TRUE(Farrow::translate_hpgl(twice + "FT3,40,0;FP;", gerber, nullptr));
    EXPECT_EQ(count(gerber, "D01*"), 0) << gerber;
}

TEST_F(HpglImport, ArcsWithoutAChordComeInAsArcs) {
    // A quarter of 10 mm radius and a full circle of 2.5 mm: two arc items, no traces.
    folder.write("arcs.plt", "IN;SP1;PU400,0;PD;AA0,0,90;PU1000,0;CI100;");
    clear_database(true, true);
    ASSERT_TRUE(import_hpgl(folder.file("arcs.plt").c_str(), 1)) << g_last_error_text.str();
    std::vector<lARC> arcs;
    int traces = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    traces += r->kind == KIND_TRACE;
                    if (r->kind == KIND_ARC)
                        arcs.push_back(static_cast<ARC_ITEM*>(i)->arc);
                }
    EXPECT_EQ(traces, 0);
    ASSERT_EQ(arcs.size(), 2u);
    const double mm = db_units_per(k_unit_mm);
    std::sort(arcs.begin(), arcs.end(),
              [](const lARC& a, const lARC& b) { return a.radius > b.radius; });
    EXPECT_NEAR(arcs[0].radius / mm, 10, 0.001);
    EXPECT_NEAR(arcs[0].sweep_angle(), M_PI / 2, 1e-3);
    EXPECT_EQ(arcs[0].centre, (lPOINT{0, 0}));
    EXPECT_NEAR(arcs[1].radius / mm, 2.5, 0.001);
    EXPECT_TRUE(arcs[1].is_full_circle());
    EXPECT_NEAR(arcs[1].centre.x / mm, 25, 0.001);
}

TEST_F(HpglImport, WedgeOutlinesWithoutAChordComeInAsArcs) {
    folder.write("wedge.plt", "IN;SP1;PU0,0;EW400,0,90;");
    clear_database(true, true);
    ASSERT_TRUE(import_hpgl(folder.file("wedge.plt").c_str(), 1)) << g_last_error_text.str();
    std::vector<lARC> arcs;
    int traces = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    traces += r->kind == KIND_TRACE;
                    if (r->kind == KIND_ARC)
                        arcs.push_back(static_cast<ARC_ITEM*>(i)->arc);
                }
    EXPECT_EQ(traces, 2) << "the two radii";
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].radius / db_units_per(k_unit_mm), 10, 0.001);
    EXPECT_NEAR(arcs[0].sweep_angle(), M_PI / 2, 1e-3);
    EXPECT_EQ(arcs[0].centre, (lPOINT{0, 0}));
}

TEST_F(HpglImport, SkippedInstructionsAreNamedOnceInTheNotice) {
    folder.write("skips.plt", "IN;SP1;LA1,4;PU0,0;AD1,4;PD400,0;LA2,3;PU;");
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    const signed char mode = g_verbosity;
    set_messages_mode(1);
    clear_database(true, true);
    const bool ok = import_hpgl(folder.file("skips.plt").c_str(), 1);
    set_messages_mode(mode);
    set_message_sink(previous);
    ASSERT_TRUE(ok) << g_last_error_text.str();
    int notices = 0;
    for (const HeadlessMessageSink::Box& box : sink.boxes)
        if (box.text.Find("skipped") >= 0) {
            ++notices;
            EXPECT_NE(box.text.str().find("skips.plt': these instructions were skipped, not drawn "
                                          "by this program: AD (1), LA (2)"),
                      std::string::npos)
                << box.text.str();
        }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(content(1).traces, 1) << "the rest of the plot is read";
}

TEST_F(HpglImport, LabelsAreStrokeTextAtTheirOrigin) {
    // "LB" from (0, 0): strokes of the pen right of and above the point, within one character
    // height (3.75 mm by default).
    CONTENT c = plot("IN;SP1;PU0,0;LBHI\x03");
    ASSERT_GT(c.traces, 3);
    const double mm = db_units_per(k_unit_mm);
    EXPECT_GE(c.box.xmin, -0.2 * mm);
    EXPECT_GE(c.box.ymin, -0.2 * mm);
    EXPECT_LE(c.box.ymax, 4.0 * mm);
    const int32_t width = c.box.xmax - c.box.xmin;
    // Label origin 5 centres the text on the point; SI doubles the height.
    c = plot("IN;SP1;PU0,0;LO5;LBHI\x03");
    EXPECT_NEAR((c.box.xmin + c.box.xmax) / 2.0 / mm, 0, 0.2);
    // Vertically the middle of the character cell, a little above the capitals' middle.
    EXPECT_NEAR((c.box.ymin + c.box.ymax) / 2.0 / mm, 0, 0.4);
    c = plot("IN;SP1;PU0,0;SI0.57,0.75;LBHI\x03");
    EXPECT_NEAR(double(c.box.xmax - c.box.xmin) / width, 2.0, 0.1);
    // DI turns the text a quarter: it runs up the y axis. DT gives another terminator.
    c = plot("IN;SP1;PU0,0;DI0,1;DT#;LBHI#PD400,0;");
    EXPECT_GT(c.box.ymax - c.box.ymin, width * 0.9);
    EXPECT_EQ(c.box.xmax, int32_t(std::lround(10 * mm))) << "the draw after the label";
}

TEST_F(HpglImport, APlotWithoutInIsRecognisedAsAPlot) {
    folder.write("noin.plt", "SP1;PA;PU0,0;PD400,0,400,400;PU;");
    folder.write("pu.plt", "PU0,0;PD400,0;");
    // A plot a printer driver wrapped in job-language lines.
    std::string wrapped = "\x1b%-12345X@PJL JOB NAME=\"board\"\r\n"
                          "@PJL ENTER LANGUAGE = HPGL2\r\n\x1b" "E\x1b%0BIN;SP1;";
    for (int k = 0; k < 40; ++k)
        wrapped += "PU" + std::to_string(k * 100) + ",0;PD" + std::to_string(k * 100) + ",400;";
    wrapped += "PU;SP0;\x1b%0A\x1b" "E\x1b%-12345X\r\n";
    folder.write("pjl.plt", wrapped);
    for (const char* name : {"noin.plt", "pu.plt", "pjl.plt"}) {
        IMPORT_FILE_INFO info;
        info.name = folder.file(name).c_str();
        ASSERT_TRUE(guess_file_type(info)) << name;
        EXPECT_EQ(info.type, uint32_t(k_guess_hpgl)) << name;
    }
}

TEST_F(HpglImport, ARealPlotOfABoardLayer) {
    // A board layer written the way CAM tools write HP-GL: scaled user units, pens,
    // absolute moves, a filled pad row in polygon mode, a hatched area, a label, a
    // round pad as a full wedge.
    folder.write("board.plt",
                 "IN;IP0,0,16000,16000;SC0,1000,0,1000;SP1;PW0.25;\n"
                 "PU0,0;PD1000,0,1000,600,0,600,0,0;\n"
                 "PU100,100;PM0;PD200,100,200,200,100,200;PM1;PU300,100;PD400,100,400,200,"
                 "300,200;PM2;FP;EP;\n"
                 "FT3,20,45;PU600,100;RA900,400;\n"
                 "SI0.2,0.3;PU100,500;LBQUILL-1\x03;\n"
                 "FT1;PU800,500;WG50,0,360;\n");
    ASSERT_TRUE(import_hpgl(folder.file("board.plt").c_str(), 1)) << g_last_error_text.str();
    const CONTENT c = content(1);
    const double mm = db_units_per(k_unit_mm);
    // 1000 user units are 16000 plotter units: 400 mm wide, 240 mm high.
    EXPECT_NEAR(c.box.xmax / mm, 400, 0.2);
    EXPECT_NEAR(c.box.ymax / mm, 240, 0.2);
    // The two 40 mm pads and the full circle of 20 mm radius.
    EXPECT_EQ(c.polygons, 3);
    EXPECT_NEAR(c.area, 2 * 1600 + M_PI * 400, 0.01 * M_PI * 400);
    // Outline 4, pad edges 8, hatch lines, the label's strokes.
    EXPECT_GT(c.traces, 4 + 8 + 20);
}

TEST_F(HpglImport, ConverterPlotsAgreeWithShapely) {
    // Filled rings that cross, touch and fold over themselves, strokes and a flattened disc,
    // written from one PostScript page by pstoedit's own HP-GL driver and by its GNU libplot one
    // (scripts/make_hpgl_fixtures.sh): the polygons of the fills by the even-odd rule, their
    // area and the pen strokes equal what shapely makes of the same plot
    // (tests/importers/hpgl_fill_oracle.py, Debian's python3-shapely).
    const std::string dir = std::string(QUILLON_SOURCE_DIR) + "/tests/importers/";
    for (const char* name : {"shapes.hpgl", "shapes_libplot.hpgl"}) {
        const std::string file = dir + "fixtures/hpgl/" + name;
        std::istringstream oracle(program_output("/usr/bin/python3 '" + dir +
                                                 "hpgl_fill_oracle.py' '" + file + "'"));
        int polygons = -1, strokes = -1;
        double area = -1;
        ASSERT_TRUE(oracle >> polygons >> area >> strokes) << "shapely's answer for " << name;
        clear_database(true, true);
        ASSERT_TRUE(import_hpgl(file.c_str(), 1)) << g_last_error_text.str();
        const CONTENT c = content(1);
        EXPECT_EQ(c.polygons, polygons) << name;
        EXPECT_NEAR(c.area, area, area * 1e-5) << name;
        EXPECT_EQ(c.traces, strokes) << name;
    }
}

TEST_F(HpglImport, APlotComesInAsTracesAndAFaultyOneLeavesNothing) {
    folder.write("plot.plt", "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
    ASSERT_TRUE(import_hpgl(folder.file("plot.plt").c_str(), 1)) << g_last_error_text.str();
    int traces = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    traces += r->kind == KIND_TRACE;
    EXPECT_EQ(traces, 4);
    folder.write("bad.plt", "IN;SC5,5,0,10;PD10,10;");
    EXPECT_FALSE(import_hpgl(folder.file("bad.plt").c_str(), 2));
    EXPECT_NE(g_last_error_text.str().find("SC with equal bounds"), std::string::npos);
    EXPECT_EQ(highest_layer_in_use(), 1);
}

} // namespace
