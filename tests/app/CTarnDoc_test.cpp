/*
 * Drives CTarnDoc and the job saving functions against real files in a scratch folder. The fixture
 * installs the test job's hooks, resets the global state and only then creates the document. The
 * tests set up layers through TestJob or a job file, call the document, and compare the layers,
 * the title and path, the modified flag and the error globals. Much of the state is global, so the
 * tests and TearDown put back what they change.
 */
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/document_services.h"
#include "app/job_saving.h"

#include "app/app_test_job.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include "database/DCODE_TABLE.h"
#include "database/job_file.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "export/BatchBitmap.h"
#include "foundation/exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string k_board = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno";
// Two flashes an inch apart: a small Gerber file for the unattended render.
const char k_render_board[] =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n";

// Each test gets a new fixture object, but the globals and shell hooks it sets outlive it. That is
// why SetUp sets them afresh and TearDown clears the hooks that SetUp or a test has filled.
class DocumentTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        job.install_foundation_hooks();
        g_app_state = 2;
        g_app_mode = APP_MODE();
        g_batch_exit_status = 0;
        g_view_dirty = 0;
        posted.clear();
        // The lambda holds this fixture's address, so TearDown must clear the hook before the
        // fixture goes away. Posted command ids are only recorded here; no command runs.
        shell_hooks().post_frame_command = [this](unsigned id) { posted.push_back(id); };
        // Created last, so that the constructor already finds the hooks and the reset globals.
        doc = std::make_unique<CTarnDoc>();
        // A fatal failure in SetUp skips the test body, so a missing test data folder stops even
        // the tests that do not read it.
        ASSERT_TRUE(std::filesystem::is_directory(k_board)) << k_board;
    }
    void TearDown() override {
        // The document goes first, while the hooks and the base environment are still there for
        // its destructor.
        doc.reset();
        shell_hooks().post_frame_command = nullptr;
        shell_hooks().quote_window_open = nullptr;
        g_app_mode = APP_MODE();
        FoundationTestEnv::TearDown();
    }
    // A job of the given layers saved as a job file in the scratch folder.
    std::string job_file(const std::string& name, const std::map<int, TestLayer>& layers) {
        const std::string path = folder.file(name);
        // EXPECT is used because ASSERT works only in functions that return void. The path is
        // returned even when the write fails.
        EXPECT_TRUE(TestJob::write_job(path, layers));
        return path;
    }
    static std::map<int, TestLayer> layers() { return TestJob::layers(); }

    TestJob job;
    TestFolder folder;
    std::unique_ptr<CTarnDoc> doc;
    std::vector<unsigned> posted;
};

TEST_F(DocumentTest, NewDocumentNamesTheJob) {
    EXPECT_STREQ(job_name(), "New_job");
    EXPECT_EQ(g_current_doc, doc.get());
    // The destructor has to clear the global pointer, or it would still point at a deleted
    // document.
    doc.reset();
    EXPECT_EQ(g_current_doc, nullptr);
}

TEST_F(DocumentTest, OpensAJobFileWhateverTheCaseOfItsExtension) {
    const std::map<int, TestLayer> job_layers{{1, {1, 10, "top"}}, {2, {2, 5, "bottom"}}};
    const std::string path = job_file("Board.BIN", job_layers);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(layers(), job_layers);
    EXPECT_STREQ(doc->GetPathName(), path.c_str());
    // The title is the file name alone, while the job name and the path name hold the full path.
    EXPECT_STREQ(doc->GetTitle(), "Board.BIN");
    EXPECT_STREQ(job_name(), path.c_str());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentTest, ImportsEveryFileOfABoardFolder) {
    ASSERT_TRUE(doc->OnOpenDocument(k_board.c_str()));
    size_t files = 0;
    // The expected count comes from the folder itself: each regular file adds 1 unless it is a
    // .json file or LICENSE. Any other kind of file added to this test data would have to import
    // as a layer, or be excluded here too.
    for (const auto& entry : std::filesystem::directory_iterator(k_board))
        files += entry.is_regular_file() && entry.path().extension() != ".json" &&
                 entry.path().filename() != "LICENSE";
    EXPECT_EQ(layers().size(), files) << "one layer per Gerber or drill file";
    // Saving goes to a job file named after the folder.
    EXPECT_STREQ(doc->GetPathName(), (k_board + ".bin").c_str());
}

