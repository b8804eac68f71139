// Recognising a file's kind and number format: the real files of the shared test data (Gerber
// from many CAD tools, drill and rout programs, aperture lists, and files of no importable
// kind), small header fixtures for the kinds the test data lack, and the coordinate pre-scan.

#include "gerber_nc_import/file_type_guess.h"

#include "gerber_nc_import/file_kind.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Marks a row whose file must be refused. It is compared with the function's return value and not
// with info.type, which the tests leave unchecked after a refusal.
constexpr int k_none = -1; // not recognised

// The label becomes part of the test's name. GoogleTest accepts letters, digits and underscores
// there and wants each name once, so the path itself would not do.
struct RealFileCase {
    const char* label;
    const char* file; // below the shared test data
    int type;
};

// Several rows have a name that points to the wrong kind, so the content must win: sieb0.grb is
// Gerber while the numpres .grb file is a drill program, and of two files with the same stem the
// .TXT is a drill program while the .DRL is refused as binary.
const RealFileCase k_real_files[] = {
    {"arduino_top_copper", "tracespace/boards/arduino-uno/arduino-uno.cmp", k_guess_gerber_x},
    {"arduino_drill", "tracespace/boards/arduino-uno/arduino-uno.drd", k_guess_nc_excellon},
    {"mixtape_drill_txt", "tracespace/boards/8bit-mixtape/mixtape.txt", k_guess_nc_excellon},
    {"manifest_json", "tracespace/boards/8bit-mixtape/manifest.json", k_none},
    {"ekf2_drill", "gerbv/example/ekf2/drill0.exc", k_guess_nc_excellon},
    {"ekf2_gerber_named_sieb", "gerbv/example/ekf2/sieb0.grb", k_guess_gerber_x},
    {"numpres_drill_named_grb", "gerbv/example/numpres/numpres.pcb.output_plated-drill.grb",
     k_guess_nc_excellon},
    {"orcad_tap", "gerbv/example/orcad/thruhole.tap", k_guess_nc_excellon},
    {"orcad_top", "gerbv/example/orcad/rs232_cm.top", k_guess_gerber_x},
    {"nollezappare_ncd", "gerbv/example/nollezappare/ThruHolePlated.ncd", k_guess_nc_excellon},
    {"eagle_gbx", "gerbv/example/eaglecad1/top-cop.gbx", k_guess_gerber_x},
    {"mentor_grb", "gerbv/example/Mentor-BoardStation/artwork_1.grb", k_guess_gerber_x},
    {"protel_txt_drill", "gerbv/example/protel-pnp/SE_SG_IF_V2.TXT", k_guess_nc_excellon},
    {"protel_binary_drl", "gerbv/example/protel-pnp/SE_SG_IF_V2.DRL", k_none},
    {"protel_report", "gerbv/example/protel-pnp/SE_SG_IF_V2.REP", k_none},
    {"protel_drill_report", "gerbv/example/protel-pnp/SE_SG_IF_V2.DRR", k_none},
    {"protel_pick_place", "gerbv/example/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv", k_none},
    {"pcb_xy", "gerbv/example/pick-and-place/LED.xy", k_none},
    {"pcb_layout", "gerbv/example/hellboard/hellboard.pcb", k_none},
    {"hellboard_cnc", "gerbv/example/hellboard/hellboard.plated-drill.cnc", k_guess_nc_excellon},
    {"gap_file", "gerbv/example/ekf/ekf.gap", k_guess_aperture_list_gap},
    {"protel_apr", "gerbv/example/protel-pnp/SE_SG_IF_V2.apr", k_guess_aperture_list},
    {"ekf_apt", "gerbv/example/ekf/ekf_08.apt", k_guess_aperture_list},
    {"rs274d_off", "gerbv/example/ekf/l1.off", k_guess_gerber_d},
    {"pcgerber_off", "gerbv/example/trailing/cd1r2.1_sieb0.off", k_guess_gerber_x},
    {"golden_png", "gerbv/test/golden/test-include-file-1.png", k_none},
};

class RealFileGuessTest : public ::testing::TestWithParam<RealFileCase> {};

