// Hostile Gerber input: each generator below makes a small file that once hung the reader or
// ran it out of memory. The reader must end it with the numbered error of the limit it reached,
// naming the file and line, and count exactly what it read within the limits.

#include "gerber_test_support.h"

#include "gerber_nc_import/reader_limits.h"

#include <string>

namespace {

const std::string k_head = "%FSLAX24Y24*%%MOIN*%%ADD11C,0.01*%\n";

// Macros L<levels> (the leaf, given by its statements) up to L0, each L<k> calling L<k+1>
// `calls` times; D10 is defined with L0.
std::string call_tree(int levels, int calls, const std::string& leaf) {
    std::string s = "%AML" + std::to_string(levels) + "*" + leaf + "%\n";
    for (int k = levels - 1; k >= 0; --k) {
        s += "%AML" + std::to_string(k) + "*";
        for (int i = 0; i < calls; ++i)
            s += "122,L" + std::to_string(k + 1) + ",0,0*";
        s += "%\n";
    }
    return s + "%ADD10L0*%\n";
}

// An outline primitive of n vertices on a circle (n + 1 points, the last closing it).
std::string outline_leaf(int n) {
    std::string s = "4,1," + std::to_string(n);
    for (int k = 0; k <= n; ++k) {
        const int i = k % n;
        s += "," + std::to_string(i % 100) + "e-4," + std::to_string(i / 100) + "e-4";
    }
    return s + ",0*";
}

// Block apertures D101 .. D<100 + levels>, one a line: D101 flashes D11 `flashes` times, each
// one after it flashes the one before as often; the last is flashed once.
std::string block_tree(int levels, int flashes) {
    std::string s = k_head;
    for (int k = 1; k <= levels; ++k) {
        s += "%ABD" + std::to_string(100 + k) + "*%D" + std::to_string(k == 1 ? 11 : 99 + k) + "*";
        for (int i = 0; i < flashes; ++i)
            s += "X" + std::to_string(i) + "Y0D03*";
        s += "%AB*%\n";
    }
    return s + "D" + std::to_string(100 + levels) + "*X0Y0D03*\nM02*\n";
}

struct HostileCase {
    const char* name;
    std::string text;
    int error;              // the numbered error that ends the read
    const char* error_text; // a part of the problem recorded
    int line;               // the line named
};

std::string step_repeat(const std::string& sr, int flashes) {
    std::string s = k_head + sr + "\nD11*\n";
    for (int k = 0; k < flashes; ++k)
        s += "X" + std::to_string(k) + "Y0D03*\n";
    return s + "M02*\n";
}

std::string repeated_definitions(const std::string& macros, int definitions) {
    std::string s = k_head + macros;
    for (int k = 0; k < definitions; ++k)
        s += "%ADD12P100*%\n";
    return s + "M02*\n";
}

const HostileCase k_hostile[] = {
    // Eight levels of ten calls over a leaf that adds nothing: 10^8 statements.
    {"EmptyLeafCallTree", k_head + call_tree(8, 10, "$1=1*") + "M02*\n", 23,
     "more than 4000000 macro statements and values read for this aperture", 11},
    // An outline of 5000 equal points adds nothing, but its values are read at every call.
    {"ValuesThatAddNothing",
     k_head +
         call_tree(3, 10,
                   [] {
                       std::string s = "4,1,5000";
                       for (int k = 0; k <= 5000; ++k)
                           s += ",0,0";
                       return s + ",0*";
                   }()) +
         "M02*\n",
     23, "more than 4000000 macro statements and values read for this aperture", 6},
    // Five levels of ten calls of a 1000-vertex outline: 10^8 vertices.
    {"OutlineCallTree", k_head + call_tree(5, 10, outline_leaf(1000)) + "M02*\n", 23,
     "more than 1000000 vertices in one aperture", 8},
    // Regular 10,000-gons, a hundred a definition: the file's budget ends the tenth.
    {"DefinitionsOfManyPolygons",
     repeated_definitions(
         "%AMP100*" +
             [] {
                 std::string s;
                 for (int k = 0; k < 100; ++k)
                     s += "5,1,10000,0,0,0.1,0*";
                 return s;
             }() +
             "%\n",
         12),
     23, "primitives and vertices of apertures in this file", 12},
    // 10^10 copies of one flash.
    {"StepRepeatCopies", step_repeat("%SRX100000Y100000I0.00001J0.00001*%", 1), 74,
     "10000000000 copies", 2},
    // 10^8 copies are allowed, but not of two flashes.
    {"StepRepeatCopiesTimesElements", step_repeat("%SRX10000Y10000I0.001J0.001*%", 2), 74,
     "100000000 copies", 5},
    // Five hundred flashes of an aperture of a million vertices.
    {"FlashesOfAHeavyAperture",
     k_head + "%AMP100*" +
         [] {
             std::string s;
             for (int k = 0; k < 100; ++k)
                 s += "5,1,10000,0,0,0.1,0*";
             return s;
         }() +
         "%\n%ADD12P100*%\nD12*\n" +
         [] {
             std::string s;
             for (int k = 0; k < 600; ++k)
                 s += "X" + std::to_string(k) + "Y0D03*\n";
             return s;
         }() +
         "M02*\n",
     142, "D12: the elements of this file would draw more than 500000000", 504},
    // Twelve levels of ten block flashes: 10^12 elements from one flash, refused before any
    // is drawn.
    {"FlashOfNestedBlocks", block_tree(12, 10), 142,
     "D112: the elements of this file would draw more than 500000000", 14},
    // Blocks flashed in blocks seventeen deep; blocks opened in blocks seventeen deep.
    {"BlocksFlashedTooDeep", block_tree(17, 1), 84, "Maximum nesting exceeded at line 18", 18},
    {"BlocksOpenedTooDeep",
     k_head +
         [] {
             std::string s;
             for (int k = 0; k < 17; ++k)
                 s += "%ABD" + std::to_string(100 + k) + "*%\n";
             return s;
         }() +
         "M02*\n",
     84, "Maximum nesting exceeded at line 18", 18},
    // Nested levels multiply.
    {"NestedStepRepeatLevels", step_repeat("%SRX1000Y1000I0.1J0.1*%%SNX1000Y1000I0.01J0.01*%", 1),
     74, "more than 100000000 elements", 2},
};

class ReaderLimitTest : public GerberReaderTest,
                        public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ReaderLimitTest, EndsWithTheLimitsErrorNamingFileAndLine) {
    g_verbosity = 0;
    const HostileCase& c = GetParam();
    EXPECT_FALSE(read_text(c.text, "hostile.gbr"));
    EXPECT_EQ(g_last_error_code, c.error);
    ASSERT_FALSE(reader->problems().empty());
    const std::string problem = reader->problems().back().GetString();
    EXPECT_NE(problem.find("hostile.gbr"), std::string::npos) << problem;
    EXPECT_NE(problem.find("line " + std::to_string(c.line)), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.error_text), std::string::npos) << problem;
    EXPECT_NE(reader->failure_location().Find("hostile.gbr"), -1);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReaderLimitTest, ::testing::ValuesIn(k_hostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GerberReaderTest, CallTreesWithinTheLimitsCountEveryPrimitive) {
    // 4^3 calls of a circle: 64 circles, each at its offset.
    ASSERT_TRUE(read_text(k_head + call_tree(3, 4, "1,1,0.01,0,0*") + "M02*"));
    EXPECT_EQ(result->apertures.at(10).shape, k_shape_custom);
    EXPECT_EQ(result->apertures.at(10).primitives.size(), 64u);
    // 3^8 visits of an empty leaf are read, and make a zero-width aperture.
    ASSERT_TRUE(read_text(k_head + call_tree(8, 3, "$1=1*") + "M02*"));
    EXPECT_EQ(result->apertures.at(10).shape, k_shape_fill);
    // A macro defined again is found in its newest form.
    ASSERT_TRUE(read_text(k_head + "%AMA*1,1,0.01,0,0*%%AMA*1,1,0.02,0,0*1,1,0.02,1,0*%"
                                   "%ADD10A*%M02*"));
    EXPECT_EQ(result->apertures.at(10).primitives.size(), 2u);
}