TEST_F(DocumentTest, SavedJobReopensWithTheSameLayers) {
    ASSERT_TRUE(doc->OnOpenDocument(k_board.c_str()));
    const auto imported = layers();
    ASSERT_FALSE(imported.empty());
    // Set by hand, so that the cleared flag after saving must come from the save.
    doc->SetModifiedFlag(true);
    const std::string saved = folder.file("job.bin");
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_STREQ(sink.panes[1], ("Job saved to " + saved).c_str());

    // Assigning a new document directly would build it before the old one is destroyed. Both the
    // constructor and the destructor change g_current_doc, so the first document is deleted before
    // the second exists.
    CTarnDoc* first = doc.release();
    delete first;
    // Emptied so that the layers compared at the end can come only from the saved file, not from
    // the import.
    clear_database(true, false);
    doc = std::make_unique<CTarnDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(saved.c_str()));
    EXPECT_EQ(layers(), imported);
}

// A failed open keeps the job that was there, and its milestone; a damaged import has read two
// flashes when its coordinate runs out of range.
struct FailedOpenCase {
    // Becomes the last part of the test name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    const char* file;
    const char* content; // null: no file is made
    // 0 means that the error code is not compared for this case.
    int error_code;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class FailedOpenTest : public DocumentTest, public ::testing::WithParamInterface<FailedOpenCase> {};

TEST_P(FailedOpenTest, KeepsTheCurrentJob) {
    const FailedOpenCase& c = GetParam();
    const std::map<int, TestLayer> job_layers{{1, {1, 3, "top"}}, {4, {2, 7, "inner"}}};
    const std::string current = job_file("current.bin", job_layers);
    ASSERT_TRUE(doc->OnOpenDocument(current.c_str()));
    // The modified flag and the milestone are set up before the failing open, so that the test can
    // tell whether the open disturbed either of them.
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(save_milestone());
    // Keeps a copy of the name, because the check after the open compares it with the global,
    // which a faulty open could have changed.
    const CString milestone = g_temp_file;
    ASSERT_TRUE(std::filesystem::exists(milestone.GetString()));

    const std::string path = folder.file(c.file);
    if (c.content)
        folder.write(c.file, c.content);
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));

    EXPECT_EQ(layers(), job_layers);
    EXPECT_STREQ(job_name(), current.c_str());
    EXPECT_STREQ(doc->GetPathName(), current.c_str());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_STREQ(g_temp_file, milestone) << "the milestone survives a failed open";
    EXPECT_TRUE(std::filesystem::exists(milestone.GetString()));
    if (c.error_code) {
        EXPECT_EQ(g_last_error_code, c.error_code);
    }
    // The milestone file is meant to survive the failed open, so the test has to delete it itself.
    delete_milestone();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOpenTest,
    ::testing::Values(FailedOpenCase{"missing", "absent.gbr", nullptr, 25},
                      FailedOpenCase{"not_a_job", "fake.bin", "just some bytes\n", 61},
                      FailedOpenCase{"unknown_type", "notes.txt", "hello\n", 0},
                      FailedOpenCase{"damaged_import", "half.gbr",
                                     "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.05*%\nD10*\nX0Y0D03*\n"
                                     "X99999999999999Y0D03*\nM02*\n",
                                     0}),
    [](const auto& info) { return std::string(info.param.name); });

// An open that is put off still returns true. The only trace of it is the path in pending_file,
// and the layers set beforehand stay as they were.
TEST_F(DocumentTest, FileIsOnlyRememberedWhileTheFrameIsNotReady) {
    const std::string path = job_file("later.bin", {{3, {3, 3, "c"}}});
    const std::map<int, TestLayer> before{{1, {1, 2, "a"}}};
    TestJob::set_layers(before);
    shell_hooks().is_frame_ready = [] { return false; };
    EXPECT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_STREQ(doc->pending_file, path.c_str());
    EXPECT_EQ(layers(), before) << "nothing is reset before idle time opens the file";
    // TearDown above does not clear this hook, so the test does.
    shell_hooks().is_frame_ready = nullptr;
}

// Accepting the file depends on the hook being set, not on its answer: false only says that the
// window is closed. The open stores the path and posts one command.
TEST_F(DocumentTest, QuoteFileIsRememberedAndItsCommandPosted) {
    // The quote form is part of the program (its window is simply closed).
    shell_hooks().quote_window_open = [] { return false; };
    folder.write("request.XML", "<quote/>");
    ASSERT_TRUE(doc->OnOpenDocument(folder.file("request.XML").c_str()));
    EXPECT_STREQ(doc->quote_file, folder.file("request.XML").c_str());
    // Stops the test here if nothing was posted, since posted[0] would then read past the end.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], 33603u);
}

