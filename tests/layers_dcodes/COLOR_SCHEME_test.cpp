/*
 * Checks how a colour scheme travels between its text file, a COLOR_SCHEME object and the
 * program's global colours. The fixture keeps a copy of the global palette and gray around each
 * test, and current() turns the global state into text, so that one string comparison shows
 * whether anything changed. Loading fills only the object; the globals change when apply() is
 * called. Files that are refused run as parameters of one test, which pins the full error message.
 * The factory colours by layer type are checked separately, without the fixture.
 */
#include "layers_dcodes/COLOR_SCHEME.h"

#include "database/LYDESC.h"
#include "database/layer_palette.h"
#include "foundation/messages.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "view/LayerPipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // test loads it.
    std::ofstream(path, std::ios::binary) << text;
}

class ColourScheme : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        // Saved before the test body runs, because apply() writes to globals that outlive the
        // test.
        std::memcpy(palette_, g_layer_palette, sizeof palette_);
        gray_ = g_unselected_gray;
    }
    void TearDown() override {
        std::memcpy(g_layer_palette, palette_, sizeof palette_);
        g_unselected_gray = gray_;
        UndoTestEnv::TearDown();
    }
    // The current colours and layer indexes as one comparable text.
    static std::string current() { return COLOR_SCHEME(COLOR_SCHEME::CURRENT).file_text().str(); }

    TestFolder folder;
    uint32_t palette_[16];
    uint32_t gray_;
};

TEST_F(ColourScheme, FactoryFileHasThePartsLinesAndRoundTrips) {
    const COLOR_SCHEME factory(COLOR_SCHEME::BUILT_IN);
    const std::string path = folder.file("colors.txt");
    ASSERT_TRUE(factory.save(path.c_str()));
    const std::string text = read_text(path);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Korvath default colors V1");
    std::vector<std::string> lines;
    // Only text ended by a newline counts as a line, so the count below also requires the last
    // layer line to be terminated.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // One signature, colours 00 to 16 and layers 1 to 255. Colour n is therefore at index n + 1
    // and layer n at index n + 17: layer 8 is lines[25].
    ASSERT_EQ(lines.size(), 1u + 17u + 255u);
    EXPECT_EQ(lines[2], "01: 0x00  0x00  0x8F");
    EXPECT_EQ(lines[18], "1: 10");
    EXPECT_EQ(lines[25], "8: 14");

    COLOR_SCHEME loaded(COLOR_SCHEME::CURRENT);
    loaded.load(path.c_str());
    ASSERT_TRUE(loaded.ok()) << g_last_error_text.GetString();
    EXPECT_EQ(loaded.file_text().str(), factory.file_text().str());
    // apply() returns whether it changed anything, so this also needs the state left by SetUp to
    // differ from the factory scheme.
    EXPECT_TRUE(loaded.apply(COLOR_SCHEME::APPLY_CURRENT));
    EXPECT_EQ(current(), factory.file_text().str());
    EXPECT_FALSE(loaded.apply(COLOR_SCHEME::APPLY_CURRENT)) << "a second apply changes nothing";
}

TEST_F(ColourScheme, AShortFileChangesOnlyWhatItHolds) {
    const std::string before = current();
    const std::string path = folder.file("short.txt");
    // The version number, the blank line and single instead of double spaces must all be accepted;
    // the file stops after colour 04.
    write_text(path, "Korvath default colors V7\n\n00: 0x01  0x02  0x03\n01: 0x10 0x20 0x30\n"
                     "02: 0x00  0x00  0x00\n03: 0x00  0x00  0x00\n04: 0xFF  0x00  0x00\n");
    COLOR_SCHEME scheme(COLOR_SCHEME::CURRENT);
    scheme.load(path.c_str());
    ASSERT_TRUE(scheme.ok()) << g_last_error_text.GetString();
    // The first value in the file goes to the lowest byte: 0x01 0x02 0x03 becomes 0x030201.
    EXPECT_EQ(scheme.colours[0], 0x030201u);
    EXPECT_EQ(scheme.colours[1], 0x302010u);
    EXPECT_EQ(scheme.colours[4], 0x0000FFu);
    // Entries the file doesn't reach keep what the CURRENT constructor put there.
    EXPECT_EQ(scheme.colours[5], g_layer_palette[5]);
    // Starts at 1 because slot 0 belongs to no layer; a failed load leaves its mark there.
    for (int l = 1; l <= 255; ++l)
        ASSERT_EQ(scheme.layer_map[l], LAYER_DESCRIPTORS[l].colour) << l;
    EXPECT_EQ(current(), before) << "loading alone changes nothing";
}

