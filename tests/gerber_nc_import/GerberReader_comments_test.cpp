// Environment information in G04 comments: a parameter section ("PAR." ... "EOP.") sets the
// number format only when it ends, single D-code definitions ("---BTIenv:") win over the file's
// own "AD" statements, and "NEXT" names a file read after this one, refused when it leads back.

#include "database/job_file.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLY_EDGE.h"
#include "gerber_test_support.h"
#include "view/VIEW_OVERLAYS.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A flash at X1000Y2000 read under what a section states: its position in mils shows the format.
struct ParCase {
    const char* label;
    std::string section;
    double x_mils, y_mils;
};

const std::string k_flash = "%ADD10C,0.010*%\nD10*\nX1000Y2000D03*\nM02*\n";

const ParCase k_sections[] = {
    // Without a section: the options' 2.4 inches, leading zeros omitted.
    {"no_section", "", 100, 200},
    // The section's own start: 3.3, leading zeros omitted, absolute.
    {"empty_section", "G04 %PAR.%*\nG04 %EOP.%*\n", 1000, 2000},
    {"form_2_5_inch", "G04 %PAR.%*\nG04 %FORM=2.5%*\nG04 %EOP.%*\n", 10, 20},
    {"millimetres", "G04 %PAR.%*\nG04 %UNIT=MM%*\nG04 %EOP.%*\n", 1000 / 25.4, 2000 / 25.4},
    // Trailing zeros omitted in 2.2: "1000" is 10.00 inches.
    {"trailing_zeros", "G04 %PAR.%*\nG04 %ZERO=T%*\nG04 %FORM=2.2%*\nG04 %EOP.%*\n", 10000, 20000},
    // The format applies at EOP. only: a section a data block ends changes nothing.
    {"ended_by_a_data_block", "G04 %PAR.%*\nG04 %FORM=2.5%*\nG01*\n", 100, 200},
    // An unreadable FORM ends the section at once; its EOP. then applies nothing.
    {"bad_form", "G04 %PAR.%*\nG04 %FORM=0.5%*\nG04 %EOP.%*\n", 100, 200},
    // Lines without '=' are skipped; keys are matched by their start.
    {"key_prefix_and_plain_comment", "G04 %PAR.%*\nG04 %a note%*\nG04 %FORMAT=2.5%*\nG04 %EOP.%*\n",
     10, 20},
    // Plain comments do not open a section.
    {"plain_comment", "G04 PAR. FORM=2.5*\nG04 %FORM=2.5%*\n", 100, 200},
};

class ParSections : public GerberReaderTest, public ::testing::WithParamInterface<ParCase> {};

