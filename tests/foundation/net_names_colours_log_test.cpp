/*
 * Exercises three separate helpers: net names held as ids in the upper bits of a tag, colour lines
 * parsed to an index and a packed colour, and the log file. The net table and the log folder are
 * process-wide state, so the first test seeds the table before and after its work, and the last
 * one points the log at a fresh folder that it deletes at the end.
 */
#include "foundation/NAME_ID_MAP.h"
#include "foundation/colour_line.h"
#include "foundation/log_file.h"
#include "foundation/programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TEST(NetNames, TagIdsFromAndToText) {
    seed_net_table(g_net_table);
    struct Case {
        const char* text;
        int32_t id;
    };
    // The rows depend on their order: "-5" is taken as a name, not a number, and gets id -4, so
    // the next new name, GND, gets -5 and finds the same id when repeated. 33554431 is the largest
    // id that fits above six flag bits in a signed 32-bit tag.
    const Case cases[] = {{"12", 12},  {"  N/C ", -3}, {"", -2},
                          {"   ", -2}, {"?", -1},      {"33554431", 0x1FFFFFF},
                          {"-5", -4},  {"GND", -5},    {"GND", -5}};
    for (const Case& c : cases) {
        int32_t tag = 0x2A; // flag bits survive
        tag_id_from_text(tag, CString(c.text));
        EXPECT_EQ(tag_id(tag), c.id) << c.text;
        EXPECT_EQ(tag & 63, 0x2A) << c.text;
    }
    EXPECT_STREQ(tag_id_to_text(with_tag_id(0, -2)), "");
    EXPECT_STREQ(tag_id_to_text(with_tag_id(5, -3)), "N/C");
    // Works because the loop above left GND in the table; the ids 77 and -99 below have no name
    // and come out as digits.
    EXPECT_STREQ(tag_id_to_text(with_tag_id(0, -5)), "GND");
    EXPECT_STREQ(tag_id_to_text(with_tag_id(0, 77)), "77");
    EXPECT_STREQ(tag_id_to_text(with_tag_id(0, -99)), "-99");
    // The id sits above six flag bits, so -1 with no flags set is -1 * 64.
    EXPECT_EQ(with_tag_id(0, -1), -64);
    seed_net_table(g_net_table);
}

TEST(Colours, ParseColourLine) {
    struct Case {
        const char* text;
        int index;
        uint32_t rgb;
    };
    // Red is the low byte, then green, then blue. Index 15 is still accepted and 16 is not; a
    // rejected line gives index -1 with colour 0.
    const Case cases[] = {
        {"03: 0xFF  0x80  0x01", 3, 0xFF + 0x80 * 256 + 0x01 * 65536},
        {"15: 0x00  0x00  0x00", 15, 0},
        {"16: 0x00  0x00  0x00", -1, 0},
        {"-1: 0x10  0x10  0x10", -1, 0},
        {"03: 0xFF  0x80", -1, 0},
        {"garbage", -1, 0},
    };
    for (const Case& c : cases) {
        const COLOUR_LINE l = parse_colour_line(c.text);
        EXPECT_EQ(l.index, c.index) << c.text;
        EXPECT_EQ(l.rgb, c.rgb) << c.text;
    }
    EXPECT_EQ(parse_colour_line(nullptr).index, -1);
}

// The log is private to its user (0600), whatever mode an earlier log had.
TEST(LogFile, AppendsWithAStartLine) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char dir_template[] = "/tmp/quillon-log-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    set_log_folder(CString(dir_template));
    // A log left readable by everyone (as older versions wrote it) is made private.
    const std::filesystem::path log = std::filesystem::path(dir_template) / "LogFile.txt";
    std::ofstream(log).close();
    std::filesystem::permissions(log, std::filesystem::perms(0644));
    write_log("first %d\n", 1);
    write_log("second\n");
    ASSERT_TRUE(is_log_open());
    close_log();
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(std::filesystem::path(dir_template) / "LogFile.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    EXPECT_EQ(text.rfind("\n--- Start of logging at ", 0), 0u) << text;
    EXPECT_NE(text.find("---\nfirst 1\nsecond\n"), std::string::npos) << text;
    // Writing after close_log does not open the log again.
    write_log("after close\n");
    EXPECT_FALSE(is_log_open());
    // Showing the log hands its path to the text-file program (here a harmless stand-in).
    const CString opener = g_desktop_opener;
    g_desktop_opener = "true";
    show_log_file();
    g_desktop_opener = opener;
    EXPECT_FALSE(is_log_open());
    std::filesystem::remove_all(dir_template);
}

} // namespace
