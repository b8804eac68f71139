#include "gerber_test_support.h"

#include "foundation/TEXT_STREAM.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string k_inch = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%%ADD11R,0.02X0.01*%\n";
const std::string k_mm = "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%\n";

// One inch at the fine inch resolution.
constexpr int32_t k_inch_units = 10000000;

TEST_F(GerberReaderTest, LeadingZerosOmittedAndTrailingZerosOmittedDigits) {
    ASSERT_TRUE(read_text(k_inch + "D10*X100Y200D03*M02*"));
    ASSERT_EQ(result->count(0), 1);
    EXPECT_EQ(result->objects[0].p1, lPOINT(100000, 200000));
    EXPECT_EQ(result->objects[0].dcode, 10);

    // The same digits with trailing zeros omitted are padded to 2 + 7 digits.
    ASSERT_TRUE(read_text("%FSTAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X100Y200D03*M02*"));
    ASSERT_EQ(result->count(0), 1);
    EXPECT_EQ(result->objects[0].p1, lPOINT(10 * k_inch_units, 20 * k_inch_units));
}

TEST_F(GerberReaderTest, AnUnknownGCodeSkipsItsOwnBlockOnly) {
    // The block after the unknown code (a flash, the end code) is read as ever.
    for (const char* code : {"G77", "G56"}) {
        ASSERT_TRUE(read_text(k_inch + "D10*X0Y0" + code + "D03*X100Y200D03*M02*")) << code;
        ASSERT_EQ(result->count(0), 1) << code;
        EXPECT_EQ(result->objects[0].p1, lPOINT(100000, 200000)) << code;
    }
}

TEST_F(GerberReaderTest, DecimalPointsAndMetricFiles) {
    ASSERT_TRUE(read_text(k_inch + "D10*X1.5Y-0.25D03*M02*"));
    ASSERT_EQ(result->count(0), 1);
    EXPECT_EQ(result->objects[0].p1, lPOINT(15000000, -2500000));
    // Metric file into an inch database: 25.4 mm is one inch.
    ASSERT_TRUE(read_text(k_mm + "D10*X25400Y0D03*M02*"));
    ASSERT_EQ(result->count(0), 1);
    EXPECT_EQ(result->objects[0].p1, lPOINT(k_inch_units, 0));
}

TEST_F(GerberReaderTest, DrawsMovesAndModalCoordinates) {
    ASSERT_TRUE(read_text(k_inch + "D10*X0Y0D02*X1000D01*Y1000*D11*X2000Y2000D02*X3000D01*M02*"));
    EXPECT_EQ(result->count(1, 10), 2);
    EXPECT_EQ(result->count(1, 11), 1);
    EXPECT_EQ(result->objects[1].p1, lPOINT(1000000, 0));
    EXPECT_EQ(result->objects[1].p2, lPOINT(1000000, 1000000));
}

TEST_F(GerberReaderTest, G74ChoosesTheQuadrantModeAndKeepsCircularInterpolation) {
    // A regression: G74 used to switch to linear interpolation, so this drew a straight line.
    ASSERT_TRUE(read_text(k_inch + "D10*X0Y1000D02*G02*G74*X1000Y0I0J1000D01*M02*"));
    ASSERT_EQ(result->count(2), 1);
    EXPECT_EQ(result->count(1), 0);
    const lARC& a = result->objects[0].arc;
    EXPECT_EQ(a.centre, lPOINT(0, 0));
    EXPECT_EQ(a.radius, 1000000);
}

TEST_F(GerberReaderTest, QuadrantArcsInEveryDirectionFindTheirCentre) {
    const struct {
        const char* block;
        lPOINT centre;
    } cases[] = {
        {"G02X0Y1000D02*X1000Y0I0J1000D01*", {0, 0}},  // clockwise, quadrant I
        {"G02X1000Y0D02*X0Y-1000I1000J0D01*", {0, 0}}, // clockwise, quadrant IV
        {"G03X1000Y0D02*X0Y1000I1000J0D01*", {0, 0}},  // counter-clockwise, quadrant I
        {"G03X0Y-1000D02*X1000Y0I0J1000D01*", {0, 0}}, // counter-clockwise, quadrant IV
        {"G02X-1000Y0D02*X0Y1000I1000J0D01*", {0, 0}}, // clockwise, quadrant II
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(read_text(k_inch + "D10*G74*" + c.block + "M02*")) << c.block;
        ASSERT_EQ(result->count(2), 1) << c.block;
        EXPECT_EQ(result->objects[0].arc.centre, c.centre) << c.block;
    }
}

