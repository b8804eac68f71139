// Custom shape file names come from the job or a Gerber file: a name that could leave the
// folder or name no file is refused and nothing is written anywhere.
#include "export/custom_shape_file.h"

#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// One name check: `name` only labels the test and must be unique and alphanumeric, because
// googletest builds the test name from it, `text` is the file name judged, and `ok` is the
// expected verdict.
struct NameCase {
    const char* name;
    const char* text;
    bool ok;
};

class ShapeFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShapeFileNames, AreTakenOnlyAsPlainNames) {
    CString why;
    EXPECT_EQ(custom_shape_file_name_ok(GetParam().text, &why), GetParam().ok) << why.GetString();
    // A reason must be given exactly when the name is refused: an accepted name has to leave `why`
    // empty, and a refusal has to fill it.
    EXPECT_EQ(why.IsEmpty(), GetParam().ok);
}

// Separators, a drive colon, wildcards and control characters are each refused on their own. Dots
// are refused only where they act as a path: "a..b" passes while ".." and "." do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeFileNames,
    ::testing::Values(NameCase{"Plain", "pad1.gbr", true}, NameCase{"DotsInside", "a..b", true},
                      NameCase{"Parent", "../x", false}, NameCase{"Absolute", "/tmp/x", false},
                      NameCase{"Backslash", "..\\x", false}, NameCase{"DotDot", "..", false},
                      NameCase{"Dot", ".", false}, NameCase{"Drive", "C:x", false},
                      NameCase{"Empty", "", false}, NameCase{"Screen", "<Screen>", false},
                      NameCase{"Wildcard", "a*", false}, NameCase{"Control", "a\tb", false}),
    [](const auto& info) { return std::string(info.param.name); });

class ShapeFileWriting : public DatabaseTestEnv {};

TEST_F(ShapeFileWriting, BadNamesWriteNothing) {
    TestFolder folder;
    // The target is nested one level down so that a name climbing out of it still lands inside the
    // test folder, where the entry count below can see it. For example, "../x" would become x
    // beside "inner".
    std::filesystem::create_directories(folder.path() / "inner");
    for (const char* name : {"../x", "/tmp/x_quillon_shape_file_test", "..", "inner/../../y"}) {
        PrimListBuffer records;
        records.append_circle(1, 1000, 0, 0);
        MACRO_BUILDER builder(name);
        builder.add_list(records.header());
        APERTURE m;
        // Building and defining the aperture must succeed even with a bad name, so that the
        // refusal expected below can only come from the writing step.
        ASSERT_TRUE(builder.assign_to(m)) << name;
        ASSERT_TRUE(define_dcode(m, 10));
        EXPECT_FALSE(write_custom_shape_file(*find_dcode(10), false,
                                             (folder.path() / "inner").string().c_str()))
            << name;
        // Each round defines D-code 10 again, so the table is emptied before the next name.
        clear_dcode_table();
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "inner"));
    // The single entry allowed is "inner" itself; a second one would be a file that escaped from
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
    // The absolute name points outside the test folder, so neither count above would notice it and
    // it needs its own check.
    EXPECT_FALSE(std::filesystem::exists("/tmp/x_quillon_shape_file_test"));
}

TEST_F(ShapeFileWriting, MacroTextNamesTheDcode) {
    PrimListBuffer records;
    records.append_circle(1, 1000, 0, 0);
    MACRO_BUILDER builder("pad.gbr");
    builder.add_list(records.header());
    APERTURE m;
    ASSERT_TRUE(builder.assign_to(m));
    ASSERT_TRUE(define_dcode(m, 10));
    CString name;
    const CString text = custom_aperture_macro_text(*find_dcode(10), &name);
    EXPECT_EQ(std::string(name.GetString()), "pad.gbr");
    // The D-code is padded to three digits, so code 10 gives "ID010" and the compared prefix is 8
    // characters long.
    EXPECT_EQ(std::string(text.GetString()).substr(0, 8), "%AMID010");
    TestFolder folder;
    ASSERT_TRUE(write_custom_shape_file(*find_dcode(10), false, folder.path().string().c_str()));
    EXPECT_EQ(folder.read("pad.gbr"), std::string(text.GetString()));
}

