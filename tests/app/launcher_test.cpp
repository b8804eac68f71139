/*
 * Checks the two decisions that tie the launcher to the window program beside it. The first tests
 * parse a command line and ask whether the launcher can do the work alone, with or without a
 * display. The later ones go from one program path to the other: launcher to window program by
 * folder, and window program to launcher only when that launcher can be run. The file association
 * tests build small folders of empty files, since the answer depends on what exists there and on
 * its mode.
 */
#include "app/launcher.h"

#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct LauncherCase {
    const char* name;
    std::vector<const char*> args;
    bool display;
    bool runs_itself;
};

class LauncherChoice : public ::testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherChoice, RunsWithoutTheWindowProgramOnlyWhatNeedsNoWindow) {
    const LauncherCase& c = GetParam();
    // The program name takes slot 0, as in main, so the arguments under test start at slot 1. The
    // makebmp_with_cfg case, for example, gives five entries.
    std::vector<const char*> argv{"quillon"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CAMCommandLineInfo line;
    line.ParseCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(launcher_runs_itself(line, c.display), c.runs_itself);
}

// The display flag changes no expected result here: a request for version, help or a bitmap with
// its file stays with the launcher either way, and a register or unregister switch hands even a
// complete bitmap request to the window program.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LauncherChoice,
    ::testing::Values(
        LauncherCase{"version", {"--version"}, true, true},
        LauncherCase{"version_without_display", {"--version"}, false, true},
        LauncherCase{"help_without_display", {"--help"}, false, true},
        // With a display as well: the usage is printed, no box waits for a click.
        LauncherCase{"help_with_display", {"/help"}, true, true},
        LauncherCase{"help_with_makebmp", {"/makebmp", "/help"}, true, true},
        LauncherCase{"makebmp", {"/makebmp", "p.txt"}, true, true},
        LauncherCase{"makebmp_with_cfg", {"/cfg", "settings", "/makebmp", "p.txt"}, false, true},
        LauncherCase{"makebmp_without_display", {"-makebmp", "p.txt"}, false, true},
        // No file: the window program reports it as it always did.
        LauncherCase{"makebmp_without_file", {"/makebmp"}, false, false},
        LauncherCase{"makebmp_and_register", {"/makebmp", "p.txt", "/Register"}, false, false},
        LauncherCase{"makebmp_and_unregister", {"/Unregister", "/makebmp", "p.txt"}, false, false},
        LauncherCase{"no_arguments", {}, true, false},
        LauncherCase{"a_file", {"board.gbr"}, true, false},
        LauncherCase{"a_file_without_display", {"board.gbr"}, false, false},
        LauncherCase{"automation", {"/Automation"}, false, false},
        LauncherCase{"register", {"/Register"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Creates an empty file along with its missing parent folders. It returns void because the ASSERT
// macros need that; a failed one leaves only this helper, and the calling test goes on.
void make_file(const std::string& path, mode_t mode) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
    // The mode is set explicitly because the one fopen gives depends on the umask and has no
    // execute bit.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Only the folder part of the launcher's path counts: a renamed launcher still finds quillon-gui,
// and a bare name without a folder gives a bare name back.
TEST(Launcher, TheWindowProgramIsLookedForBesideTheLauncher) {
    EXPECT_STREQ(gui_program_beside("/opt/my tools/quillon"), "/opt/my tools/quillon-gui");
    EXPECT_STREQ(gui_program_beside("/usr/bin/renamed"), "/usr/bin/quillon-gui");
    EXPECT_STREQ(gui_program_beside("quillon"), "quillon-gui");
}

TEST(Launcher, TheFileAssociationNamesTheLauncherBesideTheWindowProgram) {
    TestFolder folder;
    const std::string both = folder.file("both/");
    make_file(both + "quillon-gui", 0755);
    make_file(both + "quillon", 0755);
    EXPECT_EQ(std::string(program_for_file_association((both + "quillon-gui").c_str())),
              both + "quillon");

    // A window program alone, or beside a launcher that cannot run, names itself.
    const std::string alone = folder.file("alone/");
    make_file(alone + "quillon-gui", 0755);
    EXPECT_EQ(std::string(program_for_file_association((alone + "quillon-gui").c_str())),
              alone + "quillon-gui");
    const std::string not_runnable = folder.file("not_runnable/");
    make_file(not_runnable + "quillon-gui", 0755);
    // Mode 0644 has no execute bit for anyone, so the launcher exists but cannot be started.
    make_file(not_runnable + "quillon", 0644);
    EXPECT_EQ(std::string(program_for_file_association((not_runnable + "quillon-gui").c_str())),
              not_runnable + "quillon-gui");
    // A folder normally carries execute bits too, so a check of that permission alone would take
    // this one for a launcher.
    const std::string folder_named_so = folder.file("folder_named_so/");
    make_file(folder_named_so + "quillon-gui", 0755);
    std::filesystem::create_directories(folder_named_so + "quillon");
    EXPECT_EQ(std::string(program_for_file_association((folder_named_so + "quillon-gui").c_str())),
              folder_named_so + "quillon-gui");

    // Any other program (the launcher itself, a test program) names itself.
    EXPECT_EQ(std::string(program_for_file_association((both + "quillon").c_str())),
              both + "quillon");
    // The file name is not quillon-gui, so the path comes back unchanged.
    EXPECT_EQ(std::string(program_for_file_association("/opt/x/test_ui")), "/opt/x/test_ui");
}

} // namespace