TEST_F(DocumentTest, QuoteFileWithoutTheQuoteFormIsRefusedAndTheJobStays) {
    const std::string path = job_file("kept.bin", {{1, {1, 4, "a"}}});
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    folder.write("request.rnq", "<quote/>");
    EXPECT_FALSE(doc->OnOpenDocument(folder.file("request.rnq").c_str()));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(layers().size(), 1u) << "the job stays";
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("request.rnq"), std::string::npos);
}

TEST_F(DocumentTest, RenderToBitmapResultIsTheBatchResult) {
    // This mode decides what a .txt file means. Here it is read as a parameter file for the
    // render, while the unknown_type case above opens a .txt without the mode and is refused.
    g_app_mode.render_to_bitmap = true;
    install_gerber_batch_importer();
    folder.write("board.gbr", k_render_board);
    // The names in the parameter file are relative, and the bitmap is expected beside p.txt in the
    // scratch folder.
    folder.write("p.txt", "Gerber=board.gbr\noutput=board.bmp\ndpi=100\n");
    ASSERT_TRUE(doc->OnOpenDocument(folder.file("p.txt").c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(g_batch_exit_status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.file("board.bmp")));

    // Without an output the parameter file renders nothing.
    folder.write("q.txt", "Gerber=board.gbr\n");
    EXPECT_FALSE(doc->OnOpenDocument(folder.file("q.txt").c_str()));
    EXPECT_EQ(g_batch_exit_status, 1) << "a failed render must not end as a success";
    // The importer and the database are global and TearDown above leaves them alone, so they are
    // cleared here for the tests that follow.
    g_batch_gerber_importer = nullptr;
    clear_database(true, true);
}

// OnRevertToSaved returns true for both answers, so only the layer count tells them apart. The
// file holds 1 layer and the edit adds a second: No leaves 2, Yes reads the file again and leaves
// 1.
TEST_F(DocumentTest, RevertToSavedAsksWhenModified) {
    const std::string path = job_file("saved.bin", {{1, {1, 4, "a"}}});
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    std::map<int, TestLayer> edited = layers();
    edited[2] = {2, 9, "edit"};
    TestJob::set_layers(edited);
    doc->SetModifiedFlag(true);
    sink.next_answer = IDNO;
    EXPECT_TRUE(doc->OnRevertToSaved());
    EXPECT_EQ(layers().size(), 2u) << "No keeps the job";
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(std::string(sink.boxes.back().text).find("Discard all changes"), std::string::npos);
    sink.next_answer = IDYES;
    EXPECT_TRUE(doc->OnRevertToSaved());
    EXPECT_EQ(layers().size(), 1u);
}

TEST_F(DocumentTest, MilestoneSaveAndRevert) {
    EXPECT_FALSE(CTarnDoc::CanRevertToMilestone());
    TestJob::set_layers({{1, {1, 4, "a"}}});
    doc->OnSaveMilestone();
    ASSERT_TRUE(CTarnDoc::CanRevertToMilestone());
    // Copied because the name is needed after the document has been destroyed, to check that its
    // file is gone.
    const CString milestone = g_temp_file;
    TestJob::set_layers({{1, {1, 4, "a"}}, {5, {5, 1, "later"}}});
    doc->SetModifiedFlag(true);
    // The milestone was saved with layer 1 only, so reverting drops layer 5. It also clears the
    // modified flag set just before.
    doc->OnRevertToMilestone();
    EXPECT_EQ(layers(), (std::map<int, TestLayer>{{1, {1, 4, "a"}}}));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_STREQ(sink.panes[1], "Milestone restored");
    doc.reset();
    EXPECT_FALSE(std::filesystem::exists(milestone.GetString())) << "the document deletes it";
}

TEST_F(DocumentTest, SaveByBoardLayerWritesOneJobPerBoardLayer) {
    // The first value of a TestLayer is its board layer. Layers 1 and 2 share board layer 2 and go
    // together into panel(L2).bin, and layer 3 goes into panel(L5).bin. Layer 4 has board layer 0,
    // which means none, so it is not saved and the message counts 2 files.
    TestJob::set_layers(
        {{1, {2, 5, "a"}}, {2, {2, 6, "b"}}, {3, {5, 7, "c"}}, {4, {0, 8, "none"}}});
    g_base_name = folder.file("panel").c_str();
    ASSERT_TRUE(save_by_board_layer());
    ASSERT_FALSE(sink.boxes.empty());
    // Taken before the job files are read back, so that nothing the reading does to the sink can
    // change it.
    const std::string saved_text = sink.boxes.back().text.str();
    EXPECT_EQ(TestJob::read_job(folder.file("panel(L2).bin")),
              (std::map<int, TestLayer>{{1, {2, 5, "a"}}, {2, {2, 6, "b"}}}));
    EXPECT_EQ(TestJob::read_job(folder.file("panel(L5).bin")),
              (std::map<int, TestLayer>{{3, {5, 7, "c"}}}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("panel(L0).bin")));
    EXPECT_EQ(saved_text, "2 files saved: " + folder.file("panel") + "...");
}

TEST_F(DocumentTest, SaveByBoardLayerWithoutBoardLayersSucceedsWithNothing) {
    // The only layer has board layer 0, so there is nothing to write. That counts as success and
    // leaves the folder empty.
    TestJob::set_layers({{1, {0, 5, "a"}}});
    g_base_name = folder.file("empty").c_str();
    EXPECT_TRUE(save_by_board_layer());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(DocumentTest, SavingIsRefusedWhileTheConnectivityToolHoldsAResult) {
    TestJob::set_layers({{1, {1, 1, "a"}}});
    job.connectivity_result = true;
    // The refusal must come before the file is created: besides the error code, the test checks
    // that no x.bin exists.
    EXPECT_FALSE(doc->OnSaveDocument(folder.file("x.bin").c_str()));
    EXPECT_EQ(g_last_error_code, 176);
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.bin")));
}

TEST_F(DocumentTest, SavePreferencesStayWithinTheirRange) {
    EXPECT_TRUE(CTarnDoc::set_job_save_preferences(14, true));
    EXPECT_EQ(CTarnDoc::job_save_version(), 14);
    EXPECT_TRUE(CTarnDoc::job_save_blocks());
    // A version out of range is refused as a whole. After the calls with 15 and 1, the version is
    // still the 14 set before.
    EXPECT_FALSE(CTarnDoc::set_job_save_preferences(15, false));
    EXPECT_FALSE(CTarnDoc::set_job_save_preferences(1, false));
    EXPECT_EQ(CTarnDoc::job_save_version(), 14);
    EXPECT_TRUE(CTarnDoc::set_job_save_preferences(12, false));
    EXPECT_FALSE(CTarnDoc::job_save_blocks());
}

TEST_F(DocumentTest, ChangeNotificationRepaintsOnlyWhatChanged) {
    // The second argument asks for the repaint. With false the document only becomes modified, and
    // with true the view is also marked dirty and invalidated once.
    notify_data_changed(false, false);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(job.view_invalidations, 0);
    notify_data_changed(false, true);
    EXPECT_EQ(g_view_dirty, 1);
    EXPECT_EQ(job.view_invalidations, 1);
    // Without a view, invalidate_view must do nothing, so the count stays at 1.
    job.view_exists = false;
    invalidate_view();
    EXPECT_EQ(job.view_invalidations, 1);
    // The edit bracket is one undo step of the job: a D code defined inside it goes with Undo.
    TestJob::set_layers({{1, {1, 2, "a"}}});
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 800;
    // true opens the edit bracket and false closes it. Only after closing is there a step to undo.
    begin_or_end_edit(true);
    ASSERT_TRUE(define_dcode(round, 40));
    begin_or_end_edit(false);
    ASSERT_TRUE(undo_available());
    ASSERT_TRUE(undo_last_step());
    EXPECT_FALSE(dcode_has_size(40));
    // Nothing is left to undo after one step, which shows that the bracket made a single step and
    // that setting the layers made none of its own.
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(layers(), (std::map<int, TestLayer>{{1, {1, 2, "a"}}}));
}

TEST(ElementCounts, Describe) {
    // The 4 is the pads. Traces are the 2 plus the 1, and that 1 is also given as the arcs, hence
    // "3 traces (1 arcs)". Paths come from counts[4] and are mentioned only when that is not zero,
    // so the first texts end with the pads.
    int32_t counts[6] = {4, 2, 1, 0, 0, 0};
    EXPECT_STREQ(describe_element_counts(counts), "3 traces (1 arcs), 0 polygons, 4 pads");
    EXPECT_STREQ(describe_element_counts_short(counts), "3, 0, 4");
    counts[4] = 2;
    EXPECT_STREQ(describe_element_counts(counts), "3 traces (1 arcs), 0 polygons, 4 pads, 2 paths");
    EXPECT_STREQ(describe_element_counts_short(counts), "3, 0, 4, 2");
    EXPECT_STREQ(board_layer_file_name("C:\\jobs\\a", 2, "bin"), "C:\\jobs\\a(L2).bin");
}

} // namespace