struct MdaCase {
    const char* name;
    void (*fill)(PrimListBuffer&);
    const char* records; // between "G04%A010:" and ".%*G04%EOP.%*"
};

// The database fixture is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MdaForm : public DatabaseTestEnv, public ::testing::WithParamInterface<MdaCase> {};

TEST_P(MdaForm, WritesTheRecordsOfEachPrimitive) {
    PrimListBuffer records;
    GetParam().fill(records);
    MACRO_BUILDER builder("pad.mda", 1);
    builder.add_list(records.header());
    APERTURE m;
    ASSERT_TRUE(builder.assign_to(m));
    ASSERT_TRUE(define_dcode(m, 10));
    // The APR record holds the database units in 1000 mils, computed here so that the expected
    // text follows the unit scale in use.
    const std::string apr =
        "G04%APR," + std::to_string(std::llround(g_db_units_per_mil * 1000)) + ".%*";
    const std::string expected = apr + "G04%A010:" + GetParam().records + ".%*G04%EOP.%*";
    EXPECT_EQ(std::string(custom_aperture_mda_text(*find_dcode(10)).GetString()), expected);
    // Written as the shape file of a type 1 definition.
    TestFolder folder;
    ASSERT_TRUE(write_custom_shape_file(*find_dcode(10), false, folder.path().string().c_str()));
    EXPECT_EQ(folder.read("pad.mda"), expected);
    clear_dcode_table();
}

// Each case fixes one rule of the text: a size of 0 is written as 1, a centre at the origin is
// left out for circles and rectangles, and a first argument of 0 puts a minus before the record
// name. The ring of 1000 and 600 becomes an arc of width (1000 - 600) / 2 = 200 whose centre line
// has radius (1000 + 600) / 4 = 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, MdaForm,
    ::testing::Values(
        MdaCase{"CircleOfNoSizeAtTheOrigin", [](PrimListBuffer& b) { b.append_circle(1, 0, 0, 0); },
                "%*G04%CIR,1"},
        MdaCase{"CircleOffCentre", [](PrimListBuffer& b) { b.append_circle(1, 500, 10, -20); },
                "%*G04%CIR,500,X10,Y-20"},
        MdaCase{"ClearRectangle", [](PrimListBuffer& b) { b.append_rect(0, 300, 200, 0, 0); },
                "%*G04%-REC,300,200"},
        MdaCase{"SquareAndRoundLines",
                [](PrimListBuffer& b) {
                    // The line style picks the record: square ends give LNE and round ends give
                    // REL, both from one primitive list and in the order added.
                    b.append_line(1, k_prim_line_square, 40, 0, 0, 100, 0);
                    b.append_line(1, k_prim_line_round, 0, 0, 0, 0, 100);
                },
                "%*G04%LNE,40,X0,Y0,X100,Y0;%*G04%REL,1,X0,Y0,X0,Y100"},
        MdaCase{"Ring", [](PrimListBuffer& b) { b.append_ring(1, 1000, 600, 0, 0); },
                "%*G04%ARC,200,X0,Y0,X400,Y0"},
        MdaCase{"Outline",
                [](PrimListBuffer& b) {
                    // The first point goes into the POL record and each later one into its own
                    // STR, so the repeated start point is written out and closes the outline.
                    b.append_outline(1, {{0, 0}, {100, 0}, {0, 100}, {0, 0}});
                },
                "%*G04%POL,X0,Y0,%*G04%STR,X100,Y0,%*G04%STR,X0,Y100,%*G04%STR,X0,Y0"},
        // A disc of radius 100 from (100, 0): four clockwise quarter turns, each its sweep
        // and the centre.
        MdaCase{"CurvedOutline",
                [](PrimListBuffer& b) { b.append_polyset(1, lPOLYGROUP(lPOLY(0, 0, 200))); },
                "%*G04%POL,X100,Y0,CUR,-324000000,X0,Y0,CUR,-324000000,X0,Y0,CUR,-324000000,X0,"
                "Y0,CUR,-324000000,X0,Y0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