TEST_F(GerberReaderTest, OnlyMultiQuadrantModeTurnsEqualEndsIntoAFullCircle) {
    // Single quadrant: an arc cannot turn more than 90 degrees, so equal ends are a zero-length
    // stroke (made a pad by the default option), never a circle.
    ASSERT_TRUE(read_text(k_inch + "D10*G74*X1000Y0D02*G02X1000Y0I1000J0D01*M02*"));
    EXPECT_EQ(result->count(2), 0);
    EXPECT_EQ(result->count(0), 1);
    ASSERT_TRUE(read_text(k_inch + "D10*G75*X1000Y0D02*G02X1000Y0I-1000J0D01*M02*"));
    ASSERT_EQ(result->count(2), 1);
    EXPECT_TRUE(result->objects[0].arc.is_full_circle());
    EXPECT_EQ(result->objects[0].arc.radius, 1000000);
}

TEST_F(GerberReaderTest, ConsecutiveFlashesAtOnePlace) {
    const std::string body = k_inch + "D10*X100Y100D03*X100Y100D03*M02*";
    ASSERT_TRUE(read_text(body));
    EXPECT_EQ(result->count(0), 2);
    options.set(k_import_keep_all_flashes, false);
    ASSERT_TRUE(read_text(body));
    EXPECT_EQ(result->count(0), 1);
}

TEST_F(GerberReaderTest, IsolatedD01AndZeroLengthDraws) {
    const std::string body = k_inch + "D10*X100Y100D02*D01*X100Y100D01*M02*";
    options.zero_length_draws = 2;
    ASSERT_TRUE(read_text(body));
    EXPECT_EQ(result->count(0), 1); // the block with coordinates only
    options.set(k_import_isolated_d01_is_draw, true);
    ASSERT_TRUE(read_text(body));
    EXPECT_EQ(result->count(0), 2);
    options.zero_length_draws = 0;
    ASSERT_TRUE(read_text(body));
    EXPECT_EQ(result->count(0), 0);
}

TEST_F(GerberReaderTest, RegionsCloseAtD02AndG37) {
    ASSERT_TRUE(read_text(k_inch + "D10*G36*X0Y0D02*X1000D01*Y1000D01*X0D01*Y0D01*"
                                   "X2000Y0D02*X3000D01*Y1000D01*X2000D01*G37*M02*"));
    ASSERT_EQ(result->count(3), 2);
    EXPECT_EQ(result->objects[0].outline.size(), 5u);
    // The second contour was closed by the reader back to its start.
    EXPECT_EQ(result->objects[1].outline.back(), lPOINT(2000000, 0));
    EXPECT_EQ(result->count(1), 0);
}

TEST_F(GerberReaderTest, RegionContoursKeepTheirArcs) {
    ASSERT_TRUE(read_text(k_inch + "G75*G36*X0Y0D02*X1000D01*G03X1000Y1000I0J500D01*G01X0D01*"
                                   "Y0D01*G37*M02*"));
    ASSERT_EQ(result->count(3), 1);
    ASSERT_EQ(result->objects[0].outline_arcs.size(), 1u);
    EXPECT_EQ(result->objects[0].outline_arcs[0].centre, lPOINT(1000000, 500000));
}

TEST_F(GerberReaderTest, RectangleBlockQueuesAFilledRectangle) {
    // U and V are read with trailing zeros omitted and one digit less than X and Y: U5 is
    // 50000 in units of the last digit, 5 inch.
    ASSERT_TRUE(read_text(k_inch + "X100Y200D09U5V3*M02*"));
    ASSERT_EQ(result->count(3), 1);
    const std::vector<lPOINT> expected{{100000, 200000},
                                       {100000 + 5 * k_inch_units, 200000},
                                       {100000 + 5 * k_inch_units, 200000 + 3 * k_inch_units},
                                       {100000, 200000 + 3 * k_inch_units}};
    EXPECT_EQ(result->objects[0].outline, expected);
}

