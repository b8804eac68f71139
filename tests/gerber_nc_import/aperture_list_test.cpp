// Aperture lists of other systems: each form's lines as a table, and the real lists of the test
// data cross-checked against the aperture definitions of the board files beside them.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "foundation/units.h"
#include "gerber_nc_import/aperture_list.h"
#include "gerber_nc_import/file_type_guess.h"
#include "support/database_layer_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// Checks the conversion of aperture lists from other layout systems in two ways. The parameterized
// cases feed small texts to aperture_list_to_environment and compare the environment text, or the
// start of the error, with a table. The later tests read real lists under k_examples: some need
// only be recognised by type, while the Protel list is imported into the D-code table and compared
// with the %AD statements of the Gerber files in the same folder. That import has to come first,
// because the comparison looks its apertures up by D-code number.
const std::string k_examples = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example";

// One input text and its expected result. The flag ok decides how environment_lines is read: as
// complete records when true, as a prefix of the error message when false.
struct ListCase {
    const char* label;
    std::string text;
    bool ok;
    std::string environment_lines; // the D-code lines of the environment, or the error's start
};

// Each expected record holds the D-code number, a shape code, and two sizes in inches converted
// from mils. Circles (0) and squares (1) carry 0 as second size, so equal sides change the shape:
// 37,402 by 37,402 RECTANGULAR gives "36 1 0.037402 0", while 24,000 by 80,000 stays a rectangle
// (2), and ROUNDED with those sizes becomes an obround (3). Octagons (16) and diamonds (8) keep
// both sizes even when equal. The oversized case is 200000 mils, which is 200 inches.
const ListCase k_lists[] = {
    {"gap_round_and_square",
     "! GAPFile Version 1.0\nGAPFile   Version 1.0\n"
     "D10 ROUND       4.00 0.102  0.00 0.000   0   0.00  0.00  D10   0   0.00  0.00 D0\n"
     "D71 SQUARE     24.00 0.610  0.00 0.000   0   0.00  0.00  D71   0   0.00  0.00 D0\n",
     true, "10 0 0.004 0\n71 1 0.024 0\n"},
    {"gap_rectangle_takes_the_second_mil_size",
     "GAPFile Version 1.0\nD20 RECT 20.00 0.508 40.00 1.016 0 0.00 0.00 D20 0 0.00 0.00 D0\n", true,
     "20 2 0.02 0.04\n"},
    {"protel_comma_decimals",
     "D10   ROUNDED            13,000      13,000       0,000 LINE\n"
     "D11   RECTANGULAR        24,000      80,000       0,000 FLASH\n"
     "D12   ROUNDED            24,000      80,000       0,000 FLASH\n"
     "D36   RECTANGULAR        37,402      37,402       0,000 FLASH\n",
     true, "10 0 0.013 0\n11 2 0.024 0.08\n12 3 0.024 0.08\n36 1 0.037402 0\n"},
    {"number_size_shape_table_keeps_the_first_of_a_number",
     "Number   Size   Auxilliary  Shape   Start  Angle  Mirror  Usage   Comment\n"
     "    10      4          0    round      0       1  BOTH    DRAW    0.1mm line\n"
     "    12      8          0    round      0       1  BOTH    DRAW    0.2mm line\n"
     "    12     30          0    round      0       1  BOTH    FILL    another\n"
     "    99    394          0    square     0       1  BOTH    FLASH   10mm square\n",
     true, "10 0 0.004 0\n12 0 0.008 0\n99 1 0.394 0\n"},
    {"octagon_and_diamond", "D15 OCTAGON 60.0 60.0\nD16 DIAMOND 50.0 50.0\n", true,
     "15 16 0.06 0.06\n16 8 0.05 0.05\n"},
    {"no_dcode_is_an_error", "just text\nD10 nothing here\n", false, "no D code"},
    {"dcode_number_out_of_range", "D2 ROUND 10.0\n", false, "line 1: D code number 2"},
    {"size_beyond_100_inches", "D10 ROUND 200000.0\n", false, "line 1: D10 is larger"},
    {"shape_without_size", "D10 ROUND\n", false, "line 1: D10 has no size"},
};

class ApertureListLines : public ::testing::TestWithParam<ListCase> {};

