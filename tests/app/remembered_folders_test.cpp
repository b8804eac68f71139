// The remembered folders without a window: registry keys joined with '\', the import folder
// recorded whatever the option, the export folder only while it is on, and what comes back from
// the profile in the next run.
#include "app/remembered_folders.h"
#include "foundation/dialog_folders.h"

#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include "database/undo_recording.h"
#include "foundation/paths.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "platform/CRegistry.h"
#include "platform/settings_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// parts must hold one to three entries, because the test's switch reads three for every size other
// than one and two.
struct JoinCase {
    const char* name;
    std::vector<const char*> parts;
    const char* expected;
};

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, JoinsWithOneBackslashBetweenParts) {
    const JoinCase& c = GetParam();
    CString joined;
    // join_path takes its parts as separate arguments closed by nullptr, so a vector cannot be
    // handed over and each length needs its own call.
    switch (c.parts.size()) {
    case 1:
        joined = join_path(c.parts[0], nullptr);
        break;
    case 2:
        joined = join_path(c.parts[0], c.parts[1], nullptr);
        break;
    default:
        joined = join_path(c.parts[0], c.parts[1], c.parts[2], nullptr);
        break;
    }
    EXPECT_EQ(joined.str(), c.expected);
}

// The last case fixes that a null in first place does not end the list: {nullptr, "Settings"}
// still gives "Settings", just as an empty first part does.
INSTANTIATE_TEST_SUITE_P(
    Parts, JoinPathTest,
    ::testing::Values(JoinCase{"One", {"Persistance"}, "Persistance"},
                      JoinCase{
                          "Two", {"Persistance", "NavigationView"}, "Persistance\\NavigationView"},
                      JoinCase{"Three",
                               {"Software\\Brantley", "Quillon", "Settings"},
                               "Software\\Brantley\\Quillon\\Settings"},
                      // An empty first part gives no leading separator.
                      JoinCase{"EmptyFirst", {"", "Settings"}, "Settings"},
                      JoinCase{"NullFirst", {nullptr, "Settings"}, "Settings"}),
    [](const auto& info) { return std::string(info.param.name); });

// The option word, the folders and the import reader's options are globals, so the fixture loads
// them from its own profile before a test and puts them back afterwards.
class RememberedFoldersTest : public FoundationTestEnv {
protected:
    static constexpr const char* k_profile = "Software\\Test\\Quillon";
    void SetUp() override {
        FoundationTestEnv::SetUp();
        // The base SetUp has to come first and the load last, so that the load already finds the
        // test's own settings folder.
        g_cfg_folder = folder.path().c_str();
        // The toggles in the tests change bits 0 and 1 of this byte; the whole byte is kept so
        // that TearDown can put it back.
        saved_reader_options = g_gerber_import_settings.directory_options;
        load_remembered_folders(k_profile);
    }
    void TearDown() override {
        g_settings_flags = 0;
        g_startup_directory.Empty();
        g_undo_prompt_when_exceeded = false;
        set_import_directory("");
        // set_import_directory records the folder for the dialogs too, whatever the option says,
        // so the dialog folders are cleared after it.
        clear_dialog_folders();
        g_gerber_import_settings.directory_options = saved_reader_options;
        g_cfg_folder.Empty();
        FoundationTestEnv::TearDown();
    }
    TestFolder folder;
    uint8_t saved_reader_options = 0;
};

TEST_F(RememberedFoldersTest, TheImportFolderIsRecordedEvenWithTheOptionOff) {
    ASSERT_EQ(g_settings_flags, 0u);
    set_import_directory("/data/boards/");
    EXPECT_EQ(import_dialog_folder().str(), "/data/boards") << "without its final separator";
    // Null means that the option is off, even though a folder has just been recorded for the
    // dialog.
    EXPECT_EQ(import_directory_or_null(), nullptr);
    // With the option off the caller still gets a usable folder: import_directory falls back to
    // the current directory.
    EXPECT_EQ(import_directory().str(), current_directory(false).str());
    set_export_directory("/data/out/");
    // Switching the option on brings out the import folder recorded earlier, without a new
    // set_import_directory. The export folder has to be set again, because its setter recorded
    // nothing here while the option was off.
    toggle_remember_directories();
    EXPECT_EQ(g_gerber_import_settings.directory_options & 1, 1) << "the reader's copy follows";
    ASSERT_NE(import_directory_or_null(), nullptr);
    EXPECT_EQ(import_directory_or_null()->str(), "/data/boards");
    EXPECT_EQ(import_directory().str(), "/data/boards");
    ASSERT_NE(export_directory_or_null(), nullptr);
    // An empty string differs from null: the option is on, but there is no folder yet.
    EXPECT_TRUE(export_directory_or_null()->IsEmpty()) << "not recorded while the option was off";
    set_export_directory("/data/out/");
    EXPECT_EQ(export_directory_or_null()->str(), "/data/out");
    // Cutting the final separator here would leave an empty string in place of the root folder.
    set_import_directory("/");
    EXPECT_EQ(import_dialog_folder().str(), "/") << "a root keeps its separator";
}

