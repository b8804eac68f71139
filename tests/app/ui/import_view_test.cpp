// Every import ends with all its layers in view, without Home: a board folder named on the
// command line, File > Open of several files and a folder dropped on the window, each through the
// program's own handlers over the real element database, import and layer pipeline; a KiCad
// board's ODB++ and IPC-2581 jobs chosen in their import dialogs (drawn without a mouse move,
// then saved and opened again with their nets). The first picture the view paints after the
// import is the one To Show All gives.
#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/modal_dialogs.h"

#include "chosen_file_driver.h"
#include "platform/ui/test_application.h"
#include "real_app_env.h"
#include "view_mouse_events.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_items.h"
#include "database/layer_operations.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/messages.h"
#include "platform/settings_folder.h"
#include "support/own_temp_root.h"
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

#include "support/checkout_paths.h"
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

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
    void expect_all_layers_in_first_picture(size_t layer_count, const char* capture,
                                            int least_coloured = 5000) {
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
        EXPECT_GT(coloured, least_coloured);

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

// Every leaf group's elements as "layer D-code kind net", sorted, with the count of each.
std::vector<std::string> layer_net_signature() {
    std::map<std::string, int> counts;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf() || r->kind == KIND_TEXT)
                        continue;
                    const int dcode =
                        r->slot < k_no_dcode_slot ? g_dcode_table.entries[r->slot].number : -1;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const int32_t* word = item_net_word(r->kind, i);
                        const std::string net = word && net_word_has_net(*word)
                                                    ? net_name(tag_id(*word)).str()
                                                    : std::string("-");
                        ++counts["L" + std::to_string(l) + " D" + std::to_string(dcode) + " k" +
                                 std::to_string(r->kind) + " " + net];
                    }
                }
    std::vector<std::string> out;
    for (const auto& [key, n] : counts)
        out.push_back(key + " x" + std::to_string(n));
    return out;
}

// A job of a CAD tool chosen in File > Import > ODB++... or IPC-2581... is drawn as soon as the
// import ends, without the mouse moving over the view.
struct JOB_ROAD {
    const char* name;
    unsigned command;
    const char* file; // under the KiCad boards' folder
};

void PrintTo(const JOB_ROAD& road, std::ostream* out) {
    *out << road.name;
}

class ImportedJobView : public ImportViewTest, public ::testing::WithParamInterface<JOB_ROAD> {};

TEST_P(ImportedJobView, IsDrawnWholeWhenTheImportEnds) {
    // The ODB++ import unpacks into the program's private temporary root.
    ASSERT_TRUE(use_own_temp_root("quillon-import-view"));
    start({});
    if (HasFatalFailure())
        return;
    const std::string job = std::string(QUILLON_TESTDATA_DIR) + "/kicad9/" + GetParam().file;
    int dialogs = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        choose_file(dialog, job);
    };
    app->main_frame()->update_menu_states();
    QAction* item = app->main_frame()->action(GetParam().command);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    g_modal_driver = nullptr;
    EXPECT_EQ(dialogs, 1) << "the import dialog only";
    // No mouse event from here on: the import's end alone makes the view paint. To Show All
    // keeps the origin in view, and the board lies 15 cm from it: a small part of the picture.
    first_paint.armed = true;
    expect_all_layers_in_first_picture(
        layers_with_data().size(), (std::string(GetParam().name) + "_first_picture.png").c_str(),
        1500);
    EXPECT_GT(layers_with_data().size(), 10u) << g_last_error_text.GetString();

    // Saved (in the job version that carries components) and opened again, every element
    // keeps its layer, D code and net.
    const int version = CTarnDoc::job_save_version();
    const bool blocks = CTarnDoc::job_save_blocks();
    ASSERT_TRUE(CTarnDoc::set_job_save_preferences(14, blocks));
    struct RESTORE {
        int version;
        bool blocks;
        ~RESTORE() { CTarnDoc::set_job_save_preferences(version, blocks); }
    } restore{version, blocks};
    const std::vector<std::string> before = layer_net_signature();
    ASSERT_GT(before.size(), 100u);
    const std::string saved = folder.file("kicad.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    const std::vector<std::string> after = layer_net_signature();
    std::vector<std::string> lost, gained;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(gained));
    EXPECT_TRUE(lost.empty() && gained.empty()) << "lost " << ::testing::PrintToString(lost)
                                                << "\ngained " << ::testing::PrintToString(gained);
}

INSTANTIATE_TEST_SUITE_P(
    KiCad, ImportedJobView,
    ::testing::Values(JOB_ROAD{"StickHub_odb", 33256, "StickHub/StickHub.zip"},
                      JOB_ROAD{"StickHub_ipc2581", 33919, "StickHub/StickHub.xml"}),
    [](const ::testing::TestParamInfo<JOB_ROAD>& info) { return std::string(info.param.name); });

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
