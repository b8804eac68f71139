/*
 * Takes real Gerber data through the document's open and save and compares the number of elements
 * on each layer before and after. A board folder, a single Gerber file and a saved job all enter
 * through OnOpenDocument, and the loaded elements are then counted from the database, not from the
 * document. Because that database is shared state, a test that reopens a job to check its content
 * clears the database first.
 */
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/database_services.h"
#include "app/import_run.h"
#include "app/job_saving.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

const std::string k_board = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno";

// The document over the real element database, Gerber import and job file, as the program runs:
// a board folder is imported, saved as a job and reopened.
class RealJobTest : public ShellHooksEnv {
protected:
    RealJobTest() : ShellHooksEnv(true) {}
    // The base environment comes up first, and the application globals are set before the document
    // is created. A missing board folder is a fatal failure here, so the test body does not run.
    void SetUp() override {
        ShellHooksEnv::SetUp();
        g_app_state = 2;
        g_app_mode = APP_MODE();
        doc = std::make_unique<CTarnDoc>();
        ASSERT_TRUE(std::filesystem::is_directory(k_board)) << k_board;
    }
    void TearDown() override {
        // The document goes before the base environment is taken down, so its destructor still
        // finds that environment in place. This also works if SetUp failed early, as resetting an
        // empty pointer does nothing.
        doc.reset();
        g_app_mode = APP_MODE();
        ShellHooksEnv::TearDown();
    }

    // Elements per layer over the unselected and selected tables.
    static std::map<int, int> layer_counts() {
        std::map<int, int> counts;
        for (int layer = 1; layer <= highest_layer_in_use(); ++layer) {
            // The first argument picks the table, 0 for unselected and 1 for selected. A layer
            // with 5 unselected and 2 selected elements counts as 7, so selection does not affect
            // the comparison.
            const int n = count_layer_set(0, LAYER_CHOOSER_BASE::range_of(layer, layer)) +
                          count_layer_set(1, LAYER_CHOOSER_BASE::range_of(layer, layer));
            // Empty layers get no entry, so the map's size is the number of layers in use and two
            // maps compare equal only if the same layers are filled.
            if (n)
                counts[layer] = n;
        }
        return counts;
    }

    TestFolder folder;
    std::unique_ptr<CTarnDoc> doc;
};

TEST_F(RealJobTest, ImportedBoardSavesAndReopensWithTheSameLayersAndCounts) {
    ASSERT_TRUE(doc->OnOpenDocument(k_board.c_str()));
    const std::map<int, int> imported = layer_counts();
    // Six Gerber layers and the drill program.
    ASSERT_EQ(imported.size(), 7u);

    const std::string saved = folder.file("arduino.bin");
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    ASSERT_TRUE(std::filesystem::exists(saved));

    // Without this, a reopen that loaded nothing could pass on the elements left from the import.
    clear_database(true, false);
    ASSERT_TRUE(layer_counts().empty());
    ASSERT_TRUE(doc->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(layer_counts(), imported);
}

TEST_F(RealJobTest, AFailedOpenKeepsTheJobThatWasLoaded) {
    ASSERT_TRUE(doc->OnOpenDocument((k_board + "/arduino-uno.cmp").c_str()));
    const std::map<int, int> before = layer_counts();
    // With nothing loaded beforehand, the final comparison would hold for two empty maps and prove
    // nothing.
    ASSERT_FALSE(before.empty());

    const std::string saved = folder.file("good.bin");
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    // The same job cut short: the header is right, the records end in the middle.
    const std::string bytes = folder.read("good.bin");
    folder.write("cut.bin", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(doc->OnOpenDocument(folder.file("cut.bin").c_str()));
    EXPECT_EQ(layer_counts(), before);
}

TEST_F(RealJobTest, SaveByBoardLayerWritesOneJobPerBoardLayer) {
    ASSERT_TRUE(doc->OnOpenDocument(k_board.c_str()));
    const std::map<int, int> imported = layer_counts();
    // Board layers 1, 2 and 3 for the first three layers; the others carry none.
    for (int layer = 1; layer <= 6; ++layer)
        layer_desc(layer).bnum = uint8_t(layer <= 3 ? layer : 0);
    g_base_name = folder.file("board").c_str();
    ASSERT_TRUE(save_by_board_layer());

    for (int board_layer = 1; board_layer <= 3; ++board_layer) {
        const CString path = board_layer_file_name(g_base_name, board_layer, "bin");
        // Leaves nothing from the import or the previous round, so the single layer found below
        // comes from this job file.
        clear_database(true, false);
        ASSERT_TRUE(doc->OnOpenDocument(path)) << path.GetString();
        const std::map<int, int> reopened = layer_counts();
        ASSERT_EQ(reopened.size(), 1u) << path.GetString();
        // Only the count is compared, not the layer number in the reopened job. The lookup by
        // board layer works because layers 1 to 3 were given their own numbers above.
        EXPECT_EQ(reopened.begin()->second, imported.at(board_layer)) << path.GetString();
    }
    // No layer was given board layer 4, so no job may be written for it.
    EXPECT_FALSE(std::filesystem::exists(board_layer_file_name(g_base_name, 4, "bin").GetString()));
}

} // namespace
