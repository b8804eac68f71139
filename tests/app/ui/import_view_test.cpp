// Every import ends with all its layers in view, without Home: a board folder named on the
// command line, File > Open of several files and a folder dropped on the window, each through the
// program's own handlers over the real element database, import and layer pipeline. The first
// picture the view paints after the import is the one To Show All gives.
#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/modal_dialogs.h"

#include "platform/ui/test_application.h"
#include "real_app_env.h"
#include "view_mouse_events.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "platform/settings_folder.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/ui/CTarnView.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string& k_board = k_real_app_board;

// Keeps the first picture the view paints once armed: the paint shows the layer image that
// refresh_layer_image leaves, so refreshing just before it gives exactly what is painted.
class FirstPaint : public QObject {
public:
    bool armed = false;
    int paints = 0;
    QImage image;
    double zoom = 0;
    lPOINT centre;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint) {
            if (++paints == 1) {
                auto* view = static_cast<CTarnView*>(object);
                view->refresh_layer_image();
                image = view->layer_image();
                zoom = g_view_window.zoom;
                centre = g_view_window.centre;
            }
        }
        return false;
    }
};

class ImportViewTest : public RealAppEnv {
protected:
    // Starts the program with the arguments as its command line and lets it show its window
    // (an empty view painted first, as the event loop does before idle time comes).
    void start(std::vector<std::string> args) {
        start_program(std::move(args));
        if (HasFatalFailure())
            return;
        view = qobject_cast<CTarnView*>(app->main_frame()->view_area());
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
        view->installEventFilter(&first_paint);
    }

    QWidget* drag_and_drop(QMimeData& data) { return drop_on_view(view, data); }

    // The layers holding data in the unselected or selected table.
    static std::vector<int> layers_with_data() {
        std::vector<int> layers;
        for (int layer = 1; layer <= 255; ++layer)
            if (element_table(0).layers[layer].has_data() ||
                element_table(1).layers[layer].has_data())
                layers.push_back(layer);
        return layers;
    }

    // After an import: the first picture painted shows every imported layer whole, and it is
    // the picture To Show All gives.
    void expect_all_layers_in_first_picture(size_t layer_count, const char* capture) {
        const std::vector<int> layers = layers_with_data();
        EXPECT_EQ(layers.size(), layer_count);
        QApplication::processEvents();
        ASSERT_GE(first_paint.paints, 1) << "the import made the view paint";
        ASSERT_FALSE(first_paint.image.isNull());
        for (int layer : layers) {
            const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(layer, layer);
            const lRECT box = extent_unselected_selected(true, true, true, &one);
            ASSERT_FALSE(box.is_inverted()) << "layer " << layer;
            EXPECT_TRUE(g_view_box.contains_rect(box))
                << "layer " << layer << " lies outside the view";
        }
        // The data are drawn: a good share of the picture is coloured.
        int coloured = 0;
        for (int y = 0; y < first_paint.image.height(); y += 2)
            for (int x = 0; x < first_paint.image.width(); x += 2)
                coloured += (first_paint.image.pixel(x, y) & 0xFFFFFF) != 0;
        EXPECT_GT(coloured, 5000);

        const std::filesystem::path shots =
            std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "ui_captures";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(
            app->main_frame()->grab().save(QString::fromStdString((shots / capture).string())));

        // Home changes nothing.
        ASSERT_TRUE(app->commands().dispatch(32811));
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(g_view_window.zoom, first_paint.zoom);
        EXPECT_EQ(g_view_window.centre, first_paint.centre);
        EXPECT_EQ(view->layer_image(), first_paint.image)
            << "the first picture after the import is the picture To Show All gives";
    }

    CTarnView* view = nullptr;
    FirstPaint first_paint;
};

TEST_F(ImportViewTest, BoardFolderOnTheCommandLineIsShownWholeInTheFirstPicture) {
    start({k_board});
    if (HasFatalFailure())
        return;
    // Idle time opens the folder the command line named, once the window is ready.
    app->OnIdle();
    EXPECT_TRUE(app->document()->pending_file.IsEmpty());
    first_paint.armed = true;
    // Six Gerber layers and the drill program.
    expect_all_layers_in_first_picture(7, "arduino_command_line_first_picture.png");
}

