// Barco DPF output: the number format, the aperture definitions as a table, whole files of small
// jobs as golden texts (chained traces, a holed round aperture, a contour with a hole, scratch
// parts, serpentine block steps and nested block numbers, net offsets), the file naming with
// the forced extension, and the refusals (negative layer, unnamed layer, undefined shape) that
// leave an existing target as it was.
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/net_names.h"
#include "database/text_geometry.h"
#include "dpf_reading.h"
#include "export/dpf_writer.h"
#include "export/export_settings.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/messages.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Names are compared by base alone, with folder, extension and letter case left out. Two names
// collide when they are different files that would become one once both extensions are replaced by
// .dpf.
TEST(DpfNames, CollideOnOneBaseWithOtherExtensions) {
    EXPECT_TRUE(dpf_names_collide("a.gbr", "A.sol"));
    EXPECT_TRUE(dpf_names_collide("out/a.gbr", "a"));
    // Names that differ just in case count as one file, which layers may share, so this is no
    // collision.
    EXPECT_FALSE(dpf_names_collide("a.gbr", "a.GBR"));
    EXPECT_FALSE(dpf_names_collide("a.gbr", "b.gbr"));
}

// One row of the table: the names given, whether the extension is forced, and the names expected
// at the same positions. The name field becomes part of the gtest name, so it must be unique and
// made of letters and digits.
struct NamesCase {
    const char* name;
    std::vector<const char*> in;
    bool force;
    std::vector<const char*> out;
};

class DpfOutputNames : public ::testing::TestWithParam<NamesCase> {};

// The result is parallel to the input: output k belongs to input k, so callers can match names to
// layers by index.
TEST_P(DpfOutputNames, FollowTheExtensionRule) {
    std::vector<CString> in;
    for (const char* n : GetParam().in)
        in.emplace_back(n);
    const std::vector<CString> out = dpf_output_names(in, GetParam().force);
    // This must be an ASSERT, since the loop below indexes the expected list by the size of the
    // result.
    ASSERT_EQ(out.size(), GetParam().out.size());
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_EQ(out[k].str(), GetParam().out[k]);
}

