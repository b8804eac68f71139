// Temporary files of AtomicOutputFile in flight are removed when SIGTERM or SIGINT ends the
// process, which still ends by that signal.
#include "platform/AtomicOutputFile.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TemporaryFileCleanup : public ::testing::TestWithParam<int> {};

// The signal has to end a real process, so a forked child opens the files and raises it, and the
// parent then looks at the folder. The child cannot report through the test macros; its exit codes
// 3, 4 and 5 tell which step failed.
TEST_P(TemporaryFileCleanup, SignalRemovesTemporaryFilesAndEndsTheProcess) {
    TestFolder folder;
    folder.write("kept.bmp", "old");
    const std::string target = folder.file("kept.bmp");
    const std::string other = folder.file("other.bmp");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Installed after the fork, so the test process keeps its own signal handling.
        install_temporary_file_cleanup();
        AtomicOutputFile a, b;
        if (!a.open(target.c_str()) || !b.open(other.c_str()))
            _exit(3);
        std::fputs("partial", a.file());
        // Without the flush the text could still sit in the stdio buffer; now the temporary file
        // has contents when the signal comes.
        std::fflush(a.file());
        if (temporary_files_in_flight() != 2)
            _exit(4);
        ::raise(GetParam());
        // Reached only if the signal did not end the child. _exit skips destructors and exit
        // handlers, so they cannot do the cleanup in place of the signal.
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    // Neither file was committed: other.bmp must not appear, and kept.bmp keeps its old contents.
    EXPECT_EQ(names, std::vector<std::string>{"kept.bmp"});
    EXPECT_EQ(folder.read("kept.bmp"), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, TemporaryFileCleanup, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(TemporaryFileRegistry, CommitAndDiscardLeaveTheRegistry) {
    TestFolder folder;
    // Counts are taken relative to this one, so files registered elsewhere in the process do not
    // matter.
    const int before = temporary_files_in_flight();
    {
        AtomicOutputFile a, b;
        ASSERT_TRUE(a.open(folder.file("a").c_str()));
        ASSERT_TRUE(b.open(folder.file("b").c_str()));
        EXPECT_EQ(temporary_files_in_flight(), before + 2);
        EXPECT_TRUE(a.commit());
        EXPECT_EQ(temporary_files_in_flight(), before + 1);
    }
    // b was never committed; its destructor at the end of the block takes it off the list.
    EXPECT_EQ(temporary_files_in_flight(), before);
    // Devices are written in place: nothing temporary to list.
    AtomicOutputFile device;
    ASSERT_TRUE(device.open("/dev/null"));
    EXPECT_EQ(temporary_files_in_flight(), before);
}

} // namespace