TEST_F(ImportViewTest, FileOpenOfSeveralFilesShowsThemAll) {
    start({});
    if (HasFatalFailure())
        return;
    const char* const files[] = {"arduino-uno.gko", "arduino-uno.cmp", "arduino-uno.sol",
                                 "arduino-uno.drd"};
    int dialogs = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles) << "several files may be chosen";
        open->setDirectory(QString::fromStdString(k_board));
        auto* name = open->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QString text;
        for (const char* file : files)
            text += QString("\"%1\" ").arg(file);
        name->setText(text.trimmed());
        ASSERT_EQ(open->selectedFiles().size(), 4);
        open->accept();
    };
    ASSERT_TRUE(app->commands().dispatch(57601));
    first_paint.armed = true;
    EXPECT_EQ(dialogs, 1);
    // One after another: the status tells of the last.
    EXPECT_EQ(std::string(g_status_text), "Imported " + k_board + "/arduino-uno.drd");
    expect_all_layers_in_first_picture(4, "arduino_file_open_several_first_picture.png");
}

TEST_F(ImportViewTest, FolderDroppedOnTheViewIsShownWhole) {
    start({});
    if (HasFatalFailure())
        return;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(k_board))});
    ASSERT_EQ(drag_and_drop(data), view) << "the view takes one file or folder";
    first_paint.armed = true;
    expect_all_layers_in_first_picture(7, "arduino_dropped_folder_first_picture.png");
}

// Several files dropped on the window join the job together; none replaces the one before it.
TEST_F(ImportViewTest, SeveralFilesDroppedOnTheWindowAreAllImported) {
    start({});
    if (HasFatalFailure())
        return;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(k_board + "/arduino-uno.gko")),
                  QUrl::fromLocalFile(QString::fromStdString(k_board + "/arduino-uno.plc")),
                  QUrl::fromLocalFile(QString::fromStdString(k_board + "/arduino-uno.stc"))});
    ASSERT_EQ(drag_and_drop(data), app->main_frame())
        << "the view refuses several files; the main window takes them";
    first_paint.armed = true;
    expect_all_layers_in_first_picture(3, "arduino_dropped_files_first_picture.png");
}

// Edits of the element store reach the program: a layer selected through the pending table is
// painted at once and marks the job modified; a layer leaving the selection needs a full drawing,
// which the store's repaint request brings without anything else touching the view.
TEST_F(ImportViewTest, StoreEditsRepaintTheViewAndMarkTheJobModified) {
    start({k_board});
    if (HasFatalFailure())
        return;
    app->OnIdle();
    QApplication::processEvents();
    ASSERT_FALSE(view->layer_image().isNull());
    app->document()->SetModifiedFlag(false);
    constexpr int layer = 2;

    ELEMENT_TABLES[2].layers[layer].move_from(ELEMENT_TABLES[0].layers[layer], false, false);
    refresh_highest_layers(0xF);
    ASSERT_GT(commit_pending_redraw(true, false, false), 0);
    EXPECT_TRUE(app->document()->IsModified()) << "the change reached the document";
    QApplication::processEvents();
    RgbFrame full;
    ASSERT_TRUE(render_view(full));
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(full));

    ELEMENT_TABLES[3].layers[layer].move_from(ELEMENT_TABLES[1].layers[layer], false, false);
    refresh_highest_layers(0xF);
    ASSERT_GT(commit_pending_swapped(true, false, false), 0);
    ASSERT_TRUE(element_table(0).layers[layer].has_data()) << "the layer is unselected again";
    first_paint.armed = true;
    QApplication::processEvents();
    EXPECT_EQ(first_paint.paints, 1) << "the store asked the view to paint";
    ASSERT_TRUE(render_view(full));
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(full));
}

} // namespace