TEST_F(RememberedFoldersTest, TheNextRunGetsTheFoldersOnlyWhileTheOptionIsOn) {
    toggle_remember_directories();
    set_import_directory("/data/in");
    set_export_directory("/data/out");
    g_startup_directory = "/data/start";
    g_undo_prompt_when_exceeded = true;
    ASSERT_TRUE(save_remembered_folders(k_profile));
    uint32_t flags = 0;
    // Reads the stored word directly, which fixes where it lives in the profile ("Settings",
    // "Flags") and that no other bit was written with it.
    ASSERT_TRUE(CRegistry().GetDword("Software\\Test\\Quillon\\Settings", "Flags", flags));
    EXPECT_EQ(flags, k_remember_directories);

    // The next run.
    g_settings_flags = 0;
    // The values in memory are wiped first, so the import folder, the startup folder and the undo
    // prompt checked below can only have come from the profile.
    set_import_directory("");
    g_startup_directory.Empty();
    g_undo_prompt_when_exceeded = false;
    load_remembered_folders(k_profile);
    EXPECT_EQ(g_settings_flags, k_remember_directories);
    EXPECT_EQ(import_dialog_folder().str(), "/data/in");
    EXPECT_EQ(export_directory_or_null()->str(), "/data/out");
    EXPECT_EQ(g_startup_directory.str(), "/data/start");
    EXPECT_TRUE(g_undo_prompt_when_exceeded);

    // Switched off, the folders stay behind in the profile but are not read.
    toggle_remember_directories();
    // The save writes the option as off, so the load after it leaves the flags at 0 and the folder
    // getters go back to the current directory and to null.
    ASSERT_TRUE(save_remembered_folders(k_profile));
    load_remembered_folders(k_profile);
    EXPECT_EQ(g_settings_flags, 0u);
    EXPECT_EQ(import_directory().str(), current_directory(false).str());
    EXPECT_EQ(export_directory_or_null(), nullptr);
    // The dialogs still start where they were used last.
    EXPECT_EQ(import_dialog_folder().str(), "/data/in");
    // The folder a dialog starts in is kept apart from the option, so export_directory_or_null
    // gives null while the Export dialog still has its folder.
    EXPECT_EQ(dialog_folder(DIALOG_FOLDER::Export).str(), "/data/out");
    EXPECT_EQ(g_gerber_import_settings.directory_options & 1, 0);
}

// '"From Layers" Uses Current Directory' is bit 1 of the same word: off unless the profile says
// so, kept for the next run, and the import reader's copy follows it without touching bit 0.
TEST_F(RememberedFoldersTest, FromLayersUsesCurrentDirectoryIsBitOneOfTheFlags) {
    // The mask 3 looks at bits 0 and 1 alone, so other bits in the reader's byte do not disturb
    // the test.
    EXPECT_EQ(g_gerber_import_settings.directory_options & 3, 0) << "off in an empty profile";
    toggle_from_layers_uses_current_directory();
    // Compares the whole word, so a toggle that also changed another flag would fail here.
    EXPECT_EQ(g_settings_flags, k_from_layers_uses_current_directory);
    EXPECT_EQ(g_gerber_import_settings.directory_options & 3, 2);
    toggle_remember_directories();
    // The two bits add up: 2 from the first toggle and 1 from this one give 3.
    EXPECT_EQ(g_gerber_import_settings.directory_options & 3, 3);
    ASSERT_TRUE(save_remembered_folders(k_profile));

    // Only the flags are cleared, to show that both bits return from the profile.
    g_settings_flags = 0;
    load_remembered_folders(k_profile);
    EXPECT_EQ(g_settings_flags, k_remember_directories | k_from_layers_uses_current_directory);
    toggle_from_layers_uses_current_directory();
    // Starting from 3, switching bit 1 off leaves 1, so the remembered-folders bit survives.
    EXPECT_EQ(g_gerber_import_settings.directory_options & 3, 1);
}

} // namespace
