#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "platform/AtomicOutputFile.h"
#include "platform/HeadlessMessageSink.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = set_message_sink(&sink_); }
    void TearDown() override { set_message_sink(previous_); }
    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_ = nullptr;
    TestFolder f_;
};

TEST_F(FileHelpersTest, OpenFailureNamesVerbPathAndReason) {
    const std::string path = f_.file("missing.gbr");
    EXPECT_EQ(open_file_or_report(path.c_str(), "rb"), nullptr);
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_EQ(std::string(sink_.boxes[0].text),
              "Can't read file \"" + path + "\".\nNo such file or directory");
    EXPECT_EQ(open_file_or_report(f_.file("no/dir/x").c_str(), "wb"), nullptr);
    EXPECT_EQ(sink_.boxes[1].text.Find("Can't write file"), 0);
}

TEST_F(FileHelpersTest, FailedCloseReportsErrorTwentyFive) {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::fputs("data", full);
    EXPECT_FALSE(close_file_checked("/dev/full", full));
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_NE(sink_.boxes[0].text.Find("Error 25:"), -1);
    EXPECT_NE(sink_.boxes[0].text.Find("Can't write file '/dev/full'"), -1);
}

TEST_F(FileHelpersTest, WriteTextFileReplacesAtomicallyWithCrLf) {
    f_.write("r.txt", "old");
    EXPECT_TRUE(write_text_file(f_.file("r.txt").c_str(), "a\nb\r\nc"));
    EXPECT_EQ(f_.read("r.txt"), "a\r\nb\r\nc");
    // A folder that is not there: a message, nothing written.
    EXPECT_FALSE(write_text_file(f_.file("none/r.txt").c_str(), "x"));
    EXPECT_EQ(sink_.boxes.size(), 1u);
    write_line_to_file(f_.file("one.txt").c_str(), "line");
    EXPECT_EQ(f_.read("one.txt"), "line\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f_.path()), {}), 2);
}

TEST_F(FileHelpersTest, SmallFilesAndBytes) {
    f_.write("s.txt", "ab\r\ncd\n");
    CString out = "untouched";
    EXPECT_TRUE(read_small_file(f_.file("s.txt").c_str(), out, 100));
    EXPECT_EQ(out.str(), "ab\ncd\n");
    f_.write("big.txt", std::string(2000, 'x'));
    out = "untouched";
    EXPECT_FALSE(read_small_file(f_.file("big.txt").c_str(), out, 1000));
    EXPECT_EQ(out.str(), "untouched");
    EXPECT_EQ(read_file_bytes(f_.file("s.txt").c_str()).size(), 7u);
    EXPECT_TRUE(read_file_bytes(f_.file("none").c_str()).empty());
    EXPECT_EQ(file_size(f_.file("big.txt").c_str()), 2000);
    EXPECT_EQ(file_size(f_.file("none").c_str()), 0);
}

TEST_F(FileHelpersTest, LineReads) {
    f_.write("l.txt", " \n\r\nabc \r\nabcdef\nxy");
    FILE* file = std::fopen(f_.file("l.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file_length(file), 19);
    EXPECT_EQ(read_nonblank_line(file, 100).str(), "abc");
    EXPECT_EQ(read_line(file, 3).str(), "abc");
    EXPECT_EQ(read_line(file, 3).str(), "def");
    EXPECT_EQ(read_nonblank_line(file, 100).str(), "xy");
    EXPECT_EQ(read_nonblank_line(file, 100).str(), "");
    std::fclose(file);

    std::istringstream in("\n  \n value \nnext\n");
    CString line;
    EXPECT_TRUE(read_nonblank_line_stream(in, line));
    EXPECT_EQ(line.str(), "value");
    EXPECT_TRUE(read_nonblank_line_stream(in, line));
    EXPECT_FALSE(read_nonblank_line_stream(in, line));

    file = std::fopen(f_.file("l.txt").c_str(), "rb");
    EXPECT_EQ(read_nonblank_line_stdio(file).str(), "abc");
    std::fclose(file);
}

} // namespace

namespace {

TEST(AtomicOutputFile, DevicesAreWrittenInPlaceAndFoldersNeverReplaced) {
    TestFolder f;
    struct stat before {};
    ASSERT_EQ(stat("/dev/null", &before), 0);
    EXPECT_TRUE(write_file_atomically("/dev/null", "x", 1));
    struct stat after {};
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(before.st_rdev, after.st_rdev);
    std::filesystem::create_directories(f.file("dir"));
    EXPECT_FALSE(write_file_atomically(f.file("dir").c_str(), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(f.file("dir")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.path()), {}), 1);
    // Through a link the file it points to is replaced and the link stays.
    f.write("real.txt", "old");
    std::filesystem::create_symlink(f.file("real.txt"), f.file("link.txt"));
    EXPECT_TRUE(write_file_atomically(f.file("link.txt").c_str(), "new", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(f.file("link.txt")));
    EXPECT_EQ(f.read("real.txt"), "new");
}

} // namespace

namespace {

// Readers read regular files only: a folder, a device or a pipe is refused at once (a pipe
// without a writer must not block the open), with the reason input_file_problem names.
TEST(FileHelpersInput, OnlyRegularFilesOpenForReading) {
    TestFolder folder;
    folder.write("plain.gbr", "G04*");
    std::filesystem::create_directory(folder.path() / "folder");
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* problem;
    };
    const Case cases[] = {
        {folder.file("plain.gbr"), ""},
        {folder.file("folder"), "it is a folder"},
        {folder.file("pipe"), "it is not a regular file (a device, pipe or socket)"},
        {"/dev/zero", "it is not a regular file (a device, pipe or socket)"},
        {folder.file("absent.gbr"), "no such file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input_file_problem(c.path.c_str()), CString(c.problem)) << c.path;
        FILE* f = open_file_any_separators(c.path.c_str(), "rb");
        EXPECT_EQ(f != nullptr, *c.problem == '\0') << c.path;
        if (f)
            std::fclose(f);
        CString text;
        EXPECT_EQ(read_small_file(c.path.c_str(), text, 1000), *c.problem == '\0') << c.path;
    }
    // Writing modes keep their old behaviour (devices are written in place).
    FILE* null_device = open_file_any_separators("/dev/null", "wb");
    ASSERT_NE(null_device, nullptr);
    std::fclose(null_device);
}

// The first lines of a file as a preview: what an empty, missing, binary or endless-line file
// gives, and that nothing is read past the lines asked for.
struct HeadCase {
    const char* name;
    std::string content; // "<missing>" for no file
    int lines;
    std::string head;
    std::string first_line;
};

class FileHead : public ::testing::TestWithParam<HeadCase> {
protected:
    TestFolder f_;
};

TEST_P(FileHead, LinesOrTheReason) {
    const HeadCase& c = GetParam();
    const std::string path = f_.file("head.txt");
    if (c.content != "<missing>") {
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(c.content.data(), 1, c.content.size(), out);
        std::fclose(out);
    }
    EXPECT_EQ(file_head_text(path.c_str(), c.lines).str(), c.head);
    EXPECT_EQ(file_first_line(path.c_str()).str(), c.first_line);
}

const std::string k_endless(100000, 'A');

INSTANTIATE_TEST_SUITE_P(
    Files, FileHead,
    ::testing::Values(HeadCase{"Empty", "", 3, "<empty>", "<empty>"},
                      HeadCase{"Missing", "<missing>", 3, "No such file or directory",
                               "No such file or directory"},
                      HeadCase{"ThreeOfFour", "G04 a*  \r\nX1Y2D01*\n\nM02*\n", 3,
                               "G04 a*\nX1Y2D01*\n\n", "G04 a*"},
                      HeadCase{"LastLineWithoutEnd", "one\ntwo", 5, "one\ntwo\n", "one"},
                      HeadCase{"Binary", std::string("\x01\0\xff\n\0", 5), 2, "\x01?\xff\n?\n",
                               "\x01?\xff"},
                      HeadCase{"EndlessLine", k_endless, 2,
                               std::string(400, 'A') + "\n" + std::string(400, 'A') + "\n",
                               std::string(400, 'A')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileHeadOfAFolder, GivesTheReasonInsteadOfReading) {
    TestFolder f;
    EXPECT_FALSE(file_head_text(f.file("").c_str(), 2).IsEmpty());
    EXPECT_NE(file_head_text(f.file("").c_str(), 2).str(), "<empty>");
}

} // namespace