TEST_P(ApertureListLines, BecomeEnvironmentRecords) {
    const ListCase& c = GetParam();
    APERTURE_LIST_TEXT out;
    CString error;
    ASSERT_EQ(aperture_list_to_environment(c.text, 2, 4, 3, out, error), c.ok) << error.GetString();
    if (!c.ok) {
        // Calling rfind with start position 0 can only match at the beginning, so this is a prefix
        // test and the rest of the message may vary.
        EXPECT_EQ(std::string(error.GetString()).rfind(c.environment_lines, 0), 0u)
            << error.GetString();
        return;
    }
    // The numbers 2 4 3 in the header are the arguments of the call above, so changing one means
    // changing the other.
    EXPECT_EQ(out.environment,
              "[<3\nApertures\n2 4 3\n" + c.environment_lines + "0\n0\n18688 20736 20224\n]\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, ApertureListLines, ::testing::ValuesIn(k_lists),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ApertureListLines, ThermalsAreListedAsNotConverted) {
    APERTURE_LIST_TEXT out;
    CString error;
    ASSERT_TRUE(
        aperture_list_to_environment("D10 ROUND 10\nD11 THERMAL 50 30\n", 2, 4, 3, out, error));
    EXPECT_EQ(out.dcodes, 1);
    // Each skipped entry begins with a line break, and dcodes counts only the converted D10.
    EXPECT_EQ(std::string(out.skipped.GetString()), "\nD11 THERMAL");
}

TEST(ApertureListLines, MetricEnvironmentsGetCentimetres) {
    APERTURE_LIST_TEXT out;
    CString error;
    ASSERT_TRUE(aperture_list_to_environment("D10 ROUND 100\n", 3, 3, 7, out, error));
    // 100 mils are 0.1 inch, which is 0.254 cm.
    EXPECT_NE(out.environment.find("\n10 0 0.254 0\n"), std::string::npos) << out.environment;
}

// The lists of the test data are recognised as aperture lists.
TEST(ApertureListFiles, AreRecognised) {
    for (const char* file : {"ekf/ekf.gap", "ekf/ekf_08.apt", "protel-pnp/SE_SG_IF_V2.apr"}) {
        IMPORT_FILE_INFO info;
        info.name = (k_examples + "/" + file).c_str();
        ASSERT_TRUE(guess_file_type(info)) << file;
        EXPECT_TRUE(info.type == k_guess_aperture_list || info.type == k_guess_aperture_list_gap)
            << file << ": " << guessed_type_name(info.type);
    }
}

class ApertureListImport : public LayerTestEnv {};

// Protel's list of the pick-and-place example gives the D codes that the board's own Gerber
// files define with their %AD statements (in thousandths of an inch there).
TEST_F(ApertureListImport, ProtelListGivesTheBoardsOwnDefinitions) {
    ASSERT_TRUE(import_aperture_file((k_examples + "/protel-pnp/SE_SG_IF_V2.apr").c_str(), false))
        << g_last_error_text.GetString();
    // Only circles, rectangles and obrounds with one or two sizes match; macro apertures and
    // definitions with a third parameter are passed over.
    static const std::regex k_ad(R"(%ADD([0-9]+)([CRO]),([0-9.]+)(?:X([0-9.]+))?\*%)");
    std::map<int, std::smatch> seen;
    int checked = 0;
    const double per_inch = g_db_units_per_mil * 1000.0;
    for (const auto& e : fs::directory_iterator(k_examples + "/protel-pnp")) {
        const std::string ext = e.path().extension().string();
        // The extension includes its dot, so ".GTL" passes, having four characters with G after
        // the dot, and ".apr" does not.
        if (ext.size() != 4 || ext[1] != 'G')
            continue;
        // The matches point into this string, so it must outlive the iterator loop.
        const std::string text = read_whole_file(e.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), k_ad);
             it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            const int number = std::stoi(m[1].str());
            const APERTURE* a = find_dcode_aperture(number);
            ASSERT_NE(a, nullptr) << "D" << number;
            const double x = std::stod(m[3].str());
            // A single size stands for both directions, as for a circle.
            const double y = m[4].matched ? std::stod(m[4].str()) : x;
            const char kind = m[2].str()[0];
            // Equal sides turn an obround into a circle and a rectangle into a square, the same
            // rule the list conversion follows.
            const int expected_shape = kind == 'C' ? k_shape_circle
                                       : kind == 'O'
                                           ? (x == y ? k_shape_circle : k_shape_obround)
                                           : (x == y ? k_shape_square : k_shape_rectangle);
            EXPECT_EQ(int(a->shape), expected_shape) << m.str();
            // The Gerber files round to a thousandth of an inch.
            const lPOINT size = a->get_size(false);
            // Rounding to 0.001 inch shifts a size by up to 0.0005, and the tolerance leaves a
            // little more: 0.037402 against 0.037 differs by 0.000402.
            EXPECT_NEAR(size.x / per_inch, x, 0.0006) << m.str();
            EXPECT_NEAR(size.y / per_inch, y, 0.0006) << m.str();
            ++checked;
        }
    }
    // Without this minimum the test would pass even if no file or statement matched. A D code
    // defined in several files counts once for each definition.
    EXPECT_GT(checked, 100);
}

} // namespace
