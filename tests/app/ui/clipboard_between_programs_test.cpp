// Copy in one running program and paste in another, on a display of its own (Xvfb): the
// desktop's clipboard carries the block of copied elements byte for byte as
// application/x-krv-cam-data2, xclip reads exactly what the program put there, and a block that
// xclip puts there pastes the same elements. Xvfb and xclip are needed: without them the test
// fails.
#include "database/element_clipboard.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string k_instance = std::string(QUILLON_TEST_BINARY_DIR) + "/clipboard_instance";
const std::string k_board = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

std::string find_program(const char* name) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ClipboardBetweenProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = find_program("Xvfb");
        xclip_ = find_program("xclip");
        ASSERT_FALSE(xvfb_.empty()) << "Xvfb (Debian xvfb) is needed";
        ASSERT_FALSE(xclip_.empty()) << "xclip (Debian xclip) is needed";
        ASSERT_TRUE(fs::exists(k_instance)) << k_instance;
        ASSERT_TRUE(fs::is_directory(k_board)) << k_board;
        work_ = fs::temp_directory_path() / ("quillon_clipboard_" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "cfg1");
        fs::create_directories(work_ / "cfg2");
        fs::create_directories(work_ / "cfg3");
        fs::copy(k_board, work_ / "board");
        // A display number of our own: the first whose lock file is free.
        for (int n = 90 + getpid() % 100; n < 400; ++n)
            if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                display_ = ":" + std::to_string(n);
                socket_ = "/tmp/.X11-unix/X" + std::to_string(n);
                break;
            }
        ASSERT_FALSE(display_.empty());
        xvfb_pid_ =
            spawn({xvfb_, display_, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, false);
        ASSERT_GT(xvfb_pid_, 0);
        ASSERT_TRUE(wait_for(socket_)) << "Xvfb did not start on " << display_;
    }
    void TearDown() override {
        for (pid_t pid : {xclip_pid_, copier_pid_, xvfb_pid_})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    // Starts a program on the display; with wait, its exit status (else its pid).
    pid_t spawn(std::vector<std::string> args, bool wait, const fs::path& output = {}) {
        std::vector<std::string> env = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                                        "HOME=" + (work_ / "cfg1").string(), "LC_ALL=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return -1;
        if (!wait)
            return pid;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    static bool wait_for(const fs::path& path, int seconds = 60) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (fs::exists(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A second program pastes at (0, 0); the number of elements it pasted.
    int paste_in_another_program(const char* cfg) {
        fs::remove(work_ / "pasted");
        const int status =
            spawn({k_instance, "paste", (work_ / cfg).string(), work_.string()}, true);
        EXPECT_EQ(status, 0);
        return std::atoi(read_file(work_ / "pasted").c_str());
    }

    std::string xvfb_, xclip_, display_, socket_;
    fs::path work_;
    pid_t xvfb_pid_ = -1, copier_pid_ = -1, xclip_pid_ = -1;
};

TEST_F(ClipboardBetweenProgramsTest, ACopyPastesInAnotherProgramAndXclipSeesTheBlock) {
    copier_pid_ = spawn(
        {k_instance, "copy", (work_ / "cfg1").string(), (work_ / "board").string(), work_.string()},
        false);
    ASSERT_GT(copier_pid_, 0);
    ASSERT_TRUE(wait_for(work_ / "copied", 120)) << "the copying program did not copy";
    const int copied = std::atoi(read_file(work_ / "copied").c_str());
    ASSERT_GT(copied, 100);
    const std::string block = read_file(work_ / "block");
    ASSERT_GT(block.size(), 13u);

    // xclip reads the block byte for byte.
    const fs::path read_back = work_ / "xclip.out";
    EXPECT_EQ(spawn({xclip_, "-selection", "clipboard", "-t", k_clipboard_mime_type, "-o"}, true,
                    read_back),
              0);
    EXPECT_TRUE(read_file(read_back) == block)
        << "xclip read " << read_file(read_back).size() << " bytes, the block has " << block.size();

    // Another running program pastes every copied element.
    EXPECT_EQ(paste_in_another_program("cfg2"), copied);

    // The copier ends; a block that xclip offers pastes the same elements.
    std::ofstream(work_ / "stop") << "\n";
    int status = 0;
    ::waitpid(copier_pid_, &status, 0);
    copier_pid_ = -1;
    xclip_pid_ = spawn({xclip_, "-quiet", "-selection", "clipboard", "-t", k_clipboard_mime_type,
                        "-i", (work_ / "block").string()},
                       false);
    ASSERT_GT(xclip_pid_, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(paste_in_another_program("cfg3"), copied);
}

} // namespace
