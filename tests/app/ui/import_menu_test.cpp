// File > Import > Directory... and Zip..., File > Open of a Gerber job file and a zip archive
// dropped on the view, driven through the running program's menu, dialogs and window: each road
// reaches the one import dispatcher and gives the board's layers. File > Open and the command
// line of a file under a name that does not tell its kind: its content decides, and a file of no
// importable kind is refused with a message naming it.
#include "app/CCustomFileDialog.h"
#include "chosen_file_driver.h"
#include "export/zip_folder.h"
#include "real_app_env.h"
#include "support/zip_writer.h"

#include "database/ELEMENT_TABLE.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "view/ui/CTarnView.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

class ImportMenuTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        start_program({});
    }
    CMainFrame* frame() { return app->main_frame(); }

    // Two layers of the board copied into the folder "board", for a Gerber job file beside them.
    void copy_job_files() {
        fs::create_directories(folder.path() / "board");
        for (const char* f : {"arduino-uno.gko", "arduino-uno.cmp"})
            fs::copy_file(k_real_app_board + "/" + f, folder.file(std::string("board/") + f));
    }

    // Runs the command from its menu item with the file dialog answered by `chosen`.
    void run_with_choice(unsigned id, const std::string& chosen, int* dialogs) {
        run_with_chosen_file(frame(), id, chosen, dialogs);
    }
};

// The two commands sit in File > Import with their texts and key.
TEST_F(ImportMenuTest, ImportPopupOffersDirectoryAndZip) {
    QMenu* import = nullptr;
    frame()->fill_menus();
    for (QAction* top : frame()->menuBar()->actions())
        if (top->text() == "&File")
            for (QAction* item : top->menu()->actions())
                if (item->menu() && item->text() == "&Import")
                    import = item->menu();
    ASSERT_NE(import, nullptr);
    QStringList texts;
    for (QAction* item : import->actions())
        texts << item->text();
    EXPECT_TRUE(texts.contains("Director&y...")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("&Zip...")) << texts.join("|").toStdString();
    EXPECT_EQ(frame()->action(33225)->shortcut(), QKeySequence("Ctrl+F4"));
}

TEST_F(ImportMenuTest, DirectoryCommandImportsTheChosenBoardFolder) {
    // A copy: the shared board folders must stay as they are whatever an import does.
    const std::string board = folder.file("arduino-uno");
    fs::copy(k_real_app_board, board);
    int dialogs = 0;
    run_with_choice(33225, board, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(highest_layer_in_use(), 7) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "arduino-uno.cmp");
}

// File > Import > Directory twice in a row on one board folder, as an interactive user: the only
// dialogs are the two folder choosers, the second starts in the folder imported first (the user
// just presses its button), nothing is written into the folder and nothing is asked (no report
// left there is offered as an input the second time).
struct TwiceImported {
    std::vector<std::string> starts;     // the folder choosers' start folders
    std::vector<std::string> boxes;      // any message box shown
    std::map<std::string, int> types[2]; // each run's layers: file name -> type
    bool untouched = false;
};

TwiceImported import_folder_twice(CMainFrame* frame, const std::string& board) {
    TwiceImported r;
    const auto listing = [&board] {
        std::string text;
        for (const auto& e : fs::directory_iterator(board))
            text += e.path().filename().string() + " " + std::to_string(e.file_size()) + "\n";
        return text;
    };
    const std::string before = listing();
    set_messages_mode(1);
    // A message box would wait for a click: any that appears is counted and closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&r] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            r.boxes.push_back(box->text().toStdString());
            box->reject();
        }
    });
    closer.start(20);
    g_modal_driver = [&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CCustomFileDialog*>(&dialog);
        if (!chooser) {
            r.boxes.push_back("a dialog that is no folder chooser");
            dialog.reject();
            return;
        }
        r.starts.push_back(chooser->directory().absolutePath().toStdString());
        if (r.starts.size() == 1)
            choose_file(dialog, board);
        else
            chooser->accept(); // the folder it starts in
    };
    for (int run = 0; run < 2; ++run) {
        const int first = highest_layer_in_use() + 1;
        frame->update_menu_states();
        frame->action(33225)->trigger();
        QApplication::processEvents();
        for (int l = first; l <= highest_layer_in_use(); ++l)
            r.types[run][fs::path(layer_desc(l).name.GetString()).filename().string()] =
                layer_desc(l).type;
    }
    g_modal_driver = nullptr;
    closer.stop();
    r.untouched = listing() == before;
    return r;
}