// A collision switches the whole list from replacing to appending. With a.gbr and a.sol both would
// become a.dpf, so they become a.gbr.dpf and a.sol.dpf; in the last row a.h.x is appended to as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, DpfOutputNames,
    ::testing::Values(
        NamesCase{"Unforced", {"a.gbr", "b"}, false, {"a.gbr", "b"}},
        NamesCase{"Replaced", {"a.gbr", "b.sol", "c"}, true, {"a.dpf", "b.dpf", "c.dpf"}},
        NamesCase{"AppendedOnACollision", {"a.gbr", "a.sol"}, true, {"a.gbr.dpf", "a.sol.dpf"}},
        // Names that sort apart still collide: never two files called a.dpf.
        NamesCase{"CollisionOfNamesThatSortApart",
                  {"a.gbr", "a.h.x", "a.sol"},
                  true,
                  {"a.gbr.dpf", "a.h.x.dpf", "a.sol.dpf"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixture for whole exports. Settings, layer descriptors and named nets are global, so whatever a
// test changes there is put back in TearDown; a test that uses a layer above 3 has to prepare and
// reset it itself.
class DpfTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        // Both settings are read before the defaults below overwrite them; TearDown writes these
        // values back.
        saved_units_ = g_app_settings.get(settings_field::dpf_units);
        saved_flags_ = g_app_settings.get(settings_field::dpf_flags);
        // Units 0 makes the files come out in inches, which the golden texts rely on; 3 gives
        // millimetres.
        g_app_settings.set(settings_field::dpf_units, int8_t(0));
        // With no flag set, file names keep their extension and no net numbers are written. Tests
        // that need either set the flag themselves.
        g_app_settings.set(settings_field::dpf_flags, uint8_t(0));
        g_verbosity = 0;
        for (int l = 1; l <= 3; ++l)
            layer_desc(l).state |= LAYER_VISIBLE;
    }
    // Undoes SetUp in reverse: this class's globals first, the base environment last.
    void TearDown() override {
        g_app_settings.set(settings_field::dpf_units, saved_units_);
        g_app_settings.set(settings_field::dpf_flags, saved_flags_);
        for (int l = 1; l <= 3; ++l)
            layer_desc(l) = LYDESC();
        // Names registered by one test would otherwise take the first negative numbers and shift
        // those of the next test.
        reset_named_nets();
        GerberExportEnv::TearDown();
    }
    // The file from its fourth line on (after the units line and the two comments), and the
    // units line in *units.
    std::string body(const std::string& name, std::string* units = nullptr) {
        // The variable at holds the position of a line end. It starts at the end of the units
        // line, and each turn of the loop moves it one line down, so after two turns the body
        // begins two characters further on.
        const std::string text = folder.read(name);
        size_t at = text.find("\r\n");
        // Has to be taken before the loop moves the position on.
        if (units)
            *units = text.substr(0, at);
        // Both skipped lines must start with a semicolon. If the text ends too early the result is
        // empty, which looks the same as a file without elements, so a test for an empty body
        // should check the units line too.
        for (int line = 0; line < 2 && at != std::string::npos; ++line) {
            EXPECT_EQ(text.compare(at + 2, 1, ";"), 0) << text;
            at = text.find("\r\n", at + 2);
        }
        return at == std::string::npos ? std::string() : text.substr(at + 2);
    }
    // Exports the layers as DPF. Without a name the layers go to files of their own names; with
    // one they all go into that single file.
    GERBER_EXPORT_RESULT dpf(std::vector<EXPORT_LAYER> layers, const char* name = nullptr) {
        GERBER_EXPORT_REQUEST r = request(EXPORT_DPF, std::move(layers));
        if (name)
            r.name = name;
        return export_layers(r);
    }
    // A pad keeps its net number above the low six bits of the word. The shift is done unsigned
    // because named nets are negative: -4 becomes -256.
    static int32_t net_word(int number) { return int32_t(uint32_t(number) << 6); }

    int8_t saved_units_ = 0;
    uint8_t saved_flags_ = 0;
};

TEST_F(DpfTest, NumbersInTheUnitsOfTheFile) {
    // The default database has 1,000,000 units to the inch, so 1500000 is 1.5. Trailing zeros are
    // dropped, and the point with them when nothing follows it, as in 3.
    EXPECT_EQ(dpf_number(1500000, k_unit_inch), "1.5");
    EXPECT_EQ(dpf_number(-250000, k_unit_inch), "-0.25");
    EXPECT_EQ(dpf_number(1234, k_unit_mil), "1.234");
    EXPECT_EQ(dpf_number(3000000, k_unit_inch), "3");
    // Any stored unit but inch and mil is the millimetre.
    EXPECT_EQ(dpf_number(db_units_per(k_unit_mm) * 2.5, 7), "2.5");
    // Changes the database scale for the rest of the test, so it must come after the inch and mil
    // checks, whose numbers assume the default scale.
    UnitsScope metric(100, k_unit_mm);
    // The two results below depend on this scale: 1234567 / 100000 = 12.34567.
    ASSERT_EQ(db_units_per(k_unit_mm), 100000.0);
    EXPECT_EQ(dpf_number(1234567, k_unit_mm), "12.34567");
    EXPECT_EQ(dpf_number(500000, k_unit_mm), "5");
}

// Sizes are in inches and the rotation in degrees. The second size depends on the shape: the hole
// of a circle or square, the height of a rectangle or obround.
struct ApertureCase {
    const char* name;
    int shape;
    double x_inch, y_inch;
    double rotation;
    const char* expected;
};

// Serves both TEST_P, which runs over the table, and TEST_F. GetParam() may be called in the
// TEST_P body alone, as a TEST_F has no parameter.
class DpfApertureTest : public GerberExportEnv,
                        public ::testing::WithParamInterface<ApertureCase> {};

TEST_P(DpfApertureTest, WritesTheDefinitionOfTheShape) {
    const ApertureCase& c = GetParam();
    APERTURE a;
    a.reset(c.shape);
    // The table's inches go through mils to database units: 0.05 becomes 50 mils, and the writer
    // must turn it back into 0.05.
    a.x = mils(c.x_inch * 1000);
    a.y = mils(c.y_inch * 1000);
    a.rotation = c.rotation;
    EXPECT_EQ(dpf_aperture_text(a, k_unit_inch), c.expected);
}

// An obround is a box whose corner radius is half its shorter side: 0.08 by 0.04 gives R=0.02. A
// fill is written with size 0 whatever its own size, here 0.01.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DpfApertureTest,
    ::testing::Values(
        ApertureCase{"Circle", k_shape_circle, 0.05, 0, 0, "C,0.05"},
        ApertureCase{"CircleWithHole", k_shape_circle, 0.05, 0.02, 0, "D,0.05,0.02"},
        ApertureCase{"Square", k_shape_square, 0.04, 0, 0, "S,0.04"},
        ApertureCase{"SquareWithHole", k_shape_square, 0.04, 0.02, 0, "D,0.04,0.02,SR"},
        ApertureCase{"Rectangle", k_shape_rectangle, 0.06, 0.04, 0, "R,0.06,0.04"},
        ApertureCase{"Obround", k_shape_obround, 0.08, 0.04, 0, "BOX,0.08,0.04,R=0.02"},
        ApertureCase{"Drill", k_shape_drill, 0.012, 0, 0, "C,0.012"},
        ApertureCase{"Fill", k_shape_fill, 0.01, 0, 0, "C,0"},
        ApertureCase{"Octagon", k_shape_octagon, 0.05, 0, 0, "O,0.05"},
        // A zero-size square is a point: a circle of size 0.
        ApertureCase{"ZeroSizeSquare", k_shape_square, 0, 0.01, 0, "C,0"},
        // A turned circle is still a circle.
        ApertureCase{"TurnedCircle", k_shape_circle, 0.05, 0, 30, "C,0.05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DpfApertureTest, AThermalGivesItsRingCutsAndAngle) {
    // The sizes are in mils, so 60, 40 and 10 come out as 0.06, 0.04 and 0.01. The check also
    // guards the next line, which dereferences the aperture found for D code 20.
    ASSERT_NE(define_thermal(20, 60, 40, 10), k_no_dcode_slot);
    EXPECT_EQ(dpf_aperture_text(*find_dcode_aperture(20), k_unit_inch),
              "THERMAL,0.06,0.04,0.01,4,45,RS");
}

TEST_F(DpfApertureTest, ARoundedRectangleGivesItsCornerRadius) {
    APERTURE a;
    a.reset(k_shape_rounded_rect);
    a.x = mils(60);
    a.y = mils(40);
    // For this shape the data field holds the corner radius in database units, not a pointer.
    a.data = uintptr_t(mils(10));
    EXPECT_EQ(dpf_aperture_text(a, k_unit_mil), "BOX,60,40,R=10");
}

// A turned rectangle is COMPLEX with its four corners, never the letter R.
TEST_F(DpfApertureTest, ATurnedRectangleIsComplex) {
    APERTURE a;
    a.reset(k_shape_rectangle);
    a.x = mils(60);
    a.y = mils(20);
    a.rotation = 30;
    const std::string text = dpf_aperture_text(a, k_unit_inch);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // It stops the test before the area is computed from a text of another form.
    ASSERT_EQ(text.rfind("COMPLEX,(\r\n M", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("\r\n)")) << text;
    int contours = 0;
    // Corners on whole database units: within 0.01 %.
    EXPECT_NEAR(complex_area(text, &contours), 0.06 * 0.02, 0.06 * 0.02 * 1e-4) << text;
    EXPECT_EQ(contours, 1);
}

// A turned square with a round hole: its hole is cut into the outline, so every contour is an
// outline of its own and together they cover the aperture's area.
TEST_F(DpfApertureTest, AComplexApertureWithAHoleIsCutOpen) {
    // Tolerance and contour count differ from the solid case: a region with a hole, once cut open,
    // needs at least two simple outlines.
    APERTURE a;
    a.reset(k_shape_square);
    a.x = mils(100);
    a.y = mils(40);
    a.rotation = 45;
    const std::string text = dpf_aperture_text(a, k_unit_inch);
    ASSERT_EQ(text.rfind("COMPLEX,(", 0), 0u) << text;
    int contours = 0;
    std::string rings;
    const double area = complex_area(text, &contours, &rings);
    // The full square less the round hole of 40 mils across: 0.01 - 0.001257 = 0.008743 square
    // inches. Turning by 45 degrees does not change it.
    const double expected = 0.1 * 0.1 - M_PI * 0.02 * 0.02;
    EXPECT_NEAR(area, expected, expected * 1e-3) << text;
    EXPECT_GE(contours, 2) << text;
    // shapely: every contour a simple polygon, no two overlapping, the aperture's area.
    expect_simple_contours(rings, contours, expected, folder.file("complex.txt"), text);
}

TEST_F(DpfTest, ChainedTracesAHoledPadAndAContourWithAHole) {
    const int pad = define(10, k_shape_circle, 0.05, 0.02);
    const int line = define(12, k_shape_circle, 0.008);
    add_pad(1, 1, pad, at(1, 1));
    // Items go to the head of their group: added last to first.
    add_trace(1, 1, line, at(2, 0), at(2, 1));
    // This trace is stored from (2,0) to (1,0), against the direction of the chain. The writer has
    // to turn it round to join all three into one path: 0,0 to 1,0 to 2,0 to 2,1.
    add_trace(1, 1, line, at(2, 0), at(1, 0));
    add_trace(1, 1, line, at(0, 0), at(1, 0));
    // The second rectangle is the hole. It comes out as a second closed path under the same
    // CONTOUR statement.
    add_polygon(1, 1, lRECT(at(2, 2).x, at(2, 2).y, at(3, 3).x, at(3, 3).y),
                {lRECT(at(2.25, 2.25).x, at(2.25, 2.25).y, at(2.75, 2.75).x, at(2.75, 2.75).y)});
    ASSERT_TRUE(dpf({layer_named(1, "top.gbr")}).ok) << g_last_error_text.GetString();
    std::string units;
    const std::string text = body("top.gbr", &units);
    // The box of the elements themselves (not grown by their apertures).
    EXPECT_EQ(units, "U=INCH X0,3Y0,3");
    // Groups stand in their list in reverse order of adding; contours as stored.
    EXPECT_EQ(text, "A100000=CONTOUR\r\n"
                    " M2,2 D3,2 D3,3 D2,3 D2,2\r\n"
                    " M2.25,2.25 D2.75,2.25 D2.75,2.75 D2.25,2.75 D2.25,2.25\r\n"
                    "A12=C,0.008\r\n"
                    " M0,0 D1,0 D2,0 D2,1\r\n"
                    "A10=D,0.05,0.02\r\n"
                    " F1,1\r\n");
}

TEST_F(DpfTest, ScratchPartsAreReversed) {
    const int pad = define(10, k_shape_circle, 0.05);
    add_pad(1, 1, pad, at(1, 1));
    // Sublayer 2 is a scratch part. It uses the same D code at the same place as the dark pad, so
    // the aperture has to be defined a second time with REVERSE.
    add_pad(1, 2, pad, at(1, 1));
    add_polygon(1, 2, lRECT(at(2, 2).x, at(2, 2).y, at(3, 3).x, at(3, 3).y));
    ASSERT_TRUE(dpf({layer_named(1, "top.gbr")}).ok) << g_last_error_text.GetString();
    const std::string text = body("top.gbr");
    // Position 0 means the dark part opens the body; a scratch part written ahead of it would have
    // nothing to erase. The two checks below ask for presence, not for order.
    EXPECT_EQ(text.find("A10=C,0.05\r\n F1,1\r\n"), 0u) << text;
    EXPECT_NE(text.find("A100000=CONTOUR,REVERSE\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("A10=C,0.05,REVERSE\r\n F1,1\r\n"), std::string::npos) << text;
}

TEST_F(DpfTest, BlockStepsRunSerpentineAndNestedBlocksCountUp) {
    const int d = define(10, k_shape_circle, 0.05);
    pad(0, 1, 1, d, 0, 0); // the sublayer
    LIST_HOLDER* sublayer = ELEMENT_TABLES[0].layers[1].head;
    // The outer block repeats 2 times in x by 1 inch and 3 times in y by half an inch, and the
    // inner one, placed inside it, 2 times in x by 0.1 inch.
    SR_BLOCK* outer = sr_block(sublayer, 2, 3, int32_t(inch), int32_t(inch / 2), 1);
    SR_BLOCK* inner = sr_block(outer, 2, 1, int32_t(inch / 10), 0, 2);
    pad_in(inner, d, int32_t(inch / 4), 0);
    ASSERT_TRUE(dpf({layer_named(1, "top.gbr")}).ok) << g_last_error_text.GetString();
    // Block numbers are given on opening, so the outer block is 100001 and the inner 100002,
    // although the inner one's steps are written first. The outer steps climb at x = 0 (0, 0.5, 1)
    // and come back down at x = 1 (1, 0.5, 0). A10 is defined again after the blocks, for the pad
    // outside them.
    EXPECT_EQ(body("top.gbr"), "A100001=BLOCK,(\r\n"
                               "A100002=BLOCK,(\r\n"
                               "A10=C,0.05\r\n"
                               " F0.25,0\r\n"
                               ")\r\n"
                               ";***Steps for A100002\r\n"
                               " F0,0 F0.1,0\r\n"
                               ";***End of steps for A100002\r\n"
                               ")\r\n"
                               ";***Steps for A100001\r\n"
                               " F0,0 F0,0.5 F0,1 F1,1 F1,0.5 F1,0\r\n"
                               ";***End of steps for A100001\r\n"
                               "A10=C,0.05\r\n"
                               " F0,0\r\n");
}

// The statements of the V text of a file: its strokes between "(" after the size and ")".
std::string text_strokes(const std::string& file, std::string* suffix) {
    // A file without a V statement gives an empty result and leaves the suffix as it was.
    const size_t v = file.find(" V");
    if (v == std::string::npos)
        return std::string();
    // The search starts behind the quoted text, because a comma and bracket also stand in front of
    // it: in V1,2,("L1"),4X7,0.058947,( the second such pair opens the strokes.
    const size_t open = file.find(",(", file.find("\"),", v) + 3);
    const size_t close = file.find(')', open);
    *suffix = file.substr(close + 1, file.find("\r\n", close) - close - 1);
    std::string strokes = file.substr(open + 2, close - open - 2);
    std::string out;
    // Line breaks are taken out so that two stroke lists compare equal wherever their lines wrap.
    for (char c : strokes)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// A one-line text is a V statement with its strokes relative to its position; a turned or
// mirrored one gives the strokes of the upright text and says how it turns (",R=", ",M=X");
// a text of two lines is written as its strokes alone.
TEST_F(DpfTest, TextsAreVectorTextsOrTheirStrokes) {
    define(10, k_shape_circle, 0.008);
    const auto text = [&](const char* what, double angle, bool mirrored) {
        // Each call starts from an empty database, so the file holds this one text. D code 10,
        // defined once above, has to survive the clearing, as its slot is looked up again on the
        // next line.
        clear_database(true, false);
        TEXT_BLOCK* b = create_text_block(get_insert_list(0, 1, 1), dcode_slot_of(10));
        b->text = what;
        b->origin = at(1, 2);
        b->style.height = mils(70);
        b->style.angle = angle;
        b->style.flags = mirrored ? 1 : 0;
        set_text_font(*b, k_font_4x7);
        // The strokes are built from the text, style and font, so this must follow all the
        // assignments above.
        EXPECT_TRUE(text_element_make_geometry(*b));
        EXPECT_TRUE(dpf({layer_named(1, "t.gbr")}).ok) << g_last_error_text.GetString();
        return body("t.gbr");
    };
    const std::string upright = text("L1", 0, false);
    // The size written is not the text height: 70 mils in this font gives 0.058947, not 0.07.
    EXPECT_EQ(upright.rfind("A10=C,0.008\r\n V1,2,(\"L1\"),4X7,0.058947,(", 0), 0u) << upright;
    std::string suffix;
    const std::string strokes = text_strokes(upright, &suffix);
    // The text stands at (1,2), so a flash at its own origin reads F0,0; in absolute coordinates
    // it would read F1,2.
    EXPECT_NE(strokes.find(" F0,0"), std::string::npos) << strokes;
    EXPECT_EQ(suffix, "");
    const std::string turned = text("L1", 90, true);
    // The strokes must equal those of the upright text, or a reader applying R=90 and M=X would
    // turn them twice.
    EXPECT_EQ(text_strokes(turned, &suffix), strokes) << turned;
    EXPECT_EQ(suffix, ",R=90,M=X");
    const std::string lines = text("L\n1", 0, false);
    EXPECT_EQ(lines.find(" V"), std::string::npos) << lines;
    EXPECT_EQ(lines.rfind("A10=C,0.008\r\n F", 0), 0u) << lines;
}

TEST_F(DpfTest, NamedNetsAreNumberedAboveTheHighestNumberedNet) {
    g_app_settings.set(settings_field::dpf_flags, uint8_t(DPF_NET_INFO));
    const int d = define(10, k_shape_circle, 0.05);
    // Parsing an unknown name registers it and gives it the next negative number, so the order of
    // these two calls decides which name gets which.
    const int32_t gnd = parse_net_text("GND"), vcc = parse_net_text("VCC");
    ASSERT_LT(gnd, -3);
    ASSERT_LT(vcc, gnd);
    const struct {
        int32_t net;
        double x;
    } pads[] = {{230, 1}, {gnd, 2}, {vcc, 3}, {-1, 4}};
    for (const auto& p : pads) {
        add_pad(1, 1, d, at(p.x, 0));
        // The cursor points at the pad just added, so the net has to be set before another item is
        // added.
        static_cast<PAD_ITEM*>(g_walk_cursor.item)->net = net_word(p.net);
    }
    ASSERT_TRUE(dpf({layer_named(1, "top.gbr")}).ok) << g_last_error_text.GetString();
    const std::string text = folder.read("top.gbr");
    // GND is the first name after the three special ones (-4), VCC the next (-5).
    EXPECT_NE(text.find("\r\nN" + std::to_string(300 - gnd) + ",name=\"GND\"\r\nN" +
                        std::to_string(300 - vcc) + ",name=\"VCC\"\r\nA10=C,0.05\r\n"),
              std::string::npos)
        << text;
    // Pads come out last added first. The pad at x = 4 has the special net -1 and gets no N word.
    EXPECT_NE(text.find(" F4,0 N" + std::to_string(300 - vcc) + " F3,0 N" +
                        std::to_string(300 - gnd) + " F2,0 N230 F1,0\r\n"),
              std::string::npos)
        << text;
}

TEST_F(DpfTest, ANumberedNetOfExactlyTwoHundredKeepsTheOffset) {
    g_app_settings.set(settings_field::dpf_flags, uint8_t(DPF_NET_INFO));
    const int d = define(10, k_shape_circle, 0.05);
    const int32_t name = parse_net_text("SIG");
    add_pad(1, 1, d, at(1, 0));
    static_cast<PAD_ITEM*>(g_walk_cursor.item)->net = net_word(200);
    add_pad(1, 1, d, at(2, 0));
    static_cast<PAD_ITEM*>(g_walk_cursor.item)->net = net_word(name);
    ASSERT_TRUE(dpf({layer_named(1, "top.gbr")}).ok) << g_last_error_text.GetString();
    // 200 is already a whole hundred and stays the offset, so SIG at -4 becomes N204, still above
    // 200.
    EXPECT_NE(folder.read("top.gbr").find("\r\nN" + std::to_string(200 - name) + ",name=\"SIG\""),
              std::string::npos);
}

TEST_F(DpfTest, LayersOfOneFileNameShareItAndTheForcedExtensionAppendsOnACollision) {
    g_app_settings.set(settings_field::dpf_flags, uint8_t(DPF_FORCE_EXTENSION));
    const int d = define(10, k_shape_circle, 0.05);
    // Each pad sits at x equal to its layer number, which shows in the output which layer a line
    // came from.
    for (int l = 1; l <= 3; ++l)
        add_pad(l, 1, d, at(l, 0));
    GERBER_EXPORT_RESULT r =
        dpf({layer_named(1, "a.gbr"), layer_named(2, "b.sol"), layer_named(3, "A.GBR")});
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    ASSERT_EQ(r.files.size(), 2u);
    // a.gbr and A.GBR are one file, so layers 1 and 3 follow each other in a.dpf under one header,
    // with the aperture defined again for the second layer.
    EXPECT_EQ(body("a.dpf"), "A10=C,0.05\r\n F1,0\r\nA10=C,0.05\r\n F3,0\r\n");
    EXPECT_EQ(body("b.dpf"), "A10=C,0.05\r\n F2,0\r\n");
    r = dpf({layer_named(1, "x.gbr"), layer_named(2, "x.sol")});
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    EXPECT_EQ(body("x.gbr.dpf"), "A10=C,0.05\r\n F1,0\r\n");
    EXPECT_EQ(body("x.sol.dpf"), "A10=C,0.05\r\n F2,0\r\n");
    // One named file: its extension is replaced.
    ASSERT_TRUE(dpf({layer_named(1, "x.gbr"), layer_named(2, "x.sol")}, "all.out").ok);
    // With a single target the layers' own names do not matter: x.gbr and x.sol would collide, yet
    // the extension is replaced and not appended to.
    EXPECT_EQ(body("all.dpf"), "A10=C,0.05\r\n F1,0\r\nA10=C,0.05\r\n F2,0\r\n");
}

TEST_F(DpfTest, MillimetresAndAnEmptyLayerStillGetTheHeader) {
    g_app_settings.set(settings_field::dpf_units, int8_t(3));
    layer_desc(2).state |= LAYER_VISIBLE;
    ASSERT_TRUE(dpf({layer_named(2, "empty.gbr")}).ok) << g_last_error_text.GetString();
    std::string units;
    EXPECT_EQ(body("empty.gbr", &units), "");
    // With no elements there is no box, and zeros are written in its place. This line also proves
    // that the header was written, which the empty body alone does not.
    EXPECT_EQ(units, "U=MM X0,0Y0,0");
    const std::string text = folder.read("empty.gbr");
    EXPECT_NE(text.find("\r\n;Output by "), std::string::npos) << text;
}

TEST_F(DpfTest, ANegativeLayerStopsTheExportAndEarlierFilesStay) {
    const int d = define(10, k_shape_circle, 0.05);
    add_pad(1, 1, d, at(1, 0));
    add_pad(2, 1, d, at(2, 0));
    // The old content is a marker: it shows whether a refused export touched its target.
    folder.write("neg.gbr", "old");
    // The order matters: the positive layer comes first, so its file is finished by the time the
    // negative one stops the export.
    const GERBER_EXPORT_RESULT r =
        dpf({layer_named(1, "pos.gbr"), layer_named(2, "neg.gbr", 5, true)});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(g_last_error_code, 127);
    EXPECT_EQ(folder.read("neg.gbr"), "old");
    EXPECT_EQ(body("pos.gbr"), "A10=C,0.05\r\n F1,0\r\n");
}

TEST_F(DpfTest, AnUndefinedShapeStopsTheExportAndTheOldFileStays) {
    APERTURE undefined;
    // A default APERTURE has no shape, and defining a D code with it succeeds, so the refusal
    // below comes from the export.
    ASSERT_TRUE(define_dcode(undefined, 11));
    add_pad(1, 1, dcode_slot_of(11), at(1, 0));
    folder.write("top.gbr", "old");
    EXPECT_FALSE(dpf({layer_named(1, "top.gbr")}).ok);
    EXPECT_EQ(g_last_error_code, 50);
    // The writer must know that the shape can be written before it replaces the target.
    EXPECT_EQ(folder.read("top.gbr"), "old");
}

TEST_F(DpfTest, AnUnnamedLayerIsAskedAbout) {
    const int d = define(10, k_shape_circle, 0.05);
    add_pad(1, 1, d, at(1, 0));
    add_pad(2, 1, d, at(2, 0));
    // Quiet runs answer Yes: the unnamed layer is left out.
    const GERBER_EXPORT_RESULT r = dpf({layer_named(1, ""), layer_named(2, "b.gbr")});
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    // A second entry here would mean that the unnamed layer was exported too.
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(body("b.gbr"), "A10=C,0.05\r\n F2,0\r\n");
}

} // namespace