TEST_F(GerberReaderTest, AnApertureAtTheVertexLimitIsRead) {
    // A hundred 10,000-gons are exactly the limit of one aperture.
    std::string macro = "%AMP100*";
    for (int k = 0; k < 100; ++k)
        macro += "5,1,10000,0,0,0.1,0*";
    ASSERT_TRUE(read_text(k_head + macro + "%\n%ADD12P100*%M02*"));
    size_t vertices = 0;
    for (const ReaderPrimitive& p : result->apertures.at(12).primitives)
        vertices += p.outline.size();
    EXPECT_EQ(vertices, k_max_aperture_vertices);
}

TEST_F(GerberReaderTest, StepRepeatAtTheLimitIsRead) {
    ASSERT_TRUE(read_text(step_repeat("%SRX10000Y10000I0.001J0.001*%", 1)));
    EXPECT_EQ(result->count(0), 1);
    ASSERT_EQ(result->step_repeats.size(), 1u);
    EXPECT_EQ(int64_t(result->step_repeats[0].nx) * result->step_repeats[0].ny,
              k_max_step_repeat_placements);
    // Closing the block ends the count: flashes after it place one element each.
    ASSERT_TRUE(read_text(k_head + "%SRX10000Y10000I0.001J0.001*%D11*X0Y0D03*%SR*%"
                                   "X1Y1D03*X2Y2D03*M02*"));
    EXPECT_EQ(result->count(0), 3);
}

} // namespace
