/*
 * Starts real child processes to check how programs are run, how file types find their viewer, and
 * what happens when none is found. The fixture writes a small shell script that records its
 * arguments in a file, and each test compares that file with what it passed. Detached programs are
 * awaited by polling for the file, which appears only when complete. The message sink, the
 * settings folder and the desktop opener are globals, so the fixture sets up or resets them around
 * each test.
 */
#include "foundation/programs.h"
#include "platform/CRegistry.h"
#include "platform/HeadlessMessageSink.h"
#include "platform/settings_folder.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

class ProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = set_message_sink(&sink_);
        g_cfg_folder = f_.path().c_str();
        // The helper writes each argument on a line of its own into the file named first.
        helper_ = f_.file("helper.sh");
        // The script writes to a ".part" file and renames it at the end, so a waiting test never
        // sees a half-written file under the final name. The exit code 7 is distinct from success
        // and from the -1 of a failed start.
        std::ofstream(helper_)
            << "#!/bin/sh\nout=\"$1\"; shift\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
               "mv \"$out.part\" \"$out\"\nexit 7\n";
        chmod(helper_.c_str(), 0755);
    }
    void TearDown() override {
        g_cfg_folder.Empty();
        g_desktop_opener = "xdg-open";
        set_message_sink(previous_);
    }

    // Waits for a detached program's output.
    std::string wait_for(const std::string& path) {
        // Gives up after 500 pauses of 10 ms, about five seconds. The read then happens anyway,
        // and the caller's comparison reports the failure.
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return read_whole_file(path);
    }

    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_ = nullptr;
    TestFolder f_;
    std::string helper_;
};

// Blanks, quotes, a semicolon and two kinds of command substitution: passed through a shell
// without quoting, this name would be split or run.
const char* k_awkward_name = "my board; rm -rf \"x\" $(echo hi) `id` 'q'.gbr";

TEST_F(ProgramsTest, RunAndWaitPassesArgumentsVerbatimAndReturnsTheExitCode) {
    const std::string out = f_.file("args.txt");
    // The script takes the first argument as its output file and shifts it away, so only the other
    // three are recorded. The empty one must survive as a blank line, hence the two line ends in a
    // row below.
    int code = run_and_wait(helper_.c_str(), {out.c_str(), k_awkward_name, "", "two words"}, true);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(read_whole_file(out), std::string(k_awkward_name) + "\n\ntwo words\n");
    EXPECT_EQ(run_and_wait(f_.file("missing").c_str(), {}, true), -1);
    EXPECT_EQ(run_and_wait("true", {}, false), 0);
}

// The file name has double quotes of its own, so putting it into the command line before that line
// is split into arguments would break it apart.
TEST_F(ProgramsTest, RegisteredCommandGetsTheFileInPlaceOfPercentOne) {
    const std::string out = f_.file("reg.txt");
    ASSERT_TRUE(write_registry_string(HKEY_CLASSES_ROOT, "TXTFILE\\SHELL\\OPEN\\COMMAND", nullptr,
                                      ("\"" + helper_ + "\" " + out + " --view \"%1\"").c_str()));
    EXPECT_TRUE(open_with_registered_program("TXTFILE", k_awkward_name, nullptr));
    EXPECT_EQ(wait_for(out), "--view\n" + std::string(k_awkward_name) + "\n");
}

// The name "a b.txt" is added unquoted by the test and must still arrive as one argument, after
// the expanded environment variable.
TEST_F(ProgramsTest, RegisteredCommandWithoutPercentOneGetsTheFileLast) {
    const std::string out = f_.file("last.txt");
    setenv("QUILLON_TEST_FLAG", "--flag", 1);
    ASSERT_TRUE(write_registry_string(HKEY_CLASSES_ROOT, "TXTFILE\\SHELL\\OPEN\\COMMAND", nullptr,
                                      (helper_ + " " + out + " %QUILLON_TEST_FLAG%").c_str()));
    EXPECT_TRUE(open_with_registered_program("TXTFILE", "a b.txt", nullptr));
    EXPECT_EQ(wait_for(out), "--flag\na b.txt\n");
}

TEST_F(ProgramsTest, FallsBackToTheOpenerAndThenToTheErrorText) {
    const std::string out = f_.file("opened.txt");
    // An opener that records its argument.
    const std::string opener = f_.file("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" << out << ".part\"\nmv \""
                          << out << ".part\" \"" << out << "\"\n";
    chmod(opener.c_str(), 0755);
    g_desktop_opener = opener.c_str();
    EXPECT_TRUE(open_with_registered_program("NOTYPE", k_awkward_name, nullptr));
    EXPECT_EQ(wait_for(out), std::string(k_awkward_name) + "\n");

    // With neither a registered command nor a working opener, the caller's text is shown in one
    // box. A null text makes the same failure silent: the result is false again and the box count
    // stays at 1.
    g_desktop_opener = f_.file("no-opener").c_str();
    EXPECT_FALSE(open_with_registered_program("NOTYPE", "x.txt", "No viewer for this file"));
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_EQ(std::string(sink_.boxes[0].text), "No viewer for this file");
    EXPECT_FALSE(open_with_registered_program("NOTYPE", "x.txt", nullptr));
    EXPECT_EQ(sink_.boxes.size(), 1u);
}

// Mode "a" ends the line with CR LF and mode "ab" with LF alone. Both append, so the second line
// follows the first.
TEST_F(ProgramsTest, AppendFormattedLines) {
    const std::string path = f_.file("log.txt");
    EXPECT_TRUE(append_formatted_to_file(path.c_str(), "a", "n=%d", 1));
    EXPECT_TRUE(append_formatted_to_file(path.c_str(), "ab", "n=%d", 2));
    EXPECT_EQ(read_whole_file(path), "n=1\r\nn=2\n");
    EXPECT_FALSE(append_formatted_to_file(f_.file("no/dir.txt").c_str(), "a", "x"));
}

TEST_F(ProgramsTest, PumpMessagesRunsIdleWorkAndStopsAfterQuit) {
    int calls = 0;
    // The handler holds a reference to a local variable, so it must be removed before the test
    // returns. It asks for more idle calls while the count is below 2.
    set_idle_handler([&](long count) {
        ++calls;
        return count < 2;
    });
    EXPECT_TRUE(pump_messages(false));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(pump_messages(true));
    EXPECT_EQ(calls, 6);
    set_idle_handler(nullptr);
}

} // namespace