TEST_F(ImportMenuTest, DirectoryTwiceInARowShowsNoDialogButTheFolderChooser) {
    const std::string board = folder.file("arduino-uno");
    fs::copy(k_real_app_board, board);
    const TwiceImported r = import_folder_twice(frame(), board);
    ASSERT_EQ(r.starts.size(), 2u);
    EXPECT_EQ(fs::path(r.starts[1]), fs::path(board));
    EXPECT_TRUE(r.boxes.empty()) << r.boxes.front();
    EXPECT_EQ(highest_layer_in_use(), 14) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(8).name.GetString()), "arduino-uno.cmp");
    EXPECT_EQ(layer_desc(8).type, k_lt_cpu);
    EXPECT_EQ(r.types[1], r.types[0]);
    EXPECT_TRUE(r.untouched) << "written into the folder imported";
}

// The same with a KiCad board's plot folder: its layers typed by their attributes and the
// folder's job file on both runs.
TEST_F(ImportMenuTest, KicadPlotFolderTwiceInARowKeepsEveryLayersType) {
    const std::string board = folder.file("StickHub");
    fs::copy(QUILLON_TESTDATA_DIR "/kicad9/StickHub/gerber", board);
    const TwiceImported r = import_folder_twice(frame(), board);
    ASSERT_EQ(r.starts.size(), 2u);
    EXPECT_EQ(fs::path(r.starts[1]), fs::path(board));
    EXPECT_TRUE(r.boxes.empty()) << r.boxes.front();
    const std::map<std::string, int> expected = {{"StickHub-F_Cu.gtl", k_lt_cpu},
                                                 {"StickHub-B_Cu.gbl", k_lt_cpl},
                                                 {"StickHub-F_Mask.gts", k_lt_msu},
                                                 {"StickHub-B_Mask.gbs", k_lt_msl},
                                                 {"StickHub-F_Silkscreen.gto", k_lt_sku},
                                                 {"StickHub-B_Silkscreen.gbo", k_lt_skl},
                                                 {"StickHub-F_Paste.gtp", k_lt_spu},
                                                 {"StickHub-Edge_Cuts.gm1", k_lt_bol},
                                                 {"StickHub.drl", k_lt_dri}};
    for (int run = 0; run < 2; ++run)
        for (const auto& [file, type] : expected) {
            const auto it = r.types[run].find(file);
            ASSERT_NE(it, r.types[run].end()) << file << " in run " << run;
            EXPECT_EQ(layer_type_abbrev(it->second).str(), layer_type_abbrev(type).str())
                << file << " in run " << run;
        }
    EXPECT_EQ(r.types[1], r.types[0]);
    EXPECT_TRUE(r.untouched) << "written into the folder imported";
}

// File > Import > Zip... of an archive, and File > Open of one whose name does not tell its kind
// (its content does).
struct ZipRoadCase {
    const char* label;
    unsigned command;
    const char* name;
};

const ZipRoadCase k_zip_roads[] = {
    {"import_zip_command", 33230, "arduino.zip"},
    {"file_open_under_another_name", 57601, "arduino.dat"},
};

class ZipRoadTest : public ImportMenuTest, public ::testing::WithParamInterface<ZipRoadCase> {};

TEST_P(ZipRoadTest, ImportsTheChosenArchive) {
    const std::string archive = folder.file(GetParam().name);
    ASSERT_TRUE(zip_folder(k_real_app_board.c_str(), archive.c_str()));
    int dialogs = 0;
    run_with_choice(GetParam().command, archive, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(highest_layer_in_use(), 7) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(7).name.GetString()), "arduino-uno.sts");
}

