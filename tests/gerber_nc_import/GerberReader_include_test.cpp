// Include files ("IF"): an included file is read where it is named and the including file goes
// on after the statement; a real file split into a master and two includes reads as the whole;
// names that leave the including file's folder, that are no regular file, or that would read a
// file already being read or nest too deep end the read with error 25 naming the file.

#include "foundation/messages.h"
#include "gerber_nc_import/reader_limits.h"
#include "gerber_test_support.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_inch_header = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n";

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool problems_mention(const GerberReader& reader, const std::string& part) {
    for (const CString& p : reader.problems())
        if (std::string(p.GetString()).find(part) != std::string::npos)
            return true;
    return false;
}

// The flashes at the block after an include come after the included file's.
TEST_F(GerberReaderTest, IncludedFileIsReadWhereItIsNamed) {
    write(folder + "/inner.gbr", "X20000Y20000D03*\n");
    ASSERT_TRUE(read_text(k_inch_header + "X10000Y10000D03*\n%IFinner.gbr*%\nX30000Y30000D03*\n"
                                          "M02*\n"));
    ASSERT_EQ(result->objects.size(), 3u);
    const int32_t inch = result->objects[0].p1.x;
    ASSERT_GT(inch, 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result->objects[i].kind, 0);
        EXPECT_EQ(result->objects[i].p1, lPOINT(int32_t((i + 1) * inch), int32_t((i + 1) * inch)))
            << i;
    }
    // The including file is named again after the include ended.
    EXPECT_EQ(std::string(file.path.GetString()), folder + "/test.gbr");
}

// gerbv's include test: the crosshair of the included file is drawn with the including file's
// aperture, format and image offset, through 0,0.
TEST_F(GerberReaderTest, GerbvIncludeTestDrawsTheCrosshair) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/test/inputs/test-include-file-1.gbx";
    ASSERT_TRUE(fs::exists(path)) << path;
    ASSERT_TRUE(read_file(path));
    ASSERT_EQ(result->objects.size(), 2u);
    const CollectedObject& h = result->objects[0];
    const CollectedObject& v = result->objects[1];
    EXPECT_EQ(h.kind, 1);
    EXPECT_EQ(v.kind, 1);
    // Symmetric about the image origin: the same length, crossing at one point.
    EXPECT_EQ(h.p1.y, h.p2.y);
    EXPECT_EQ(v.p1.x, v.p2.x);
    EXPECT_EQ(int64_t(h.p2.x) - h.p1.x, int64_t(v.p2.y) - v.p1.y);
    EXPECT_EQ((int64_t(h.p1.x) + h.p2.x) / 2, v.p1.x);
    EXPECT_EQ((int64_t(v.p1.y) + v.p2.y) / 2, h.p1.y);
}

// A real copper layer split into a master (its header) and two includes (the two halves of its
// data) reads to the same objects as the whole file.
TEST_F(GerberReaderTest, RealFileSplitIntoIncludesReadsAsTheWhole) {
    const std::string whole =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.sol";
    ASSERT_TRUE(fs::exists(whole)) << whole;
    std::vector<std::string> lines;
    {
        std::istringstream in(text_of(whole));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    size_t first_data = 0;
    // The header ends at the first aperture selection or coordinate.
    while (first_data < lines.size() &&
           (lines[first_data].empty() || !std::strchr("DXY", lines[first_data][0])))
        ++first_data;
    ASSERT_LT(first_data + 100, lines.size());
    size_t middle = (first_data + lines.size()) / 2;
    while (middle < lines.size() && lines[middle][0] != 'X')
        ++middle;
    auto join = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i < to; ++i)
            text += lines[i] + "\n";
        return text;
    };
    write(folder + "/first.gbr", join(first_data, middle));
    write(folder + "/second.gbr", join(middle, lines.size()));
    write(folder + "/master.gbr", join(0, first_data) + "%IFfirst.gbr*%\n%IFsecond.gbr*%\n");

    ASSERT_TRUE(read_file(whole));
    const std::vector<CollectedObject> expected = result->objects;
    ASSERT_GT(expected.size(), 500u);
    ASSERT_TRUE(read_file(folder + "/master.gbr"));
    ASSERT_EQ(result->objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const CollectedObject& a = expected[i];
        const CollectedObject& b = result->objects[i];
        ASSERT_TRUE(a.kind == b.kind && a.dcode == b.dcode && a.p1 == b.p1 && a.p2 == b.p2 &&
                    a.outline == b.outline)
            << "object " << i;
    }
}

