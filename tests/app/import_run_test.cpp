/*
 * Runs import_run on real board data and on a throwaway folder, then reads the result back through
 * highest_layer_in_use and layer_has_data. The expected layer numbers are absolute, so each test
 * needs to start with no layer in use.
 */
#include "app/import_run.h"

#include "app/ShellHooks.h"
#include "app/database_services.h"
#include "database/ELEMENT_TABLE.h"
#include "database/layer_sets.h"
#include "foundation/messages.h"
#include "support/app_shell_hooks_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string k_boards = QUILLON_TESTDATA_DIR "/tracespace/boards";

// Files and folders named on the command line go through the import run into the real database.
class ImportRunTest : public ShellHooksEnv {
protected:
    ImportRunTest() : ShellHooksEnv(true) {}
};

TEST_F(ImportRunTest, BoardFolderGivesOneLayerPerGerberFile) {
    const std::string folder = k_boards + "/8bit-mixtape";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    const std::vector<CString> files = importable_files_in_folder(folder.c_str());
    // Nine Gerber layers and the drill program (mixtape.txt, with an Excellon header); the
    // manifest and the licence are neither.
    ASSERT_EQ(files.size(), 10u);
    // The size must be asserted first, since front() on an empty vector is undefined. The last 11
    // characters are exactly the file name, without its folder.
    EXPECT_TRUE(CString(files.front()).Right(11) == "mixtape.gbl");

    ASSERT_TRUE(import_run(folder.c_str()));
    EXPECT_EQ(highest_layer_in_use(), 10);
    // The highest layer alone would not reveal a gap, so each layer from 1 to 10 is checked.
    for (int layer = 1; layer <= 10; ++layer)
        EXPECT_TRUE(layer_has_data(layer)) << "layer " << layer;
}

TEST_F(ImportRunTest, FilesGoAboveTheLayersInUse) {
    const std::string a = k_boards + "/core/core.GTL", b = k_boards + "/core/core.GBL";
    ASSERT_TRUE(import_run(a.c_str()));
    // The second run must add to the first: a run that replaced it would leave 1 as the highest
    // layer.
    ASSERT_TRUE(import_run(b.c_str()));
    EXPECT_EQ(highest_layer_in_use(), 2);
}

TEST_F(ImportRunTest, FilesThatAreNotExtendedGerberAreRefused) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quillon-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "not a board file\n";
    EXPECT_FALSE(import_run((dir / "notes.txt").c_str()));
    EXPECT_NE(g_last_error_text.Find("notes.txt"), -1);
    // The folder holds nothing but notes.txt, so importing it fails as well.
    EXPECT_FALSE(import_run(dir.c_str()));
    EXPECT_EQ(highest_layer_in_use(), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
