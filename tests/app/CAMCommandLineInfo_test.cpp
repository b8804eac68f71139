/*
 * Turns argument lists into a CAMCommandLineInfo and checks the fields that come out. The parse
 * helper puts a program name in front of the arguments and runs ParseCommandLine. A table of cases
 * covers the switch spellings, the settings folder and the file to open. Separate tests cover an
 * existing path that looks like a switch, unknown switches, the splash switch and the usage text.
 */
#include "app/CAMCommandLineInfo.h"

#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// argv borrows its characters from args, which stays alive for the whole ParseCommandLine call.
// Slot 0 holds the program name, so an empty args still gives a count of 1.
CAMCommandLineInfo parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"quillon"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CAMCommandLineInfo info;
    info.ParseCommandLine(int(argv.size()), argv.data());
    return info;
}

// cfg and cfg_folder are separate because the switch can come without a folder: {"a.gbr", "/cfg"}
// expects cfg true and cfg_folder empty.
struct SwitchCase {
    std::vector<std::string> args;
    bool help;
    bool make_bitmap;
    bool cfg;
    const char* cfg_folder;
    const char* file;
    CAMCommandLineInfo::ShellCommand command;
};

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, ParsesAsExpected) {
    const SwitchCase& c = GetParam();
    const CAMCommandLineInfo info = parse(c.args);
    EXPECT_EQ(info.help, c.help);
    EXPECT_EQ(info.make_bitmap, c.make_bitmap);
    EXPECT_EQ(info.settings_folder, c.cfg);
    EXPECT_STREQ(info.cfg_folder, c.cfg_folder);
    EXPECT_STREQ(info.file_name, c.file);
    EXPECT_EQ(info.shell_command, c.command);
}

using SC = CAMCommandLineInfo::ShellCommand;
// Without a register switch, the command follows from the file name: FileOpen when there is one,
// FileNew when it is empty. In {"-cfgdir", "conf", "a.gbr"} the switch takes "conf", which leaves
// "a.gbr" as the file. "/helpme" counts as help, so text after the switch name does not spoil the
// match.
INSTANTIATE_TEST_SUITE_P(
    Forms, SwitchTest,
    ::testing::Values(
        SwitchCase{{}, false, false, false, "", "", SC::FileNew},
        SwitchCase{{"/help"}, true, false, false, "", "", SC::FileNew},
        SwitchCase{{"/HELP"}, true, false, false, "", "", SC::FileNew},
        SwitchCase{{"-help"}, true, false, false, "", "", SC::FileNew},
        SwitchCase{{"--help"}, true, false, false, "", "", SC::FileNew},
        SwitchCase{{"/?"}, true, false, false, "", "", SC::FileNew},
        SwitchCase{{"/helpme"}, true, false, false, "", "", SC::FileNew},
        SwitchCase{{"/makebmp", "p.txt"}, false, true, false, "", "p.txt", SC::FileOpen},
        SwitchCase{{"--makebmp"}, false, true, false, "", "", SC::FileNew},
        SwitchCase{{"-run", "job.bin"}, false, false, false, "", "job.bin", SC::FileOpen},
        // The cfg folder is the settings folder only, never also the file to open.
        SwitchCase{{"/cfg", "conf"}, false, false, true, "conf", "", SC::FileNew},
        SwitchCase{{"-cfgdir", "conf", "a.gbr"}, false, false, true, "conf", "a.gbr", SC::FileOpen},
        SwitchCase{{"a.gbr", "/cfg"}, false, false, true, "", "a.gbr", SC::FileOpen},
        SwitchCase{{"/Register"}, false, false, false, "", "", SC::AppRegister},
        SwitchCase{{"/unregserver"}, false, false, false, "", "", SC::AppUnregister},
        SwitchCase{{"/bogus", "x.gbr"}, false, false, false, "", "x.gbr", SC::FileOpen},
        // A switch character in front of a path that does not exist still names a file.
        SwitchCase{{"/makebmp", "/no/such/board.gbr"},
                   false,
                   true,
                   false,
                   "",
                   "/no/such/board.gbr",
                   SC::FileOpen},
        SwitchCase{{"/missing.gbr"}, false, false, false, "", "/missing.gbr", SC::FileOpen}));

TEST(CommandLine, ExistingPathIsAlwaysAFile) {
    TestFolder folder;
    // A folder named like a switch: "/.../help" exists, so it is opened, not taken as help.
    std::filesystem::create_directory(folder.path() / "help");
    const std::string path = (folder.path() / "help").string();
    const CAMCommandLineInfo info = parse({path});
    EXPECT_FALSE(info.help);
    EXPECT_STREQ(info.file_name, path.c_str());
    EXPECT_EQ(info.shell_command, CAMCommandLineInfo::FileOpen);
}

// An unknown switch must not become the file to open, so the command stays FileNew. The ignored
// text keeps its switch character.
TEST(CommandLine, UnknownSwitchesAreKeptAsIgnored) {
    const CAMCommandLineInfo info = parse({"/frobnicate", "-x"});
    ASSERT_EQ(info.ignored.size(), 2u);
    EXPECT_STREQ(info.ignored[0], "/frobnicate");
    EXPECT_EQ(info.shell_command, CAMCommandLineInfo::FileNew);
}

TEST(CommandLine, NosplashKeepsTheSplashAwayAndOpensTheFile) {
    EXPECT_TRUE(parse({"a.gbr"}).show_splash);
    for (const char* form : {"/nosplash", "-NoSplash", "--nosplash"}) {
        const CAMCommandLineInfo info = parse({form, "a.gbr"});
        EXPECT_FALSE(info.show_splash) << form;
        // An empty ignored list shows that the switch was recognised, not just dropped as unknown.
        EXPECT_TRUE(info.ignored.empty()) << form;
        EXPECT_STREQ(info.file_name, "a.gbr");
    }
}

TEST(CommandLine, UsageTextListsTheSwitches) {
    const std::string usage = CAMCommandLineInfo::usage_text();
    // With position 0, rfind can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(usage.rfind("\nCommand line arguments:\n/help\n", 0), 0u);
    EXPECT_NE(usage.find("/cfg foldername\n"), std::string::npos);
}

} // namespace