// Includes that must not be read: each ends the read with error 25 naming the file, and the
// reader's problems say why. Nothing hangs (a FIFO is never opened).
struct RefusedInclude {
    const char* name;
    const char* statement; // the IF statement of the master file (test.gbr)
    const char* why;       // in the problems
};

class RefusedIncludes : public GerberReaderTest,
                        public ::testing::WithParamInterface<RefusedInclude> {
protected:
    void SetUp() override {
        GerberReaderTest::SetUp();
        fs::create_directories(folder + "/sub");
        write(folder + "/outside.gbr", "X0Y0D03*\n");
        write(folder + "/sub/loop_a.gbr", "%IFloop_b.gbr*%\n");
        write(folder + "/sub/loop_b.gbr", "%IFloop_a.gbr*%\n");
        write(folder + "/sub/self.gbr", "%IFself.gbr*%\n");
        for (int i = 0; i < int(k_max_include_depth) + 2; ++i)
            write(folder + "/sub/deep" + std::to_string(i) + ".gbr",
                  "X0Y0D03*\n%IFdeep" + std::to_string(i + 1) + ".gbr*%\n");
        write(folder + "/sub/deep" + std::to_string(k_max_include_depth + 2) + ".gbr",
              "X0Y0D03*\n");
        ASSERT_EQ(mkfifo((folder + "/sub/pipe.gbr").c_str(), 0600), 0);
        // Each level names the next one many times: exponentially many reads without a limit.
        for (int i = 0; i < 6; ++i) {
            std::string fan;
            for (int k = 0; k < 10; ++k)
                fan += "%IFfan" + std::to_string(i + 1) + ".gbr*%\n";
            write(folder + "/sub/fan" + std::to_string(i) + ".gbr", fan);
        }
        write(folder + "/sub/fan6.gbr", "X0Y0D03*\n");
    }
};

TEST_P(RefusedIncludes, EndTheReadWithError25) {
    const RefusedInclude& c = GetParam();
    std::string statement = c.statement;
    const size_t at = statement.find("$FOLDER");
    if (at != std::string::npos)
        statement.replace(at, 7, folder);
    write(folder + "/sub/test.gbr", k_inch_header + "X0Y0D03*\n" + statement + "\nM02*\n");
    EXPECT_FALSE(read_file(folder + "/sub/test.gbr"));
    EXPECT_EQ(g_last_error_code, 25);
    EXPECT_NE(g_last_error_text.Find("include"), -1) << g_last_error_text.GetString();
    EXPECT_TRUE(problems_mention(*reader, c.why)) << c.why;
    EXPECT_EQ(std::string(file.path.GetString()), folder + "/sub/test.gbr");
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedIncludes,
    ::testing::Values(
        RefusedInclude{"self", "%IFtest.gbr*%", "the includes form a cycle"},
        RefusedInclude{"included_self", "%IFself.gbr*%", "the includes form a cycle"},
        RefusedInclude{"two_file_cycle", "%IFloop_a.gbr*%", "the includes form a cycle"},
        RefusedInclude{"too_deep", "%IFdeep0.gbr*%", "includes nest deeper than"},
        RefusedInclude{"too_many", "%IFfan0.gbr*%", "more than 1000 included files"},
        RefusedInclude{"parent_folder", "%IF../outside.gbr*%", "lies outside the folder"},
        RefusedInclude{"absolute", "%IF$FOLDER/sub/self.gbr*%", "lies outside the folder"},
        RefusedInclude{"fifo", "%IFpipe.gbr*%", "is not a regular file"},
        RefusedInclude{"missing", "%IFnone.gbr*%", "does not exist"},
        RefusedInclude{"empty", "%IF*%", "names no file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