INSTANTIATE_TEST_SUITE_P(Roads, ZipRoadTest, ::testing::ValuesIn(k_zip_roads),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImportMenuTest, FileOpenOfAGerberJobFileImportsItsFiles) {
    const std::string job = folder.file("board/board.gbrjob");
    copy_job_files();
    folder.write("board/board.gbrjob", R"({"FilesAttributes": [{"Path": "arduino-uno.gko"},)"
                                       R"({"Path": "arduino-uno.cmp"}]})");
    int dialogs = 0;
    run_with_choice(57601, job, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(highest_layer_in_use(), 2) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "arduino-uno.gko");
    EXPECT_EQ(layer_desc(1).type, k_lt_bol);
}

TEST_F(ImportMenuTest, ZipDroppedOnTheViewIsImported) {
    const std::string archive = folder.file("arduino.zip");
    ASSERT_TRUE(zip_folder(k_real_app_board.c_str(), archive.c_str()));
    auto* view = qobject_cast<CTarnView*>(frame()->view_area());
    ASSERT_NE(view, nullptr);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(archive))});
    const QPointF at(view->width() / 2, view->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    QApplication::processEvents();
    EXPECT_EQ(highest_layer_in_use(), 7) << g_last_error_text.GetString();
}

// A Gerber job file whose name does not tell its kind is told by its content.
TEST_F(ImportMenuTest, CommandLineGerberJobFileUnderAnotherNameImportsItsFiles) {
    const std::string job = folder.file("board/board.json");
    copy_job_files();
    folder.write("board/board.json", R"({"Header": {"GenerationSoftware": {"Vendor": "test"}},)"
                                     R"( "FilesAttributes": [{"Path": "arduino-uno.gko"},)"
                                     R"( {"Path": "arduino-uno.cmp"}]})");
    stop();
    start({job});
    EXPECT_EQ(highest_layer_in_use(), 2) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "arduino-uno.cmp");
}

// A Gerber file under a name no reader would take is read by its content, on the command line.
TEST_F(ImportMenuTest, CommandLineGerberUnderAnOddNameIsRead) {
    const std::string copy = folder.file("top_copper.data");
    fs::copy_file(k_real_app_board + "/arduino-uno.cmp", copy);
    stop();
    start({copy});
    EXPECT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "top_copper.data");
}

// Files of no recognised kind, and an aperture list opened on its own (it is read with the data
// files beside it), leave the job empty with a message naming the file.
struct RefusedOpenCase {
    const char* label;
    const char* file; // below the shared test data
    const char* message;
};

const RefusedOpenCase k_refused_opens[] = {
    {"gap_aperture_list", "gerbv/example/ekf/ekf.gap", "Cannot determine file type of '"},
    {"pick_and_place", "gerbv/example/pick-and-place/LED.xy", "Cannot determine file type of '"},
    {"binary_drill", "gerbv/example/protel-pnp/SE_SG_IF_V2.DRL", "Cannot determine file type of '"},
};

class RefusedOpenTest : public ImportMenuTest,
                        public ::testing::WithParamInterface<RefusedOpenCase> {};

TEST_P(RefusedOpenTest, FileOpenLeavesTheJobEmptyAndNamesTheFile) {
    const RefusedOpenCase& c = GetParam();
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + c.file;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    int dialogs = 0;
    run_with_choice(57601, path, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(highest_layer_in_use(), 0);
    const std::string error = g_last_error_text.GetString();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(fs::path(path).filename().string()), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedOpenTest, ::testing::ValuesIn(k_refused_opens),
                         [](const auto& info) { return std::string(info.param.label); });

// An RS-274D file opened with File > Open is read in the format its coordinates show.
TEST_F(ImportMenuTest, FileOpenReadsAnRs274dFile) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf/l1.off";
    int dialogs = 0;
    run_with_choice(57601, path, &dialogs);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "l1.off");
}

} // namespace