// The line number counts from 1 and includes the signature; line_text is the offending line
// without its newline.
struct BadFile {
    const char* name;
    std::string text;
    const char* why;
    int line;
    const char* line_text;
};

class BadColoursFile : public ColourScheme, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadColoursFile, IsRefusedWithTheLineAndChangesNothing) {
    const BadFile& c = GetParam();
    const std::string path = folder.file("bad.txt");
    write_text(path, c.text);
    const std::string before = current();
    COLOR_SCHEME scheme(COLOR_SCHEME::CURRENT);
    scheme.load(path.c_str());
    EXPECT_FALSE(scheme.ok());
    EXPECT_EQ(scheme.layer_map[0], COLOR_SCHEME::k_load_failed);
    EXPECT_EQ(g_last_error_code, 187);
    const std::string expected = "Error 187:\nCould not load layer colors from:\n" + path + "\n" +
                                 c.why + ":\nLine " + std::to_string(c.line) + ": " + c.line_text;
    EXPECT_EQ(std::string(g_last_error_text.GetString()), expected);
    EXPECT_EQ(current(), before);
}

const std::string k_head = "Korvath default colors V1\n00: 0x00  0x00  0x00\n";

std::string full_palette() {
    std::string text = "Korvath default colors V1\n";
    for (int i = 0; i < 17; ++i)
        text += (i < 10 ? "0" : "") + std::to_string(i) + ": 0x10  0x20  0x30\n";
    return text;
}

// Entries must come in sequence: 03 straight after 01 is refused, as is layer 3 after layer 1.
// Index 16 is the first one too large, and a negative index gets the same message. The names
// become part of the test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(
    Files, BadColoursFile,
    ::testing::Values(BadFile{"Empty", "", "Expecting version signature", 1, ""},
                      BadFile{"NoSignature", "Some colors V1\n", "Expecting version signature", 1,
                              "Some colors V1"},
                      BadFile{"WrongEntry", k_head + "01: 0x00  0x00  0x00\n03: 0x10  0x20  0x30\n",
                              "Incorrect RGB syntax", 4, "03: 0x10  0x20  0x30"},
                      BadFile{"NotHex", k_head + "01: red green blue\n", "Incorrect RGB syntax", 3,
                              "01: red green blue"},
                      BadFile{"WrongLayer", full_palette() + "1: 3\n3: 4\n",
                              "Incorrect layer mapping", 20, "3: 4"},
                      BadFile{"IndexTooLarge", full_palette() + "1: 16\n",
                              "Color index must be smaller than 16", 19, "1: 16"},
                      BadFile{"NegativeIndex", full_palette() + "1: -1\n",
                              "Color index must be smaller than 16", 19, "1: -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourScheme, AMissingFileIsReportedAndChangesNothing) {
    const std::string before = current();
    COLOR_SCHEME scheme(COLOR_SCHEME::CURRENT);
    scheme.load(folder.file("none.txt").c_str());
    EXPECT_FALSE(scheme.ok());
    EXPECT_EQ(current(), before);
}

struct TypeColour {
    int type, index;
};

// Several types share one colour, such as 1 and 135 with index 12; the type is printed to tell
// which pair failed.
TEST(FactoryTypeColour, FollowsTheTypeTable) {
    for (const TypeColour c :
         {TypeColour{0, 2}, {1, 12}, {135, 12}, {5, 10},  {6, 15},  {7, 14},  {148, 14}, {9, 7},
          {32, 7},          {36, 7}, {134, 7},  {34, 4},  {139, 4}, {146, 8}, {149, 13}, {150, 1},
          {151, 1},         {33, 3}, {35, 3},   {137, 3}, {152, 3}, {254, 3}})
        EXPECT_EQ(factory_type_colour(c.type), c.index) << c.type;
}

} // namespace
