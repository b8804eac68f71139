// The program itself, run without a display on a zip archive named on its command line
// (`quillon /cfg DIR board.zip`): a zipped real board imports with exit status 0 and all its
// files; hostile or damaged archives end with a clear message and a non-zero status, write
// nothing outside the private temporary root and leave no working folder behind.

#include "support/foundation_test_folder.h"
#include "export/zip_folder.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_board = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno";

struct RunResult {
    int exit_code = -1;
    std::string log;
};

// Runs the program in `folder` on the archive with its own settings folder and temporary root.
RunResult run_on(const fs::path& folder, const std::string& archive) {
    fs::create_directories(folder / "cfg");
    fs::create_directories(folder / "tmp");
    const fs::path log = folder / "run.log";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        // No display at all: the program runs as a batch run and ends by itself.
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execl(QUILLON_PROGRAM, "quillon", "/cfg", (folder / "cfg").c_str(), archive.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    RunResult run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    run.log = read_whole_file(log.string());
    return run;
}

// Files and folders of the run's folder apart from its settings, log and temporary root.
std::vector<std::string> outside_entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string rel = fs::relative(e.path(), folder).string();
        if (rel.rfind("cfg", 0) == 0 || rel.rfind("tmp", 0) == 0 || rel == "run.log")
            continue;
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Working folders left in the temporary root (zip archives unpack into "zip{...}").
int zip_folders_left(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder / "tmp"))
        n += e.is_directory() && e.path().filename().string().rfind("zip", 0) == 0;
    return n;
}

TEST(HeadlessZipImport, ZippedBoardImportsWithExitZero) {
    TestFolder folder;
    ASSERT_TRUE(zip_folder(k_board.c_str(), folder.file("board.zip").c_str()));
    const RunResult run = run_on(folder.path(), "board.zip");
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_NE(run.log.find("7 files imported"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Imported: \"board.zip\""), std::string::npos) << run.log;
    EXPECT_EQ(zip_folders_left(folder.path()), 0);
}

struct Hostile {
    const char* name;
    std::vector<ZipTestEntry> entries;
    bool truncate;
    const char* message;
};

class HeadlessHostileZip : public ::testing::TestWithParam<Hostile> {};

TEST_P(HeadlessHostileZip, FailsClearlyAndLeavesNothing) {
    TestFolder folder;
    fs::create_directories(folder.path() / "work");
    const std::string archive = folder.file("work/board.zip");
    ASSERT_TRUE(write_test_zip(archive, GetParam().entries));
    if (GetParam().truncate) {
        const std::string bytes = read_whole_file(archive);
        folder.write("work/board.zip", bytes.substr(0, bytes.size() * 2 / 3));
    }
    const std::vector<std::string> before = outside_entries(folder.path());
    const RunResult run = run_on(folder.path() / "work", "board.zip");
    EXPECT_NE(run.exit_code, 0) << run.log;
    EXPECT_NE(run.log.find(GetParam().message), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("board.zip"), std::string::npos) << run.log;
    std::vector<std::string> after = outside_entries(folder.path());
    after.erase(std::remove_if(after.begin(), after.end(),
                               [](const std::string& e) {
                                   return e.rfind("work/", 0) == 0 && e != "work/board.zip";
                               }),
                after.end());
    EXPECT_EQ(after, before) << "nothing written outside the temporary root";
    EXPECT_EQ(zip_folders_left(folder.path() / "work"), 0);
}

const std::string k_gerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX0Y0D03*\nM02*\n";

INSTANTIATE_TEST_SUITE_P(
    Archives, HeadlessHostileZip,
    ::testing::Values(
        Hostile{
            "zip_slip", {{"ok.gbr", k_gerber}, {"../../slipped.gbr", k_gerber}}, false, "outside"},
        Hostile{"absolute", {{"/tmp/absolute_slipped.gbr", k_gerber}}, false, "outside"},
        Hostile{"link", {{"link.gbr", "../../outside.gbr", true}}, false, "link"},
        Hostile{"truncated", {{"a.gbr", k_gerber}, {"b.gbr", k_gerber}}, true, "zip"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
