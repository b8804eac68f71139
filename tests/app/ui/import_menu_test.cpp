// File > Import > Directory... and Zip..., File > Open of a Gerber job file and a zip archive
// dropped on the view, driven through the running program's menu, dialogs and window: each road
// reaches the one import dispatcher and gives the board's layers.
#include "app/CCustomFileDialog.h"
#include "real_app_env.h"
#include "export/zip_folder.h"
#include "support/zip_writer.h"

#include "database/ELEMENT_TABLE.h"
#include "database/layer_sets.h"
#include "view/ui/CTarnView.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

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

    // Runs the command from its menu item with the file dialog answered by `chosen`.
    void run_with_choice(unsigned id, const std::string& chosen, int* dialogs) {
        g_modal_driver = [&](QDialog& dialog) {
            ++*dialogs;
            auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
            ASSERT_NE(open, nullptr);
            open->setDirectory(QString::fromStdString(fs::path(chosen).parent_path().string()));
            open->selectFile(QString::fromStdString(chosen));
            open->accept();
        };
        frame()->update_menu_states();
        QAction* action = frame()->action(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        g_modal_driver = nullptr;
        QApplication::processEvents();
    }
};

// The two commands sit in File > Import with their texts and key.
TEST_F(ImportMenuTest, ImportPopupOffersDirectoryAndZip) {
    QMenu* import = nullptr;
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
    int dialogs = 0;
    run_with_choice(33225, k_real_app_board, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(highest_layer_in_use(), 7) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "arduino-uno.cmp");
}

TEST_F(ImportMenuTest, ZipCommandImportsTheChosenArchive) {
    const std::string archive = folder.file("arduino.zip");
    ASSERT_TRUE(zip_folder(k_real_app_board.c_str(), archive.c_str()));
    int dialogs = 0;
    run_with_choice(33230, archive, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(highest_layer_in_use(), 7) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(7).name.GetString()), "arduino-uno.sts");
}

TEST_F(ImportMenuTest, FileOpenOfAGerberJobFileImportsItsFiles) {
    const std::string job = folder.file("board/board.gbrjob");
    fs::create_directories(fs::path(job).parent_path());
    for (const char* f : {"arduino-uno.gko", "arduino-uno.cmp"})
        fs::copy_file(k_real_app_board + "/" + f, folder.file(std::string("board/") + f));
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

} // namespace