TEST_P(RealFileGuessTest, KindFromContent) {
    const RealFileCase& c = GetParam();
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + c.file;
    // The guess also refuses a file that does not exist, so without this check the k_none rows
    // would pass with the test data absent.
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    IMPORT_FILE_INFO info;
    info.name = path.c_str();
    const bool recognised = guess_file_type(info);
    EXPECT_EQ(recognised, c.type != k_none) << c.file << " guessed as " << info.type;
    // The kind is compared only when both sides say recognised. A mismatch between them has
    // already been reported above, and the type would add nothing to it.
    if (recognised && c.type != k_none)
        EXPECT_EQ(int(info.type), c.type) << c.file << ": " << guessed_type_name(info.type);
}

INSTANTIATE_TEST_SUITE_P(Files, RealFileGuessTest, ::testing::ValuesIn(k_real_files),
                         [](const auto& info) { return std::string(info.param.label); });

// Every Gerber and drill file of the test data: extended Gerber exactly when the file states its
// format ("%FS"), a drill or rout program exactly when the quick content check takes it for one;
// only the notes beside them (read-me files, reports, a placement list) and a binary drill file
// are recognised as neither.
TEST(FileTypeGuessSweep, EveryGerberAndDrillFileOfTheTestData) {
    int gerber = 0, nc = 0;
    for (const std::string& path : gerber_and_drill_test_files()) {
        const std::string name = std::filesystem::path(path).filename().string();
        IMPORT_FILE_INFO info;
        info.name = path.c_str();
        const bool recognised = guess_file_type(info);
        // The placement list is matched by the start of its name, rfind with position 0, and the
        // two text notes by their full names.
        const bool note = name == "README.txt" || name == "Status_Report.txt" ||
                          name.rfind("Pick_Place", 0) == 0;
        // The notes and the binary drill file leave the loop here, because the equivalences below
        // hold for real Gerber and drill files.
        if (note || name == "SE_SG_IF_V2.DRL") {
            EXPECT_FALSE(recognised) << path << " guessed as " << guessed_type_name(info.type);
            continue;
        }
        ASSERT_TRUE(recognised) << path;
        // Both comparisons below work in two directions. A file with a format directive must be
        // guessed as extended Gerber, and one without it must not be: l1.off in the table above is
        // k_guess_gerber_d. The drill check is paired with looks_like_nc_program() in the same
        // way.
        const bool states_format = has_gerber_format_directive(path.c_str());
        EXPECT_EQ(info.type == k_guess_gerber_x, states_format) << path;
        EXPECT_EQ(info.type == k_guess_nc_excellon, looks_like_nc_program(path.c_str())) << path;
        // A bool adds 0 or 1, so these lines count the files of each kind.
        gerber += info.type == k_guess_gerber_x;
        nc += info.type == k_guess_nc_excellon;
    }
    // The lower bounds keep the sweep from passing on an empty or much shortened file list, where
    // the loop would have checked little or nothing.
    EXPECT_GT(gerber, 100);
    EXPECT_GT(nc, 10);
}

// The format the guess gives a real Gerber file is the one its header states.
struct FormatCase {
    const char* label;
    const char* file;
    uint32_t zero_handling; // 1 leading zeros omitted, 0 trailing
    uint32_t integer_digits;
    uint32_t decimal_digits;
    bool inches;
    bool full_circle_arcs;
};

// The rows differ in what the header can state: trailing zeros omitted with 2.4 digits, leading
// zeros omitted with 2.3 and with 1.3. Only the Protel row expects full-circle arcs, which shows
// that the flag is taken from the file and is not a constant.
const FormatCase k_formats[] = {
    {"trailing_zeros_24", "gerbv/example/trailing/cd1r2.1_sieb0.off", 0, 2, 4, true, false},
    {"protel_23_g75", "gerbv/example/protel-pnp/SE_SG_IF_V2.GD1", 1, 2, 3, true, true},
    {"ekf2_13", "gerbv/example/ekf2/sieb0.grb", 1, 1, 3, true, false},
};

class GerberFormatGuessTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GerberFormatGuessTest, HeaderFormat) {
    const FormatCase& c = GetParam();
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + c.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    IMPORT_FILE_INFO info;
    info.name = path.c_str();
    ASSERT_TRUE(guess_file_type(info));
    EXPECT_EQ(info.type, k_guess_gerber_x);
    EXPECT_EQ(info.zero_handling, c.zero_handling);
    EXPECT_EQ(info.integer_digits, c.integer_digits);
    EXPECT_EQ(info.decimal_digits, c.decimal_digits);
    EXPECT_EQ(info.inches, c.inches);
    EXPECT_EQ(info.full_circle_arcs, c.full_circle_arcs);
    // These two have no column in the table because the three files agree on them.
    EXPECT_TRUE(info.absolute);
    EXPECT_TRUE(info.keep_format);
}