TEST_P(ParSections, SetTheFormatAtTheirEnd) {
    const ParCase& c = GetParam();
    options.format = GERBER_FORMAT{k_format_leading_zeros_omitted | k_format_absolute, 2, 4};
    ASSERT_TRUE(read_text(c.section + k_flash)) << g_last_error_text.GetString();
    ASSERT_EQ(result->objects.size(), 1u);
    const double mil = g_db_units_per_mil;
    EXPECT_NEAR(result->objects[0].p1.x / mil, c.x_mils, 0.01);
    EXPECT_NEAR(result->objects[0].p1.y / mil, c.y_mils, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParSections, ::testing::ValuesIn(k_sections),
                         [](const auto& info) { return std::string(info.param.label); });

// The image type key makes the layer negative as IPNEG would.
TEST_F(GerberReaderTest, ParSectionImageTypeNegative) {
    ASSERT_TRUE(read_text("G04 %PAR.%*\nG04 %IMTP=NEG%*\nG04 %EOP.%*\n" + k_flash));
    EXPECT_TRUE(result->negative_);
}

// The film size becomes the job frame's size in inches; the plotter addressing the job's plotter
// resolution as the Setup menu stores it ('1' + the item's index: eighth steps 8000 dpi, quarter
// 4000 dpi, half 2000 dpi); other addressing and a film size that does not read change nothing.
TEST_F(GerberReaderTest, ParSectionFilmSizeAndAddressing) {
    const lRECT frame = job_frame();
    const JOB_SETUP setup = g_job_setup;
    ASSERT_TRUE(set_frame_rect(lRECT{0, 0, 1000, 1000}));
    g_job_setup.plotter_resolution = 0;
    ASSERT_TRUE(read_text("G04 %PAR.%*\nG04 %FSZE=20,24%*\nG04 %ADRS=EIGHTH%*\nG04 %EOP.%*\n" +
                          k_flash));
    const double inch = db_units_per(k_unit_inch);
    EXPECT_EQ(job_frame().xmax, std::lround(20 * inch));
    EXPECT_EQ(job_frame().ymax, std::lround(24 * inch));
    EXPECT_EQ(g_job_setup.plotter_resolution, '5');
    for (const auto& [text, resolution] :
         {std::pair{"QUARTER", '4'}, {"HALF", '3'}, {"FULL", '3'}, {"eighth", '5'}}) {
        ASSERT_TRUE(read_text(std::string("G04 %PAR.%*\nG04 %ADRS=") + text + "%*\nG04 %EOP.%*\n" +
                              k_flash));
        EXPECT_EQ(g_job_setup.plotter_resolution, resolution) << text;
    }
    for (const char* bad : {"20", "0,24", "-5,5", "x,y", "99999999,1"}) {
        ASSERT_TRUE(read_text(std::string("G04 %PAR.%*\nG04 %FSZE=") + bad + "%*\nG04 %EOP.%*\n" +
                              k_flash));
        EXPECT_EQ(job_frame().xmax, std::lround(20 * inch)) << bad;
    }
    set_frame_rect(frame);
    g_job_setup = setup;
}

// MDA aperture definitions after "APR": each "A<n>:" entry is a custom aperture of its
// primitives in the aperture unit (1/n inch, mils by default).
struct MdaPrim {
    uint8_t kind;
    uint8_t polarity;
    double size_mils, size2_mils; // diameter / width / rectangle width and height
    double x_mils, y_mils;        // centre or first point
    size_t outline_points;        // outlines
    lRECT box_mils = {};          // outlines with arcs: the extent, arcs included
    double area_mils = 0;         // and the area in square mils
};

struct MdaCase {
    const char* label;
    std::string list;
    int dcode;
    int shape;
    std::vector<MdaPrim> prims;
};

const MdaCase k_mda[] = {
    // What our MDA export writes: a circle with its hole, in mils, one block per definition.
    {"export_golden",
     "G04%APR,1000.%*\nG04%A010:CIR,10;-CIR,4.%*\nG04%A012:CIR,8.%*\nG04%EOA.%*\n", 10,
     k_shape_custom, {{k_prim_circle, 1, 10, 0, 0, 0, 0}, {k_prim_circle, 0, 4, 0, 0, 0, 0}}},
    {"export_golden_second", "G04%APR,1000.%*G04%A010:CIR,10;-CIR,4.%*G04%A012:CIR,8.%*G04%EOA.%*",
     12, k_shape_custom, {{k_prim_circle, 1, 8, 0, 0, 0, 0}}},
    // APR,100: hundredths of an inch; a rectangle off the centre.
    {"hundredths", "G04%APR,100.%*G04%A011:REC,5,3,X1,Y2.%*G04%EOA.%*", 11, k_shape_custom,
     {{k_prim_rect, 1, 50, 30, 10, 20, 0}}},
    {"no_unit_is_mils", "G04%APR.%*G04%A013:+SQR,20.%*G04%EOA.%*", 13, k_shape_custom,
     {{k_prim_rect, 1, 20, 20, 0, 0, 0}}},
    // A polygon over four blocks, closed back to its start.
    {"polygon_over_blocks",
     "G04%APR.%*G04%A020:POL,X0,Y0%*G04%, STR,X10,Y0%*G04%, STR,X10,Y10%*G04%, STR,X0,Y0.%*"
     "G04%EOA.%*",
     20, k_shape_custom, {{k_prim_outline, 1, 0, 0, 0, 0, 3}}},
    // A quarter turn counter-clockwise about the centre (0, 0) from (10, 0) to (0, 10): the
    // outline keeps the curve as an arc, and is the quarter disc.
    {"polygon_with_a_curve",
     "G04%APR.%*G04%A021:POL,X0,Y0, STR,X10,Y0, CUR,324000000,X0,Y0.%*G04%EOA.%*", 21,
     k_shape_custom, {{k_prim_polyset, 1, 0, 0, 0, 0, 0, {0, 0, 10, 10}, M_PI * 100 / 4}}},
    // Clockwise (negative) about (5, 0) from (10, 0): the lower half of a disc of radius 5.
    {"polygon_with_a_clockwise_curve",
     "G04%APR.%*G04%A028:POL,X0,Y0, STR,X10,Y0, CUR,-648000000,X5,Y0.%*G04%EOA.%*", 28,
     k_shape_custom, {{k_prim_polyset, 1, 0, 0, 0, 0, 0, {0, -5, 10, 0}, M_PI * 25 / 2}}},
    // A whole turn about (0, 0) from (4, 0): a disc, which only the centre can give.
    {"polygon_of_a_whole_turn", "G04%APR.%*G04%A029:-POL,X4,Y0, CUR,1296000000,X0,Y0.%*G04%EOA.%*",
     29, k_shape_custom, {{k_prim_polyset, 0, 0, 0, 0, 0, 0, {-4, -4, 4, 4}, M_PI * 16}}},
    // A curve of no angle adds nothing: the straight outline stays a plain one.
    {"curve_of_no_angle",
     "G04%APR.%*G04%A030:POL,X0,Y0, STR,X10,Y0, CUR,0,X5,Y5, STR,X0,Y10.%*G04%EOA.%*", 30,
     k_shape_custom, {{k_prim_outline, 1, 0, 0, 0, 0, 3}}},
    {"round_line_of_no_length_is_a_circle", "G04%APR.%*G04%A022:REL,6,X3,Y4.%*G04%EOA.%*", 22,
     k_shape_custom, {{k_prim_circle, 1, 6, 0, 3, 4, 0}}},
    {"diamond", "G04%APR.%*G04%A023:DIA,12.%*G04%EOA.%*", 23, k_shape_diamond, {}},
    // A full-circle arc is a ring: outer diameter 2 r + width, the width its thickness.
    {"full_arc_is_a_ring", "G04%APR.%*G04%A024:ARC,2,X0,Y0,X5,Y0.%*G04%EOA.%*", 24,
     k_shape_custom, {{k_prim_ring, 1, 12, 2, 0, 0, 0}}},
    {"partial_arc", "G04%APR.%*G04%A025:REA,2,-324000000,X0,Y0,X5,Y0.%*G04%EOA.%*", 25,
     k_shape_custom, {{k_prim_arc2, 1, 2, 0, 0, 0, 0}}},
    // ARC has square ends, REA round ones.
    {"partial_square_arc", "G04%APR.%*G04%A031:ARC,2,-324000000,X0,Y0,X5,Y0.%*G04%EOA.%*", 31,
     k_shape_custom, {{k_prim_arc, 1, 2, 0, 0, 0, 0}}},
    // A unit of 0 reads no definitions; a data block ends them.
    {"unit_zero", "G04%APR,0.%*G04%A026:CIR,10.%*", 26, -1, {}},
    {"ended_by_data", "G04%APR.%*G01*\nG04%A027:CIR,10.%*", 27, -1, {}},
};

// The box of a ring, arc bulges included.
lRECT ring_box(const lPOLY& ring) {
    lRECT box;
    for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i))
        box.include(ring.get_edge(i).bounding_box());
    return box;
}