TEST_F(GerberReaderTest, CommentsAndEmptyBlocksAreSkipped) {
    ASSERT_TRUE(read_text(k_inch + "G04 a comment with X100 D03*G41 also a comment***D10*"
                                   "X1Y1D03*M02*"));
    EXPECT_EQ(result->count(0), 1);
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(GerberReaderTest, DoubledFieldAsksAndRefusalEndsTheRead) {
    const std::string body = k_inch + "D10*X100X200Y100D03*X300Y300D03*M02*";
    EXPECT_FALSE(read_text(body)); // the default answer is No
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(std::string(sink.boxes[0].text.GetString()).find("Doubly defined field (X)"),
              std::string::npos);
    sink.boxes.clear();
    sink.next_answer = IDYES;
    EXPECT_TRUE(read_text(body));
    EXPECT_EQ(result->count(0), 1); // the doubled block is dropped, the next one read
}

TEST_F(GerberReaderTest, ErrorsNameTheFileAndLine) {
    g_verbosity = 0;
    EXPECT_TRUE(read_text(k_inch + "D10*\nX1Y1D03*\nX2Y2Q5D03*\nX3Y3D03*M02*", "bad.gbr"));
    ASSERT_FALSE(reader->problems().empty());
    const std::string p = reader->problems()[0].GetString();
    EXPECT_NE(p.find("bad.gbr"), std::string::npos) << p;
    EXPECT_NE(p.find("line 4"), std::string::npos) << p;
    EXPECT_NE(p.find("Syntax error"), std::string::npos) << p;
    EXPECT_EQ(result->count(0), 2);
}

TEST_F(GerberReaderTest, CoordinatesOutOfRangeEndTheRead) {
    EXPECT_FALSE(read_text(k_inch + "D10*X99999999999999999999999Y0D03*M02*"));
    EXPECT_EQ(result->count(0), 0);
    EXPECT_EQ(g_last_error_code, 4);
    EXPECT_NE(reader->failure_location().Find("line 2"), -1);
    EXPECT_NE(std::string(g_status_text.GetString()).find("line 2: reading ended"),
              std::string::npos);
}

TEST_F(GerberReaderTest, WarningFiftyFourNamesTheCommandItAssumes) {
    // After a D code change without D, the default option assumes a move and says so.
    ASSERT_TRUE(read_text(k_inch + "D10*X0Y0D02*X1000D01*D11*X2000*X3000D01*M02*"));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(std::string(sink.boxes[0].text.GetString()).find("D2 will be assumed"),
              std::string::npos);
    EXPECT_EQ(result->count(1, 11), 1);
    // Keeping the last command when there was none yet: a move is assumed, and the text says
    // so rather than promising the last command.
    sink.boxes.clear();
    options.assume_d2_after_dcode = 0;
    ASSERT_TRUE(read_text(k_inch + "D10*X1000Y0*M02*"));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(std::string(sink.boxes[0].text.GetString()).find("D2 will be assumed"),
              std::string::npos);
}

TEST_F(GerberReaderTest, ObjectAttributesAreParsedByWholeNameAndFields) {
    ASSERT_TRUE(read_text(k_inch + "%TO.N,Net 1, with comma*%%TO.P,U1,7,VCC*%%TO.CRot,90*%"
                                   "D10*X1Y1D03*%TO.C,R5*%X2Y2D03*%TD.N*%X3Y3D03*%TD*%"
                                   "X4Y4D03*M02*"));
    ASSERT_EQ(result->count(0), 4);
    EXPECT_STREQ(result->objects[0].net.GetString(), "Net 1, with comma");
    EXPECT_STREQ(result->objects[0].component.GetString(), "U1");
    EXPECT_STREQ(result->objects[0].pin.GetString(), "7");
    EXPECT_STREQ(result->objects[1].component.GetString(), "R5");
    EXPECT_STREQ(result->objects[2].net.GetString(), "");
    EXPECT_STREQ(result->objects[2].component.GetString(), "R5");
    EXPECT_STREQ(result->objects[3].component.GetString(), "");
    EXPECT_STREQ(result->objects[3].pin.GetString(), "");
}

TEST_F(GerberReaderTest, FileAttributesSetTypeAndPolarity) {
    ASSERT_TRUE(read_text("%TF.FileFunction,Soldermask,Bot*%%TF.FilePolarity,Negative*%" + k_inch +
                          "M02*"));
    EXPECT_EQ(result->layer_type_, 10);
    EXPECT_TRUE(result->negative_);
    EXPECT_THROW(read_text("%TF.FileFunction,Component,L1,Top*%M02*"), X2ComponentLayer);
}

// The older comment form of the same attributes, as KiCad's ".pho" files and others write them.
TEST_F(GerberReaderTest, FileAttributesInCommentsSetTypeAndPolarity) {
    const struct {
        const char* attributes;
        int type;
        bool negative;
    } cases[] = {
        {"G04 #@! TF.FileFunction,Soldermask,Bot*\nG04 #@! TF.FilePolarity,Negative*\n", 10, true},
        {"G04 #@! TF.FileFunction,Copper,L1,Top*\nG04 #@! TF.FilePolarity,Positive*\n", 5, false},
        {"G04 #@!TF.FileFunction,Legend,Top*\n", 7, false},
        {"G04 #@! TF.FileFunction,NonPlated,1,2,NPTH,Drill*\n", 136, false},
        {"G04 a comment that names TF.FileFunction,Copper,L1,Top*\n", 255, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(read_text(c.attributes + k_inch + "D10*X1Y1D03*M02*"));
        EXPECT_EQ(result->layer_type_, c.type);
        EXPECT_EQ(result->negative_, c.negative);
        EXPECT_EQ(result->count(0), 1);
    }
}

TEST_F(GerberReaderTest, PolarityStepRepeatAndImageParameters) {
    ASSERT_TRUE(read_text(k_inch + "D10*X1Y1D03*%LPC*%X2Y2D03*%LPD*%%SRX3Y2I0.5J1.0*%X3Y3D03*"
                                   "%SR*%%IPNEG*%M02*"));
    ASSERT_EQ(result->count(0), 3);
    EXPECT_EQ(result->objects[0].sublayer, -1);
    EXPECT_EQ(result->objects[1].sublayer, -2);
    EXPECT_EQ(result->objects[2].sublayer, -1);
    ASSERT_EQ(result->step_repeats.size(), 1u);
    EXPECT_EQ(result->step_repeats[0].nx, 3);
    EXPECT_EQ(result->step_repeats[0].ny, 2);
    EXPECT_EQ(result->step_repeats[0].step, lPOINT(5000000, 10000000));
    EXPECT_EQ(result->step_repeat_depth, 0);
    EXPECT_TRUE(result->negative_);
}

TEST_F(GerberReaderTest, NegativeImageWithAutomaticOptionStartsDark) {
    ASSERT_TRUE(read_text("%IPNEG*%" + k_inch + "%LPC*%D10*X1Y1D03*%LPD*%X2Y2D03*M02*"));
    ASSERT_EQ(result->count(0), 2);
    EXPECT_EQ(result->objects[0].sublayer, -1);
    EXPECT_EQ(result->objects[1].sublayer, -2);
}

TEST_F(GerberReaderTest, StandardApertures) {
    ASSERT_TRUE(read_text(k_inch + "%ADD12C,0.0100X0.0030*%%ADD13R,0.02X0.02*%"
                                   "%ADD14R,0.02X0.01X0.005*%%ADD15P,0.05X8X22.5*%"
                                   "%ADD16P,0.05X6*%%ADD17O,0.03X0.01*%%ADD18O,0.02X0.02X0.01*%"
                                   "%ADD19R,0.035*%M02*"));
    const auto& a = result->apertures;
    EXPECT_EQ(a.at(10).shape, 0);
    EXPECT_EQ(a.at(10).x, 100000);
    EXPECT_EQ(a.at(10).y, 0);
    EXPECT_EQ(a.at(11).shape, 2);
    EXPECT_EQ(a.at(11).y, 100000);
    EXPECT_EQ(a.at(12).y, 30000);
    EXPECT_EQ(a.at(13).shape, 1);
    EXPECT_EQ(a.at(14).shape, 14);
    ASSERT_EQ(a.at(14).primitives.size(), 2u);
    EXPECT_EQ(a.at(14).primitives[1].polarity, 0);
    EXPECT_EQ(a.at(15).shape, 16);
    EXPECT_EQ(a.at(15).x, 461940);
    EXPECT_EQ(a.at(16).shape, 14);
    EXPECT_EQ(a.at(16).primitives[0].outline.size(), 6u);
    EXPECT_EQ(a.at(17).shape, 3);
    EXPECT_EQ(a.at(18).shape, 0);
    EXPECT_EQ(a.at(18).y, 100000);
    // A rectangle given one size is a square of that size (gerbv takes the height as 0).
    EXPECT_EQ(a.at(19).shape, 1);
    EXPECT_EQ(a.at(19).x, 350000);
    EXPECT_EQ(a.at(19).y, 0); // no hole
}

TEST_F(GerberReaderTest, ZeroSizeAndUndefinedMacroApertures) {
    ASSERT_TRUE(read_text(k_inch + "%ADD16R,0X0.01*%%ADD17THERMAL80,0.05*%M02*"));
    EXPECT_EQ(result->apertures.at(16).shape, 11);
    EXPECT_EQ(result->apertures.at(17).shape, 10);
    EXPECT_EQ(result->apertures.at(17).x, 500000);
    bool zero_dimension = false, undefined_macro = false;
    for (const auto& box : sink.boxes) {
        const std::string t = box.text.GetString();
        zero_dimension |= t.find("Zero dimension D Codes") != std::string::npos;
        undefined_macro |= t.find("THERMAL80: undefined MACRO") != std::string::npos;
    }
    EXPECT_TRUE(zero_dimension);
    EXPECT_TRUE(undefined_macro);
}

TEST_F(GerberReaderTest, MacrosWithExpressionsAndEveryPrimitive) {
    ASSERT_TRUE(read_text(k_inch + "%AMALL*0 comment*1,1,$1,0,0*$2=$1x2*20,1,0.01,0,0,$2,0,0*"
                                   "21,1,0.02,0.01,0,0,0*22,1,0.02,0.01,0,0,0*"
                                   "4,1,3,0,0,0.01,0,0.01,0.01,0,0,0*5,1,6,0,0,0.02,0*"
                                   "6,0,0,0.1,0.01,0.01,3,0.005,0.12,0*7,0,0,0.08,0.06,0.01,0*"
                                   "121,1,0.01,0.01,0,0,0.01,0,0,1*%"
                                   "%ADD20ALL,0.05*%M02*"));
    const ReaderAperture& a = result->apertures.at(20);
    EXPECT_EQ(a.shape, 14);
    EXPECT_STREQ(a.name.GetString(), "<Embedded>ALL");
    ASSERT_GE(a.primitives.size(), 10u);
    EXPECT_EQ(a.primitives[0].kind, k_prim_circle);
    EXPECT_EQ(a.primitives[0].size, 500000);
    EXPECT_EQ(a.primitives[1].p2, lPOINT(1000000, 0)); // $2 = 0.1 inch
}

TEST_F(GerberReaderTest, MacroErrorsEndTheReadWithoutHanging) {
    g_verbosity = 0;
    // A call of an undefined macro, a macro calling itself, and a bad expression.
    EXPECT_FALSE(read_text(k_inch + "%AMX*122,NONE,0,0*%%ADD20X*%M02*"));
    EXPECT_EQ(g_last_error_code, 77);
    g_last_error_code = 0;
    EXPECT_FALSE(read_text(k_inch + "%AMS*1,1,0.01,0,0*122,S,0.01,0*%%ADD20S*%M02*"));
    // A value that cannot be evaluated spoils only its definition.
    EXPECT_TRUE(read_text(k_inch + "%AMB*1,1,$1/0,0,0*%%ADD20B,1*%%ADD21R,0.01X0.0.2*%"
                                   "%ADD22C,0.01*%M02*"));
    EXPECT_EQ(result->apertures.at(20).shape, k_shape_undefined);
    EXPECT_EQ(result->apertures.at(21).shape, k_shape_undefined);
    EXPECT_EQ(result->apertures.at(22).shape, k_shape_circle);
    EXPECT_EQ(reader->problems().size(), 2u);
}

// A definition spoilt by a value that cannot be evaluated is named in its warning (by its D code
// when it calls no macro) and shown as the file states it, after the file and line it is on (of
// a folder's twenty files, the box says which); the import report adds the reason. The first
// row is a line of a real board (gerbv's ekf2 example).
TEST_F(GerberReaderTest, ASpoiltDefinitionIsNamedAndShown) {
    struct CASE {
        const char* file;
        const char* name;
        const char* shown;
        const char* reason;
    };
    const CASE cases[] = {
        {"%ADD125R,0.03260.326*%", "D125: error in shape", "D125R,0.03260.326",
         "0.03260.326: expected a numeric value (0.03260.326)"},
        {"%ADD21R,0.01X0.0.2*%", "D21: error in shape", "D21R,0.01X0.0.2",
         "expected a numeric value"},
        {"%AMB*1,1,$1/0,0,0*%%ADD20B,1*%", "B: error in shape", "D20B,1", "cannot divide by zero"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        sink.boxes.clear();
        ASSERT_TRUE(read_text(k_inch + c.file + "%ADD10C,0.01*%D10*X0Y0D03*M02*"));
        ASSERT_EQ(sink.boxes.size(), 1u);
        const std::string box = sink.boxes.front().text.str();
        EXPECT_NE(box.find(std::string(c.name) + "\n" + c.shown), std::string::npos) << box;
        EXPECT_NE(box.find("File '"), std::string::npos) << box;
        // The definition is on the file's second line (after k_inch's).
        EXPECT_NE(box.find("test.gbr', line 2:\n" + std::string(c.name)), std::string::npos) << box;
        ASSERT_EQ(reader->problems().size(), 1u);
        const std::string problem = reader->problems().front().str();
        EXPECT_EQ(problem.rfind("File '", 0), 0u) << problem;
        EXPECT_NE(problem.find(", line "), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.shown), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_EQ(result->count(0), 1) << "the rest of the file is read";
    }
}

TEST_F(GerberReaderTest, AModeCodeBeforeTheInterpolationInOneBlock) {
    ASSERT_TRUE(read_text(k_inch + "D10*X1000Y0D02*G75G03X1000Y0I-1000J0D01*G01*M02*"));
    ASSERT_EQ(result->count(2), 1);
    EXPECT_TRUE(result->objects[0].arc.is_full_circle());
    EXPECT_TRUE(sink.boxes.empty());
    // Two interpolation codes are a doubled field.
    EXPECT_FALSE(read_text(k_inch + "D10*G01G03X1Y1D01*M02*"));
}

TEST_F(GerberReaderTest, UnknownMCodeIsReportedAndReadingGoesOn) {
    g_verbosity = 0;
    EXPECT_TRUE(read_text(k_inch + "D10*M05*X1Y1D03*M02*"));
    EXPECT_EQ(result->count(0), 1);
    EXPECT_EQ(g_last_error_code, 0);
    ASSERT_FALSE(reader->problems().empty());
}

} // namespace

namespace {

// A coordinate's database value from its digits in a 2.4 inch format: leading zeros omitted, or
// trailing zeros omitted (the digits padded to six on the right).
int32_t inch_24_units(const std::string& digits, bool trailing_omitted) {
    const std::string padded =
        trailing_omitted ? digits + std::string(6 - digits.size(), '0') : digits;
    return int32_t(std::stoll(padded) * 1000);
}

} // namespace

// Numbers are taken from the file's buffer several digits at a time: wherever the buffer's end
// falls inside a number, with blanks and line ends inside numbers, and with signs and decimal
// points, every coordinate comes out as its text says. The flashes come at the file's start and,
// after a lead of comments, across the end of the stream's first buffer.
TEST_F(GerberReaderTest, CoordinatesAreTheSameWhereverTheReadBufferEnds) {
    struct Case {
        const char* name;
        bool trailing_omitted;
        bool broken_numbers;   // blanks and CR LF inside the numbers
        bool signs_and_points; // X with a minus sign, Y with a plus sign and a decimal point
    };
    const Case cases[] = {
        {"leading zeros omitted", false, false, false},
        {"trailing zeros omitted", true, false, false},
        {"blanks and line ends inside numbers", false, true, false},
        {"signs and decimal points", false, false, true},
    };
    constexpr int k_flashes = 700;
    for (const Case& c : cases) {
        const std::string header = c.trailing_omitted
                                       ? "%FSTAX24Y24*%%MOIN*%%ADD10C,0.0100*%\n"
                                       : "%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%\n";
        std::string body;
        std::vector<lPOINT> expected;
        for (int i = 0; i < k_flashes; ++i) {
            const std::string x = std::to_string((i * 7919) % 999999 + 1);
            const std::string y = std::to_string((i * 104729) % 999999 + 1);
            const int32_t x_units = inch_24_units(x, c.trailing_omitted);
            expected.emplace_back(c.signs_and_points ? -x_units : x_units,
                                  inch_24_units(y, c.trailing_omitted));
            std::string xt = x, yt = y;
            if (c.broken_numbers && xt.size() > 2)
                xt.insert(2, " ");
            if (c.broken_numbers && yt.size() > 1)
                yt.insert(1, "\r\n");
            if (c.signs_and_points) {
                // 2.4 digits as inches with a point: 57 is "0.0057", 123456 is "12.3456".
                const std::string padded = std::string(6 - std::min<size_t>(6, y.size()), '0') + y;
                xt = "-" + x;
                yt = "+" + std::to_string(std::stoi(padded.substr(0, 2))) + "." + padded.substr(2);
            }
            body += "X" + xt + "Y" + yt + "D03*\n";
        }
        // Comment lines up to the buffer's end less half the flashes.
        std::string lead;
        const std::string line = "G04 " + std::string(70, 'L') + "*\n";
        while (header.size() + lead.size() + body.size() / 2 + line.size() <
               k_text_stream_buffer_bytes)
            lead += line;
        for (const std::string& before : {std::string(), lead}) {
            // Comments of every length up to 40 move the numbers across the buffer's end.
            for (int shift = 0; shift <= 40; shift += 3) {
                SCOPED_TRACE(std::string(c.name) + ", shift " + std::to_string(shift) +
                             (before.empty() ? "" : ", after the lead"));
                const std::string text = header + before + "G04 " +
                                         std::string(size_t(shift), 'Q') + "*\nD10*\n" + body +
                                         "M02*\n";
                ASSERT_TRUE(read_text(text));
                ASSERT_EQ(result->count(0), k_flashes);
                for (int i = 0; i < k_flashes; ++i)
                    ASSERT_EQ(result->objects[size_t(i)].p1, expected[size_t(i)]) << "flash " << i;
            }
        }
    }
}

namespace {

// The body with a blank before every field that follows digits: such blocks are read byte by
// byte, the others mostly straight from the stream's buffer; both must read the same.
std::string with_blanks_between_fields(const std::string& body) {
    std::string out;
    for (size_t k = 0; k < body.size(); ++k) {
        if (k > 0 && std::isdigit(static_cast<unsigned char>(body[k - 1])) &&
            std::strchr("XYIJDGMN", body[k]))
            out += ' ';
        out += body[k];
    }
    return out;
}

std::string describe(const CollectedObject& o) {
    std::string text = std::to_string(o.kind) + " D" + std::to_string(o.dcode) + " " +
                       std::to_string(o.p1.x) + "," + std::to_string(o.p1.y) + " " +
                       std::to_string(o.p2.x) + "," + std::to_string(o.p2.y) + " c" +
                       std::to_string(o.arc.centre.x) + "," + std::to_string(o.arc.centre.y) +
                       " r" + std::to_string(o.arc.radius) + " s" + std::to_string(o.arc.start.x) +
                       "," + std::to_string(o.arc.start.y) + " e" + std::to_string(o.arc.end.x) +
                       "," + std::to_string(o.arc.end.y);
    for (const lPOINT& p : o.outline)
        text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return text;
}

TEST_F(GerberReaderTest, PlainBlocksReadStraightFromTheBufferAsTheLexerReadsThem) {
    const struct {
        const char* header;
        const char* body;
        bool assume_d2;
        bool reads_objects = true; // false: the read ends on a question answered No
    } cases[] = {
        {"%FSLAX24Y24*%%MOIN*%", "D10*X0Y0D02*X1000D01*Y1000*D11*X2000Y2000D02*X3000D01*M02*",
         true},
        {"%FSLAX24Y24*%%MOIN*%", "D10*X100Y100D01*D11*X200Y200*X300Y300D01*M02*", true},
        {"%FSLAX24Y24*%%MOIN*%", "D10*X100Y100D01*D11*X200Y200*X300Y300D01*M02*", false},
        {"%FSTAX24Y24*%%MOIN*%", "D10*X1Y-2D03*X+15Y25D03*G01X-100Y+200D02*X3D01*M02*", true},
        {"%FSLAX46Y46*%%MOMM*%",
         "G01*\r\nD10*\r\nX95630999Y-136245715D02*\r\nX94977856Y-138084191D01*\r\n"
         "G02*\r\nX0Y1000000I0J1000000D01*\r\nG75*\r\nG03X-500Y-500I-500J0D01*\r\nM02*\r\n",
         true},
        {"%FSLAX24Y24*%%MOIN*%", "D10*G74*G02X0Y1000D02*X1000Y0I0J1000D01*M02*", true},
        {"%FSLAX24Y24*%%MOIN*%", "N10D10*N20X100Y200D03*X300D03*Y-400D03M01*M00*M02*", true},
        {"%FSLAX24Y24*%%MOIN*%",
         "G36*X0Y0D02*G01X1000Y0D01*X1000Y1000D01*X0Y0D01*X2000D02*X3000D01*Y500D01*G37*M02*",
         true},
        {"%FSLAX24Y24*%%MOIN*%", "G04 a comment*\nD10*X1Y1D03*G4 another*X2Y2D03*M02*", true},
        // Faults: a field twice, too many digits, an unknown letter, a coordinate without D.
        {"%FSLAX24Y24*%%MOIN*%", "D10*X100X200Y300D03*X5Y5D03*M02*", true, false},
        {"%FSLAX24Y24*%%MOIN*%", "D10*X1234567890Y1D03*X7Y7D03*M02*", true, false},
        {"%FSLAX24Y24*%%MOIN*%", "D10*K1*X7Y7D03*X8Y8*M02*", true},
    };
    const std::string apertures = "%ADD10C,0.0100*%%ADD11R,0.02X0.01*%\n";
    for (const auto& c : cases) {
        std::vector<std::string> read[2];
        std::vector<CString> problems[2];
        for (int blanks = 0; blanks < 2; ++blanks) {
            // An answer may change the options (D03 made modal): each read starts afresh.
            init_gerber_options(options, true);
            options.assume_d2_after_dcode = c.assume_d2 ? 1 : 0;
            const std::string body = blanks ? with_blanks_between_fields(c.body) : c.body;
            read_text(c.header + apertures + body);
            for (const CollectedObject& o : result->objects)
                read[blanks].push_back(describe(o));
            problems[blanks] = reader->problems();
        }
        if (c.reads_objects)
            EXPECT_FALSE(read[0].empty()) << c.body;
        EXPECT_EQ(read[0], read[1]) << c.body;
        ASSERT_EQ(problems[0].size(), problems[1].size()) << c.body;
        for (size_t k = 0; k < problems[0].size(); ++k)
            EXPECT_STREQ(problems[0][k].GetString(), problems[1][k].GetString()) << c.body;
    }
}

} // namespace