INSTANTIATE_TEST_SUITE_P(Files, GerberFormatGuessTest, ::testing::ValuesIn(k_formats),
                         [](const auto& info) { return std::string(info.param.label); });

// The kinds the test data lack, from a few lines of their start.
struct HeaderCase {
    // The head is a std::string and not a character pointer because the binary fixtures hold NUL
    // bytes. They are built with an explicit length: the zip start has 8 bytes, and without the
    // length it would end at the first NUL, after 5.
    const char* label;
    std::string head;
    const char* name;
    int type;
};

// Many rows come in pairs that differ in one point. The same drill body without a header is
// Excellon as board.xln but nothing as board.txt, so there the name decides. JSON counts as a
// Gerber job by its keys and not by being JSON. DXF comments, group 999, are skipped, but the
// group after them must be 0: with 1 the text is refused. A single form feed does not make an M48
// program binary, while a line full of control characters is refused even without a NUL.
const HeaderCase k_headers[] = {
    {"sieb_meyer", "%%3000\n%%3001\nT1\nX1000Y2000\n", "board.txt", k_guess_nc_sieb_meyer},
    {"wessel", "M20 X100Y100\nT01\nX1000Y2000\n", "board.txt", k_guess_nc_wessel},
    {"excellon_body_by_name", "T01\nX001000Y002000\nM30\n", "board.xln", k_guess_nc_excellon},
    {"excellon_body_other_name", "T01\nX001000Y002000\nM30\n", "board.txt", k_none},
    {"gerber_job",
     "{\n  \"Header\": {\n    \"GenerationSoftware\": {\"Vendor\": \"x\"}\n  },\n"
     "  \"FilesAttributes\": []\n}\n",
     "board.json", k_guess_gerber_job},
    {"other_json", "{\n  \"name\": \"board\",\n  \"layers\": []\n}\n", "board.json", k_none},
    {"ipc356",
     "C  IPC-D-356 netlist\nP  JOB   board\nP  UNITS CUST 0\n317GND  U1 -1 "
     "D0320PA00X+012345Y+023456X0600Y0600R000 S0\n999\n",
     "board.ipc", k_guess_netlist},
    {"dxf", "  0\nSECTION\n  2\nHEADER\n", "board.dxf", k_guess_dxf},
    // dxflib's banner comes first in the drawings our own DXF export writes.
    {"dxf_after_comments", "999\r\ndxflib 3.26.4\r\n999\r\nsecond\r\n  0\r\nSECTION\r\n",
     "board.dxf", k_guess_dxf},
    {"dxf_comment_only", "999\nnot a drawing\n  1\nSECTION\n", "board.dxf", k_none},
    {"hpgl", "IN;SP1;PU0,0;PD100,0;\n", "plot.plt", k_guess_hpgl},
    {"ipc2581", "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"B\">\n", "b.xml", k_guess_ipc2581},
    {"zip", std::string("PK\x03\x04\x14\x00\x00\x00", 8), "data.bin", k_guess_zip},
    {"bmp", std::string("BM\x36\x00\x00\x00\x00\x00", 8), "board.bmp", k_guess_bitmap},
    {"tiff", std::string("II*\0\x08\x00\x00\x00", 8), "board.tif", k_guess_bitmap},
    {"binary_other", std::string("\x01\x02\x00\x05xyz", 7), "board.drl", k_none},
    {"binary_without_nul", "T\x01\x02\x03\x04\x05\x06X1Y2\x07\x08\x0b\x0e\n", "board.drl", k_none},
    {"text_with_form_feed", "M48\nINCH,LZ\n\f%\nT01\nX1000Y1000\nM30\n", "a.txt",
     k_guess_nc_excellon},
    {"empty", "", "board.drl", k_none},
    {"blank_lines", "\n\n  \n", "board.gbr", k_none},
    {"prose", "This folder holds the board's files.\nAsk the designer.\n", "README", k_none},
};

class HeaderGuessTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderGuessTest, KindFromStart) {
    const HeaderCase& c = GetParam();
    IMPORT_FILE_INFO info;
    // The text is judged straight from memory, with no file on disk; the name passed beside it is
    // just the hint for cases that the content leaves open.
    const bool recognised = guess_file_type_of_text(c.head, c.name, info);
    EXPECT_EQ(recognised, c.type != k_none) << "guessed as " << info.type;
    if (recognised && c.type != k_none)
        EXPECT_EQ(int(info.type), c.type) << guessed_type_name(info.type);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeaderGuessTest, ::testing::ValuesIn(k_headers),
                         [](const auto& info) { return std::string(info.param.label); });

// The pre-scan's extent, in file units: data far from the origin, trailing zeros omitted, an
// Excellon program whose header tool sizes and aperture definitions must not count.
struct ExtentCase {
    // The limits are given in the file's own unit, inches or millimetres, after the digit format
    // has been applied. The type and the unit are checked as well, since a wrong format would
    // shift the limits.
    const char* label;
    std::string head;
    const char* name;
    uint32_t type;
    bool inches;
    double x_min, x_max, y_min, y_max;
};

// In the first row 2.4 puts four digits after the point, so X295000 is 29.5 and X305000 is 30.5.
// The lowest y comes from the flash at Y-10000, which is -1.0, and the highest from Y205000, which
// is 20.5. The second row has a single point, so its minimum and maximum are equal; an aperture
// size of 99.0 taken for a coordinate would spoil that.
const ExtentCase k_extents[] = {
    {"gerber_far_away_inches",
     "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\n"
     "X295000Y195000D02*\nX305000Y205000D01*\nX300000Y-10000D03*\nM02*\n",
     "far.gbr", k_guess_gerber_x, true, 29.5, 30.5, -1.0, 20.5},
    // "X3Y2" with trailing zeros omitted in 2.4 is (30, 20).
    {"gerber_trailing_zeros_mm", "%FSTAX24Y24*%\n%MOMM*%\n%ADD10R,0.5X99.0*%\nD10*\nX3Y2D03*\n",
     "t.gbr", k_guess_gerber_x, false, 30.0, 30.0, 20.0, 20.0},
    {"excellon_metric_decimal",
     "M48\nMETRIC,TZ,000.000\nT01C0.800\n%\nT01\nX10.5Y-2.25\nX120.0Y80.0\nM30\n", "d.drl",
     k_guess_nc_excellon, false, 10.5, 120.0, -2.25, 80.0},
};

class ExtentGuessTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(ExtentGuessTest, PreScan) {
    const ExtentCase& c = GetParam();
    IMPORT_FILE_INFO info;
    ASSERT_TRUE(guess_file_type_of_text(c.head, c.name, info));
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.inches, c.inches);
    // The two Gerber fixtures end their blocks with a star and the Excellon one ends them with the
    // line, so the flag must follow the type.
    EXPECT_EQ(info.blocks_end_with_star, c.type == k_guess_gerber_x);
    // The limits mean something only with this flag set, so the test stops here if it is not.
    ASSERT_TRUE(info.extent_valid);
    EXPECT_DOUBLE_EQ(info.x_min, c.x_min);
    EXPECT_DOUBLE_EQ(info.x_max, c.x_max);
    EXPECT_DOUBLE_EQ(info.y_min, c.y_min);
    EXPECT_DOUBLE_EQ(info.y_max, c.y_max);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExtentGuessTest, ::testing::ValuesIn(k_extents),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FileTypeGuessExtent, IncrementalCoordinatesGiveNoExtent) {
    const std::string head = "%FSLIX24Y24*%\n%MOIN*%\nX10000Y10000D02*\nX10000D01*\n";
    IMPORT_FILE_INFO info;
    ASSERT_TRUE(guess_file_type_of_text(head, "i.gbr", info));
    EXPECT_FALSE(info.absolute);
    EXPECT_FALSE(info.extent_valid);
}

// The folder exists but is no regular file, and the other path does not exist at all. Both must
// end in a plain false, so a caller can pass whatever path it was given.
TEST(FileTypeGuess, FolderAndMissingFileAreNotRecognised) {
    for (const std::string path :
         {std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example", std::string("/no/such/file.gbr")}) {
        // A new info object for each path keeps the result of the first guess out of the second.
        IMPORT_FILE_INFO info;
        info.name = path.c_str();
        EXPECT_FALSE(guess_file_type(info)) << path;
    }
}

} // namespace