class MdaApertures : public GerberReaderTest, public ::testing::WithParamInterface<MdaCase> {};

TEST_P(MdaApertures, BecomeCustomApertures) {
    const MdaCase& c = GetParam();
    ASSERT_TRUE(read_text("%FSLAX24Y24*%\n%MOIN*%\n" + c.list + "\nM02*\n"))
        << g_last_error_text.GetString();
    const auto it = result->apertures.find(c.dcode);
    if (c.shape < 0) {
        EXPECT_EQ(it, result->apertures.end());
        return;
    }
    ASSERT_NE(it, result->apertures.end());
    const ReaderAperture& a = it->second;
    EXPECT_EQ(a.shape, c.shape);
    const double mil = g_db_units_per_mil;
    if (c.shape == k_shape_diamond)
        EXPECT_NEAR(a.x / mil, 12, 0.01);
    ASSERT_EQ(a.primitives.size(), c.prims.size());
    for (size_t k = 0; k < c.prims.size(); ++k) {
        const ReaderPrimitive& p = a.primitives[k];
        const MdaPrim& e = c.prims[k];
        EXPECT_EQ(p.kind, e.kind) << k;
        EXPECT_EQ(p.polarity, e.polarity) << k;
        if (e.kind == k_prim_outline) {
            EXPECT_EQ(p.outline.size(), e.outline_points) << k;
            continue;
        }
        if (e.kind == k_prim_polyset) {
            ASSERT_NE(p.ring, nullptr) << k;
            EXPECT_TRUE(p.ring->has_arcs()) << k;
            const lRECT box = ring_box(*p.ring);
            EXPECT_NEAR(box.xmin / mil, e.box_mils.xmin, 0.01) << k;
            EXPECT_NEAR(box.ymin / mil, e.box_mils.ymin, 0.01) << k;
            EXPECT_NEAR(box.xmax / mil, e.box_mils.xmax, 0.01) << k;
            EXPECT_NEAR(box.ymax / mil, e.box_mils.ymax, 0.01) << k;
            EXPECT_NEAR(std::fabs(p.ring->area()) / (mil * mil), e.area_mils, 0.01) << k;
            continue;
        }
        EXPECT_NEAR(p.size / mil, e.size_mils, 0.01) << k;
        if (e.kind == k_prim_arc2 || e.kind == k_prim_arc) {
            // A quarter turn clockwise (-90 degrees) from (5, 0) ends at (0, -5).
            EXPECT_NEAR(p.arc.end.x / mil, 0, 0.01);
            EXPECT_NEAR(p.arc.end.y / mil, -5, 0.01);
            continue;
        }
        if (e.kind == k_prim_rect || e.kind == k_prim_ring)
            EXPECT_NEAR(p.size2 / mil, e.size2_mils, 0.01) << k;
        EXPECT_NEAR(p.p1.x / mil, e.x_mils, 0.01) << k;
        EXPECT_NEAR(p.p1.y / mil, e.y_mils, 0.01) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MdaApertures, ::testing::ValuesIn(k_mda),
                         [](const auto& info) { return std::string(info.param.label); });

// An unknown primitive word, a definition without its "A<n>:" and one left open at "EOA" end the
// read with error 24 naming the text.
TEST_F(GerberReaderTest, MdaDefinitionFaultsEndTheRead) {
    for (const char* list : {"G04%APR.%*G04%A030:FOO,1.%*G04%EOA.%*",
                             "G04%APR.%*G04%B031:CIR,1.%*G04%EOA.%*",
                             "G04%APR.%*G04%A032:CIR,1%*G04%EOA.%*",
                             "G04%APR.%*G04%A033:POL,X0.%*G04%EOA.%*"}) {
        EXPECT_FALSE(read_text(std::string("%FSLAX24Y24*%\n%MOIN*%\n") + list + "\nM02*\n"))
            << list;
        EXPECT_NE(g_last_error_text.str().find("error in shape"), std::string::npos)
            << list << ": " << g_last_error_text.GetString();
    }
}

// "SUBF" names a D code the plotter draws from a sub-file: a placeholder of a tenth of an inch
// carrying the sub-file's number and name. A value that names no D code, number and file defines
// nothing and the read goes on.
struct SubfCase {
    const char* label;
    const char* value;
    int dcode; // -1: nothing defined
    int sub_file;
    const char* name;
};

const SubfCase k_subf[] = {
    {"as_we_write_it", "=12,3,\"pad.sub\"", 12, 3, "pad.sub"},
    {"without_the_comma", "=13,0\"ring\"", 13, 0, "ring"},
    {"absolute_name_without_equals", "14,255,\"/plots/x.sub\"", 14, 255, "/plots/x.sub"},
    {"name_cut_to_30", "=15,1,\"abcdefghijklmnopqrstuvwxyz0123456789\"", 15, 1,
     "abcdefghijklmnopqrstuvwxyz0123"},
    {"no_name", "=16,1", -1, 0, ""},
    {"sub_file_out_of_range", "=17,256,\"a\"", -1, 0, ""},
    {"dcode_below_10", "=3,1,\"a\"", -1, 0, ""},
    {"no_numbers", "=pad.sub", -1, 0, ""},
};

class Subfigures : public GerberReaderTest, public ::testing::WithParamInterface<SubfCase> {};

TEST_P(Subfigures, NameTheirSubFile) {
    const SubfCase& c = GetParam();
    ASSERT_TRUE(read_text(std::string("G04 %PAR.%*\nG04 %SUBF=") + c.value + "%*\nG04 %EOP.%*\n" +
                          k_flash))
        << g_last_error_text.GetString();
    ASSERT_EQ(result->objects.size(), 1u) << "the data after the section is read";
    if (c.dcode < 0) {
        for (const auto& [number, a] : result->apertures)
            EXPECT_LT(a.sub_file, 0) << number;
        bool named = false;
        for (const CString& p : reader->problems())
            named |= std::string(p.GetString()).find("SUBF") != std::string::npos;
        EXPECT_TRUE(named);
        return;
    }
    const auto it = result->apertures.find(c.dcode);
    ASSERT_NE(it, result->apertures.end());
    EXPECT_EQ(it->second.shape, k_shape_named_custom);
    EXPECT_EQ(it->second.sub_file, c.sub_file);
    EXPECT_EQ(std::string(it->second.name.GetString()), c.name);
    EXPECT_EQ(it->second.x, std::lround(db_units_per(k_unit_inch) / 10));
}

INSTANTIATE_TEST_SUITE_P(Cases, Subfigures, ::testing::ValuesIn(k_subf),
                         [](const auto& info) { return std::string(info.param.label); });

struct EnvCase {
    const char* label;
    std::string comment;
    int dcode;
    int shape; // -1: nothing defined
    double x_mils, y_mils;
};

const EnvCase k_env_comments[] = {
    {"circle", "G04 :---BTIenv:D10 0,0.02*\n", 10, k_shape_circle, 20, 0},
    {"rectangle", "G04 :---BTIenv:D11 2,0.05,0.03*\n", 11, k_shape_rectangle, 50, 30},
    {"octagon", "G04 :---BTIenv:D12 16,0.06,0*\n", 12, k_shape_octagon, 60, 0},
    {"no_values_defines_nothing", "G04 :---BTIenv:D13 0*\n", 13, -1, 0, 0},
    {"thermal_is_not_defined", "G04 :---BTIenv:D14 5,0.1,0.05,0.01,4,45*\n", 14, -1, 0, 0},
    {"number_below_10", "G04 :---BTIenv:D3 0,0.02*\n", 3, -1, 0, 0},
    {"without_colon_is_a_plain_comment", "G04 ---BTIenv:D15 0,0.02*\n", 15, -1, 0, 0},
};

class EnvironmentComments : public GerberReaderTest,
                            public ::testing::WithParamInterface<EnvCase> {};

TEST_P(EnvironmentComments, DefineTheirDCode) {
    const EnvCase& c = GetParam();
    ASSERT_TRUE(read_text("%FSLAX24Y24*%\n%MOIN*%\n" + c.comment + "M02*\n"));
    const auto it = result->apertures.find(c.dcode);
    if (c.shape < 0) {
        EXPECT_EQ(it, result->apertures.end());
        return;
    }
    ASSERT_NE(it, result->apertures.end());
    EXPECT_EQ(it->second.shape, c.shape);
    const double mil = g_db_units_per_mil;
    EXPECT_NEAR(it->second.x / mil, c.x_mils, 0.01);
    EXPECT_NEAR(it->second.y / mil, c.y_mils, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentComments, ::testing::ValuesIn(k_env_comments),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GerberReaderTest, EnvironmentCommentDefinitionWinsOverAD) {
    ASSERT_TRUE(read_text("%FSLAX24Y24*%\n%MOIN*%\nG04 :---BTIenv:D10 0,0.02*\n"
                          "%ADD10C,0.5*%\n%ADD11C,0.5*%\nM02*\n"));
    const double mil = g_db_units_per_mil;
    EXPECT_NEAR(result->apertures.at(10).x / mil, 20, 0.01);
    EXPECT_NEAR(result->apertures.at(11).x / mil, 500, 0.01);
}

// NEXT: the named file is read after this one ends, in the same format and apertures.
TEST_F(GerberReaderTest, NextFileIsReadAfterThisOne) {
    write(folder + "/second.gbr", "X30000Y30000D03*\nM02*\n");
    ASSERT_TRUE(read_text("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n"
                          "G04 %PAR.%*\nG04 %NEXT=\"second.gbr\"%*\nG04 %FORM=2.4%*\n"
                          "G04 %EOP.%*\nX10000Y10000D03*\nM02*\n"))
        << g_last_error_text.GetString();
    ASSERT_EQ(result->objects.size(), 2u);
    EXPECT_EQ(result->objects[1].p1.x, 3 * result->objects[0].p1.x);
}

struct NextCase {
    const char* label;
    const char* name;  // the NEXT value
    const char* other; // the text of "other.gbr", or null
};

const NextCase k_bad_next[] = {
    {"itself", "test.gbr", nullptr},
    {"two_file_cycle", "other.gbr", "G04 %PAR.%*\nG04 %NEXT=test.gbr%*\nG04 %EOP.%*\nM02*\n"},
    {"leaves_the_folder", "../other.gbr", nullptr},
    {"absolute", "/etc/passwd", nullptr},
};

class BadNextFiles : public GerberReaderTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(BadNextFiles, EndTheReadWithAMessage) {
    const NextCase& c = GetParam();
    if (c.other)
        write(folder + "/other.gbr", c.other);
    EXPECT_FALSE(read_text(std::string("%FSLAX24Y24*%\n%MOIN*%\nG04 %PAR.%*\nG04 %NEXT=") + c.name +
                           "%*\nG04 %EOP.%*\nM02*\n"));
    EXPECT_NE(g_last_error_code, 0);
    bool named = false;
    for (const CString& p : reader->problems())
        named |= std::string(p.GetString()).find("NEXT") != std::string::npos;
    EXPECT_TRUE(named);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadNextFiles, ::testing::ValuesIn(k_bad_next),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GerberReaderTest, NextChainTooLongEndsWithError128) {
    // Each file names the next: a chain longer than the include limit.
    for (int i = 1; i <= 12; ++i)
        write(folder + "/f" + std::to_string(i) + ".gbr",
              "G04 %PAR.%*\nG04 %NEXT=f" + std::to_string(i + 1) + ".gbr%*\nG04 %EOP.%*\n");
    write(folder + "/f13.gbr", "M02*\n");
    EXPECT_FALSE(read_text("%FSLAX24Y24*%\nG04 %PAR.%*\nG04 %NEXT=f1.gbr%*\nG04 %EOP.%*\n"));
    EXPECT_EQ(g_last_error_code, 128);
}

} // namespace
