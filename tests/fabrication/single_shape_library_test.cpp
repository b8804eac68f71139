// The conversion library and the draw-to-flash parameters file on their own: a file written from
// the library and parameters reads back to the same values and is written again byte for byte;
// old versions, out-of-range values and bad files (a table) behave as the format says, and a bad
// file leaves the library and parameters as they were; library texts that would reach outside
// the shape-file folder are refused.
#include "fabrication/single_shape.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads in binary so that \r\n reaches the comparison unchanged. A file that cannot be opened
// gives an empty string.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The settings and the shape library are globals shared by the tests of the process. The fixture
// copies them, starts with an empty library and puts the copies back afterwards. The process id in
// the folder name keeps runs at the same time apart.
struct LibraryFixture : ::testing::Test {
    void SetUp() override {
        saved_settings = g_app_settings;
        saved_library = g_shape_library;
        g_shape_library.clear();
        folder = std::filesystem::temp_directory_path() /
                 ("quillon-test-dtof-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        g_app_settings = saved_settings;
        g_shape_library = saved_library;
        std::filesystem::remove_all(folder);
    }
    std::string path(const char* name) const { return (folder / name).string(); }
    APP_SETTINGS saved_settings;
    std::vector<BLOB_MAP> saved_library;
    std::filesystem::path folder;
};

TEST_F(LibraryFixture, ParametersFileRoundTripsByteIdentical) {
    // The three entries differ in what the file keeps. The second is inactive but is still
    // written, and comes back active because the flag is not stored. The third has no old shape
    // and is left out, so the count line says 2.
    g_shape_library = {{0, "00400030.R", "D201", 1}, {3, "D10", "pad.gbr", 0}, {0, "", "D12", 1}};
    DTOF_PARAMS p = dtof_params();
    // Options are written in decimal, so 0x66 appears as 102 at the start of the line "102 1 12
    // 7"; action, transfer layer and layer text follow it.
    p.options = 0x66;
    p.action = k_old_transfer;
    p.transfer_layer = 12;
    p.layer_text = "7";
    p.tolerance = 250;
    set_dtof_params(p);
    g_selection_state.set_layer_scope(true);
    const std::string first = path("one.snv");
    ASSERT_TRUE(save_drawn_pads_parameters(first.c_str()));
    const std::string text = file_text(first);
    EXPECT_EQ(text, "[BRANTLEY Drawn Pads Environment V3\r\n2\r\n00400030.R,D201 \r\n"
                    "D10,pad.gbr \r\n102 1 12 7\r\n250 All\r\n]\r\n");
    // Everything is put back from the file.
    g_shape_library.clear();
    // Clearing the library and setting default parameters first means that the values checked
    // below can only come from the file.
    set_dtof_params(DTOF_PARAMS{});
    ASSERT_TRUE(restore_drawn_pads_parameters(first.c_str()));
    ASSERT_EQ(g_shape_library.size(), 2u);
    EXPECT_STREQ(g_shape_library[1].old_shape.GetString(), "D10");
    EXPECT_STREQ(g_shape_library[1].new_shape.GetString(), "pad.gbr");
    EXPECT_EQ(g_shape_library[1].active, 1) << "entries read are active";
    const DTOF_PARAMS back = dtof_params();
    EXPECT_EQ(back.options, 0x66);
    EXPECT_EQ(back.action, k_old_transfer);
    EXPECT_EQ(back.transfer_layer, 12);
    EXPECT_STREQ(back.layer_text.GetString(), "7");
    EXPECT_EQ(back.tolerance, 250);
    const std::string second = path("two.snv");
    ASSERT_TRUE(save_drawn_pads_parameters(second.c_str()));
    // The text stays the same although the second entry turned from inactive to active in between,
    // since that flag has no place in the file.
    EXPECT_EQ(file_text(second), text);
}

TEST_F(LibraryFixture, OldVersionsAndOutOfRangeValues) {
    struct CASE {
        const char* name;
        const char* text;
        uint8_t options, action;
        int32_t transfer;
        bool first_layer;
    };
    // In the second case 300 does not fit the 8-bit options and becomes 0, not the 44 that cutting
    // off the high bits would give. Action 9 becomes 0 and transfer layer 256 becomes 1: such
    // values are replaced, and the file is still accepted. The cases also mix \n and \r\n line
    // ends.
    const CASE cases[] = {
        {"version 1: no first layer, tolerance a real",
         "[BRANTLEY Drawn Pads Environment V1\n1\nD10,D20\n64 2 3 All\n0\n]\n", 64, 2, 3, false},
        {"out-of-range action and transfer layer",
         "[BRANTLEY Drawn Pads Environment V3\n0\n300 9 256 All\n0 All\n]\n", 0, 0, 1, true},
        {"blanks inside names become underscores",
         "[BRANTLEY Drawn Pads Environment V3\r\n1\r\n  my shape ,D 20  \r\n1 3 2 All\r\n5 "
         "All\r\n]\r\n",
         1, 3, 2, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new result for each case, so no value can carry over from the one before.
        DRAWN_PADS_FILE file;
        ASSERT_TRUE(parse_drawn_pads_parameters(c.text, file));
        EXPECT_EQ(file.params.options, c.options);
        EXPECT_EQ(file.params.action, c.action);
        EXPECT_EQ(file.params.transfer_layer, c.transfer);
        EXPECT_EQ(file.has_first_layer, c.first_layer);
    }
    DRAWN_PADS_FILE file;
    ASSERT_TRUE(parse_drawn_pads_parameters(cases[2].text, file));
    // Blanks around a name are trimmed before the inner ones are replaced: "  my shape " gives
    // my_shape, without underscores at its ends.
    EXPECT_STREQ(file.library[0].old_shape.GetString(), "my_shape");
    EXPECT_STREQ(file.library[0].new_shape.GetString(), "D_20");
}

// A bad file reports error 33 and keeps what the program had (the library was replaced entry by
// entry before); names that leave the shape-file folder count as bad.
TEST_F(LibraryFixture, BadFilesKeepTheLibrary) {
    // The texts fail at successive points of the format: nothing at all, the header's name, its
    // version, the entry count, too few entries, an entry without a comma, names with a path in
    // them, a word in place of the action, a negative tolerance, and a missing closing bracket.
    const char* const bad[] = {
        "",
        "[OTHER Drawn Pads Environment V3\n0\n64 0 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment Vx\n0\n64 0 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\nmany\n",
        "[BRANTLEY Drawn Pads Environment V3\n2\nD10,D20\n",
        "[BRANTLEY Drawn Pads Environment V3\n1\nno comma here\n64 0 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\n1\n../../etc/passwd,D20\n64 0 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\n1\n/tmp/shape,D20\n64 0 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\n1\nD10,sub/shape\n64 0 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\n0\n64 zero 1 All\n0 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\n0\n64 0 1 All\n-5 All\n]\n",
        "[BRANTLEY Drawn Pads Environment V3\n0\n64 0 1 All\n",
    };
    // One known entry and one known option value serve as markers. A restore that stored part of a
    // bad file before giving up would change the size, the D11 text or the options.
    g_shape_library = {{0, "D10", "D11", 1}};
    DTOF_PARAMS p = dtof_params();
    p.options = 0x24;
    set_dtof_params(p);
    int n = 0;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const std::string file = path(("bad" + std::to_string(n++) + ".snv").c_str());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(file, std::ios::binary) << text;
        // Reset on each pass, so that the 33 expected below cannot be left over from the text
        // before.
        g_last_error_code = 0;
        EXPECT_FALSE(restore_drawn_pads_parameters(file.c_str()));
        EXPECT_EQ(g_last_error_code, 33);
        ASSERT_EQ(g_shape_library.size(), 1u);
        EXPECT_STREQ(g_shape_library[0].new_shape.GetString(), "D11");
        EXPECT_EQ(dtof_params().options, 0x24);
    }
}

TEST_F(LibraryFixture, LibraryTextsAndEntries) {
    // A text of D and digits is judged as a D code, in either case: D10 and d99999 pass, D3 and
    // D100000 do not, as aperture codes in Gerber start at 10. Other texts are plain file names,
    // so a slash, a backslash, a drive colon or ".." is refused. The empty text and "?" pass.
    struct { const char* text; bool ok; } texts[] = {
        {"?", true},           {"", true},          {"D10", true},        {"d99999", true},
        {"D3", false},         {"D100000", false},  {"shape.R", true},    {"..", false},
        {"a/b", false},        {"a\\b", false},     {"/abs/name", false}, {"c:name", false},
    };
    for (const auto& t : texts)
        EXPECT_EQ(library_text_ok(t.text), t.ok) << t.text;
    EXPECT_EQ(parse_layer_text("all"), 0);
    EXPECT_EQ(parse_layer_text("ALL"), 0);
    // Leading digits count and the rest is ignored. A text without digits gives 0, the same result
    // as "all".
    EXPECT_EQ(parse_layer_text("12x"), 12);
    EXPECT_EQ(parse_layer_text("x"), 0);
    // Deleting the last entry removes it from the library as well.
    EXPECT_EQ(add_library_entry(), 0);
    EXPECT_STREQ(g_shape_library[0].old_shape.GetString(), "?");
    EXPECT_EQ(g_shape_library[0].active, 1);
    EXPECT_TRUE(remove_library_entry(0));
    EXPECT_TRUE(g_shape_library.empty());
    EXPECT_FALSE(remove_library_entry(0));
    CString where;
    EXPECT_FALSE(shape_file_path("../x", false, where));
    EXPECT_FALSE(shape_file_path("/tmp/x", false, where));
    // The flag lets an absolute path through, and it comes back unchanged; without the flag the
    // same path is refused.
    EXPECT_TRUE(shape_file_path("/tmp/x", true, where));
    EXPECT_STREQ(where.GetString(), "/tmp/x");
}

} // namespace
