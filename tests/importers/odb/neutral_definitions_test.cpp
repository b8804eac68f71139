// The definition files of the neutral directory: units, layers, tools and D-code definitions.
#include "importers/odb/neutral_definitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Only NEUTRAL_SYNTAX_ERROR is turned into text; an exception of another type passes through and
// fails the test. A reader that accepts bad input gives "(no error)", which matches none of the
// expected messages.
std::string error_of(const std::function<void()>& read) {
    try {
        read();
    } catch (const NEUTRAL_SYNTAX_ERROR& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(NeutralDefinitions, JobUnits) {
    EXPECT_EQ(read_neutral_job_units("Name=job\n\nUnits=mils\n"), "mils");
    // Blanks around '=' are dropped and the value comes back in lower case, so callers can compare
    // it with "mm" or "mils" directly.
    EXPECT_EQ(read_neutral_job_units("Units = MM\n"), "mm");
    // An unknown unit, an absent key and an empty text must all give this one message, compared
    // whole. A line without '=' is a different error, which names the line.
    for (const char* bad : {"Units=furlongs\n", "Name=x\n", ""})
        EXPECT_EQ(error_of([bad] { read_neutral_job_units(bad); }), "Missing \"Units\"") << bad;
    EXPECT_NE(error_of([] { read_neutral_job_units("Units\n"); }).find("Job.txt line 1"),
              std::string::npos);
}

TEST(NeutralDefinitions, LayersSetupRecords) {
    // The quotes keep the comma inside the layer name, so the second record still has six items.
    // The blank line between the records gives no layer.
    const auto layers = read_neutral_layers_setup(
        "L1,P,SIG,On,ff0000,top\n\nL12,N,PWR,Off,00ff00,\"gnd, plane\"\n");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].id, 1);
    EXPECT_TRUE(layers[0].active);
    EXPECT_FALSE(layers[0].negative);
    EXPECT_EQ(layers[0].colour, 0xff0000u);
    EXPECT_EQ(layers[1].id, 12);
    EXPECT_TRUE(layers[1].negative);
    EXPECT_EQ(layers[1].name, "gnd, plane");
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {Case{"L1,P,SIG,On,0\n", "Expected at least 6 items"},
                          Case{"\n../1,P,SIG,On,0,x\n", "line 2"},
                          Case{"LX,P,SIG,On,0,x\n", "letter and a number"}}) {
        const std::string e = error_of([&c] { read_neutral_layers_setup(c.text); });
        EXPECT_NE(e.find(c.expected), std::string::npos) << e;
        EXPECT_NE(e.find("LayersSetup.txt"), std::string::npos) << e;
    }
}

TEST(NeutralDefinitions, ToolsAndDCodes) {
    // A letter before the diameter is dropped: "X0.125" reads as 0.125.
    const auto tools = read_neutral_tools("T1,0.0135,Plated\nT7,X0.125,Non-plated\n");
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[1].number, 7);
    EXPECT_DOUBLE_EQ(tools[1].diameter, 0.125);
    EXPECT_EQ(tools[1].hole_type, "Non-plated");
    EXPECT_NE(error_of([] { read_neutral_tools("T1,0.2\n"); }).find("Tools.txt"),
              std::string::npos);

    const auto dcodes = read_neutral_dcodes("D10,C,0,0.01,0.01\nD11,R,90,0.02,0.01,0\n"
                                            "D10,S,0,0.05,0.05\n");
    // Three lines give two entries because D10 occurs twice. The value is the text after the first
    // comma, left unsplit for parse_neutral_dcode.
    ASSERT_EQ(dcodes.size(), 2u);
    EXPECT_EQ(dcodes.at(10), "S,0,0.05,0.05"); // the later line wins
    EXPECT_NE(error_of([] { read_neutral_dcodes("D12 C 0 1 1\n"); }).find("DCodes.txt line 1"),
              std::string::npos);

    struct Case {
        const char* definition;
        char shape;
        bool flag;
    };
    // Where the flag sits depends on the shape. R has it set by a fifth item even when that item
    // is 0; H with six items leaves it false and a seventh item of 1 sets it; M takes it from the
    // fourth. "?" passes with a single item, while "C" alone is refused below.
    for (const Case& c : {Case{"C,0,0.01,0.01", 'C', false}, Case{"R,90,0.02,0.01,0", 'R', true},
                          Case{"H,45,0.06,0.04,4,0.01", 'H', false},
                          Case{"H,45,0.06,0.04,4,0.01,1", 'H', true},
                          Case{"M,0,sym_a", 'M', false}, Case{"M,90,sym_a,1", 'M', true},
                          Case{"?", '?', false}, Case{"F,0", 'F', false}}) {
        const NEUTRAL_DCODE_DEFINITION d = parse_neutral_dcode(10, c.definition);
        EXPECT_EQ(d.shape, c.shape) << c.definition;
        EXPECT_EQ(d.extra_flag, c.flag) << c.definition;
    }
    EXPECT_NE(error_of([] { parse_neutral_dcode(12, "Z,0,1"); }).find("Unknown shape type"),
              std::string::npos);
    EXPECT_NE(error_of([] { parse_neutral_dcode(12, "C"); }).find("at least 2 items"),
              std::string::npos);
}
