// The view always shows the job: after each action of a table (every road an import takes, the
// layer bar's show, hide, colour, negative, order and delete, undo, edits, a fill, step and
// repeat, a DRC run, marker and error navigation, view commands) the picture the view last
// painted is the picture a fresh drawing of the job gives in the same window. Between the action
// and the comparison only the events the action itself left are handled (as the event loop does
// before it waits); no input event comes, so nothing asks the view to paint but what the action
// changed. Small boards in a small window; the whole table (58 checks, one a fill and one a DRC
// run) runs in one program in about a second and a half.
#include "chosen_file_driver.h"
#include "real_app_env.h"
#include "view_mouse_events.h"
#include "view_shows_job.h"

#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/ui/CDRCErrorsDisplay.h"
#include "app/CFileImportDialog.h"
#include "app/automation_shell_members.h"
#include "app/dialogs/CDialogSR.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/drc_commands.h"
#include "app/polygon_merge_commands.h"
#include "components/PackageStore.h"
#include "database/layer_palette.h"
#include "editing/area_fill.h"
#include "fabrication/ui/fill_pages.h"
#include "foundation/BUSY_GUARD.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layers_table_rows.h"
#include "layers_dcodes/ui/CLayerColor.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "layers_dcodes/ui/CSetupLayers.h"
#include "member_call.h"
#include "support/outline_f_traces.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/markers.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CTarnView.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "support/checkout_paths.h"
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path k_fixtures = fs::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures";

class ViewFollowsJobTest : public RealAppEnv {
public:
    // The board's files, copied into the test's folder (imports write reports beside them).
    std::string file(const char* name) const { return folder.file(std::string("files/") + name); }
    CMainFrame* frame() { return app->main_frame(); }
    CTarnApp& program() { return *app; }
    CLayersToolbar* bar() { return CLayersToolbar::current(); }

    using RealAppEnv::menu;
    void layer_bar_command(unsigned id, std::vector<std::function<void(QDialog&)>> drives = {}) {
        menu(id, std::move(drives), true);
    }
    static std::function<void(QDialog&)> chosen(const std::string& path) {
        return [path](QDialog& d) { choose_file(d, path); };
    }
    void drop(const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        data.setUrls(urls);
        EXPECT_NE(drop_on_view(view, data), nullptr) << "the drop was taken";
    }
    // The first layer whose name ends with the text.
    static int layer_of(const char* suffix) {
        const int layer = layer_named_with_suffix(suffix);
        EXPECT_GT(layer, 0) << suffix << " among " << ::testing::PrintToString(layer_names());
        return layer;
    }
    void make_current(int layer) { bar()->click_layer(layer); }
    // F10, V on the layer's row, OK.
    void toggle_in_layers_table(int layer) {
        const bool was = LAYER_DESCRIPTORS[layer].is_visible();
        menu(32784, {[layer](QDialog& dialog) {
                 auto& table = dynamic_cast<CSetupLayers&>(dialog);
                 table.show();
                 QApplication::processEvents();
                 table.table()->setCurrentIndex(
                     table.table()->model()->index(layer - 1, k_col_traces));
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier);
                 QApplication::sendEvent(table.table(), &press);
                 dialog.accept();
             }});
        EXPECT_NE(LAYER_DESCRIPTORS[layer].is_visible(), was);
    }
    // The window, once shown and placed, does not cover the place it points at.
    void expect_off_place(QWidget* window, lPOINT at) {
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        QApplication::processEvents();
        const lPOINT pixel = db_to_screen(at.x, at.y);
        EXPECT_FALSE(window->frameGeometry().contains(view->mapToGlobal(QPoint(pixel.x, pixel.y))))
            << "the window covers the place it points at";
    }
    static std::vector<std::string> layer_names() {
        std::vector<std::string> names;
        for (int l = 1; l <= 255; ++l)
            if (layer_has_data(l))
                names.push_back(std::to_string(l) + ":" + layer_desc(l).name.str());
        return names;
    }

    CTarnView* view = nullptr;

protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        KRV::g_packages.clear();
        // A box an action shows while messages are on (the DRC run's own) is closed as it
        // appears.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (modal->inherits("QMessageBox"))
                    modal->close();
        });
        closer_.start(20);
    }
    void TearDown() override {
        // The IPC-2581 import brings the file's packages: later tests start without them.
        KRV::g_packages.clear();
        g_marker_list.clear();
        if (CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance())
            d->close();
        QApplication::processEvents();
        g_drc_violations.clear();
        set_messages_mode(0);
        RealAppEnv::TearDown();
    }
    QTimer closer_;
};

struct ViewAction {
    const char* name;
    std::function<void(ViewFollowsJobTest&)> run;
};

using T = ViewFollowsJobTest;

// In order: each action works on the job the ones before it left.
const ViewAction k_actions[] = {
    // Imports, every road.
    {"file_open", [](T& t) { t.menu(57601, {T::chosen(t.file("arduino-uno.sts"))}); }},
    {"import_gerber", [](T& t) { t.menu(32869, {T::chosen(t.file("arduino-uno.plc"))}); }},
    {"import_drill", [](T& t) { t.menu(32772, {T::chosen(t.file("arduino-uno.drd"))}); }},
    {"import_directory", [](T& t) { t.menu(33225, {T::chosen(t.file("folder"))}); }},
    {"drop_file_on_view", [](T& t) { t.drop({t.file("arduino-uno.gko")}); }},
    {"drop_files_on_window",
     [](T& t) {
         t.drop({t.file("arduino-uno.sts"), t.file("arduino-uno.drd")});
     }},
    {"drop_files_on_layer_row",
     [](T& t) { t.bar()->drop_files(40, {QString::fromStdString(t.file("arduino-uno.gko"))}); }},
    {"automation_import_directory",
     [](T& t) {
         install_shell_automation_members(t.program());
         const nlohmann::json answer = call_member("ImportDirectory", {t.file("folder")});
         EXPECT_TRUE(answer.is_string());
         QApplication::processEvents();
     }},
    {"import_odb", [](T& t) { t.menu(33256, {T::chosen(t.file("tiny_job.tgz"))}); }},
    {"import_ipc2581",
     [](T& t) {
         t.menu(33919, {T::chosen(t.file("panel.xml")), [](QDialog& d) {
                            auto* list = dynamic_cast<CComboBoxDlg*>(&d);
                            ASSERT_NE(list, nullptr);
                            list->combo()->setCurrentText("board");
                            d.accept();
                        }});
     }},
    {"show_all", [](T& t) { t.menu(32811); }},
    // The layer bar.
    {"hide_layer_by_double_click",
     [](T& t) { t.bar()->double_click_layer(T::layer_of(".sts"), Qt::NoModifier); }},
    {"show_layer_by_double_click",
     [](T& t) { t.bar()->double_click_layer(T::layer_of(".sts"), Qt::NoModifier); }},
    {"toggle_layer_with_enter",
     [](T& t) {
         t.make_current(T::layer_of(".drd"));
         EXPECT_TRUE(t.bar()->press_key(Qt::Key_Return));
     }},
    {"toggle_layer_back_with_enter", [](T& t) { EXPECT_TRUE(t.bar()->press_key(Qt::Key_Return)); }},
    {"show_range_with_shift_double_click",
     [](T& t) {
         t.make_current(1);
         t.bar()->double_click_layer(12, Qt::ShiftModifier);
     }},
    {"layer_menu_visible_off",
     [](T& t) {
         t.make_current(T::layer_of(".drd"));
         t.layer_bar_command(32919);
     }},
    {"layer_menu_visible_on", [](T& t) { t.layer_bar_command(32919); }},
    {"layer_colour",
     [](T& t) {
         t.make_current(T::layer_of(".sts"));
         t.layer_bar_command(32923, {[](QDialog& d) {
                                 auto& colour = dynamic_cast<CLayerColor&>(d);
                                 const int row = colour.colour_list()->currentRow();
                                 colour.colour_list()->setCurrentRow(row == 3 ? 5 : 3);
                                 d.accept();
                             }});
     }},
    {"layer_negative",
     [](T& t) {
         t.make_current(T::layer_of(".gko"));
         t.layer_bar_command(32921);
     }},
    {"layer_positive_again", [](T& t) { t.layer_bar_command(32921); }},
    // The Layers Table (F10): V on a row switches the layer's visibility.
    {"layers_table_hide", [](T& t) { t.toggle_in_layers_table(T::layer_of(".sts")); }},
    {"layers_table_show", [](T& t) { t.toggle_in_layers_table(T::layer_of(".sts")); }},
    // A change made by the layer operations alone, with no command around it to ask for a
    // redraw (as a script's member makes it): marking the view dirty is enough.
    {"layer_hidden_by_the_operation_alone",
     [](T&) {
         EXPECT_EQ(
             set_layer_state_bits(LAYER_CHOOSER_BASE::range_of(1, 1), false, LAYER_VISIBLE, false),
             1);
     }},
    {"layer_shown_by_the_operation_alone",
     [](T&) {
         EXPECT_EQ(
             set_layer_state_bits(LAYER_CHOOSER_BASE::range_of(1, 1), true, LAYER_VISIBLE, false),
             1);
     }},
    {"only_this_visible",
     [](T& t) {
         t.make_current(T::layer_of(".sts"));
         t.layer_bar_command(33592);
     }},
    {"all_layers_visible_again",
     [](T& t) {
         t.make_current(1);
         t.bar()->double_click_layer(60, Qt::ShiftModifier);
     }},
    {"move_layer_by_drag", [](T& t) { t.bar()->drop_layer(T::layer_of(".sts"), 1); }},
    {"undo_layer_move", [](T& t) { t.menu(57643); }},
    {"delete_layer_data",
     [](T& t) {
         t.make_current(T::layer_of(".sts"));
         t.layer_bar_command(33066);
     }},
    {"undo_layer_delete", [](T& t) { t.menu(57643); }},
    {"next_layer", [](T& t) { t.menu(32797); }},
    // View commands.
    {"zoom_up", [](T& t) { t.menu(32808); }},
    {"zoom_down", [](T& t) { t.menu(32809); }},
    {"display_in_white", [](T& t) { t.menu(33081); }},
    {"display_in_colour_again", [](T& t) { t.menu(33082); }},
    // Edits.
    {"select_all", [](T& t) { t.menu(57642); }},
    {"step_and_repeat",
     [](T& t) {
         t.menu(32864, {[](QDialog& dialog) {
                    auto* d = dynamic_cast<CDialogSR*>(&dialog);
                    ASSERT_NE(d, nullptr);
                    d->edit(CDialogSR::k_id_nx)->setText("2");
                    d->edit(CDialogSR::k_id_ny)->setText("1");
                    d->edit(CDialogSR::k_id_dx)->setText("4");
                    d->edit(CDialogSR::k_id_dy)->setText("0");
                    dialog.accept();
                }});
     }},
    {"undo_step_and_repeat", [](T& t) { t.menu(57643); }},
    {"delete_selection", [](T& t) { t.menu(32829); }},
    {"undo_delete", [](T& t) { t.menu(57643); }},
    {"convert_to_polygons",
     [](T& t) {
         t.make_current(T::layer_of(".gko"));
         t.menu(57642);
         t.menu(k_cmd_convert_to_polygons);
     }},
    {"undo_convert", [](T& t) { t.menu(57643); }},
    // A fill of the outline made into a fill polygon on the solder mask layer.
    {"solid_fill",
     [](T& t) {
         ASSERT_GT(copy_outline_as_f_traces(T::layer_of(".gko"), T::layer_of(".sts"), 901).size(),
                   4u);
         g_fill_setup = FILL_SETTINGS{};
         g_fill_setup.flags = 0;
         t.menu(33049, {[](QDialog& dialog) {
                    auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
                    sheet.set_active_page(3);
                    static_cast<QLineEdit*>(sheet.page(3)->field(CDCodePage::k_id_size))
                        ->setText("20 mil");
                    sheet.set_active_page(4);
                    static_cast<QLineEdit*>(sheet.page(4)->field(CPolyCircuitPage::k_id_clearance))
                        ->setText("8 mil");
                    sheet.accept();
                }});
         g_fill_setup = FILL_SETTINGS{};
     }},
    {"undo_fill", [](T& t) { t.menu(57643); }},
    {"clear_selection", [](T& t) { t.menu(1232); }},
    // A DRC run and its error navigator, on a small copper layer of pads too close together.
    {"new_job", [](T& t) { t.menu(57600); }},
    {"import_copper", [](T& t) { t.menu(32869, {T::chosen(t.file("pads.gtl"))}); }},
    {"drc_run",
     [](T& t) {
         DRC_PARAMETERS rules = make_drc_parameters();
         rules.trace_trace = rules.trace_pad = rules.pad_pad = int32_t(40 * g_db_units_per_mil);
         rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
         store_drc_parameters(rules);
         set_messages_mode(1);
         t.menu(k_cmd_run_raster_drc, {[](QDialog& d) { d.accept(); }});
         set_messages_mode(0);
         ASSERT_NE(CDRCErrorsDisplay::instance(), nullptr) << g_last_error_text.GetString();
         t.expect_off_place(CDRCErrorsDisplay::instance(), view_cursor());
     }},
    {"drc_next_error",
     [](T& t) {
         CDRCErrorsDisplay::instance()->press(CDRCErrorsDisplay::Next);
         t.expect_off_place(CDRCErrorsDisplay::instance(), view_cursor());
     }},
    {"drc_zoom_in", [](T&) { CDRCErrorsDisplay::instance()->press(CDRCErrorsDisplay::ZoomIn); }},
    {"drc_display_closed",
     [](T&) {
         CDRCErrorsDisplay::instance()->close();
         QApplication::processEvents();
     }},
    // Markers and their navigator.
    {"markers_navigator",
     [](T& t) {
         g_marker_list.clear();
         const lRECT box = extent_unselected_selected(true, true, true, nullptr);
         for (int i = 0; i < 3; ++i) {
             GX_MARKER m;
             m.kind = 1;
             m.layer = 1;
             m.box[0] = m.box[2] = box.xmin + (box.xmax - box.xmin) * (i + 1) / 4.0;
             m.box[1] = m.box[3] = box.ymin + (box.ymax - box.ymin) * (i + 1) / 4.0;
             add_marker(g_marker_list, m);
         }
         set_messages_mode(1);
         EXPECT_NE(CNavigateMarkersDlg::open("Markers", "marker", true, t.frame()), nullptr);
         set_messages_mode(0);
     }},
    {"marker_next", [](T&) { CNavigateMarkersDlg::instance()->press(CNavigateMarkersDlg::Next); }},
    {"marker_zoom_out",
     [](T&) { CNavigateMarkersDlg::instance()->press(CNavigateMarkersDlg::ZoomOut); }},
    {"markers_navigator_closed",
     [](T&) {
         CNavigateMarkersDlg::instance()->close();
         QApplication::processEvents();
     }},
    {"new_job_again", [](T& t) { t.menu(57600); }},
};

TEST_F(ViewFollowsJobTest, EveryActionEndsWithTheViewShowingTheJob) {
    fs::create_directories(folder.path() / "files/folder");
    for (const char* f :
         {"arduino-uno.gko", "arduino-uno.sts", "arduino-uno.plc", "arduino-uno.drd"})
        fs::copy_file(k_real_app_board + "/" + f, file(f));
    for (const char* f : {"arduino-uno.gko", "arduino-uno.drd"})
        fs::copy_file(k_real_app_board + "/" + f, file((std::string("folder/") + f).c_str()));
    fs::copy_file(k_fixtures / "odb/tiny_job.tgz", file("tiny_job.tgz"));
    fs::copy_file(k_fixtures / "ipc2581/panel.xml", file("panel.xml"));
    // Pads 30 mil apart, a row of them: a 40 mil rule finds each pair.
    folder.write("files/pads.gtl", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.05*%D10*X0Y0D03*X800Y0D03*"
                                   "X1600Y0D03*X1600Y800D03*M02*");

    // The command line's road: a board folder.
    start({file("folder")});
    ASSERT_FALSE(HasFatalFailure());
    view = CTarnView::current();
    frame()->resize(520, 400);
    view = focus_current_view();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(bar(), nullptr);
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();

    const auto expect_view_shows_job = [&](const char* name) {
        // The events the action left (a repaint request, a command it posted) are handled as
        // the event loop handles them before it waits for input; no input event comes.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        EXPECT_FALSE(g_view_dirty) << name << ": a change the view was not asked to draw";
        ::expect_view_shows_job(*view, name);
    };
    expect_view_shows_job("command_line_folder");
    EXPECT_GE(highest_layer_in_use(), 2);

    int checked = 1;
    for (const ViewAction& action : k_actions) {
        SCOPED_TRACE(action.name);
        action.run(*this);
        if (HasFatalFailure())
            return;
        expect_view_shows_job(action.name);
        ++checked;
    }
    EXPECT_GE(checked, 40);
}

// On a first start (the layer descriptors as the program starts, before any job) a board folder
// on the command line comes in with every layer shown; the caption names the job and tells
// whether it is modified.
TEST_F(ViewFollowsJobTest, FirstStartShowsEveryLayerAndTheCaptionNamesTheJob) {
    construct_layer_descs();
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    int layers = 0;
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_has_data(layer)) {
            ++layers;
            EXPECT_TRUE(LAYER_DESCRIPTORS[layer].is_visible()) << "layer " << layer;
        }
    EXPECT_EQ(layers, 7);
    // An imported board is not saved yet.
    EXPECT_EQ(frame()->windowTitle().toStdString(), "arduino-uno.bin[*] - " + g_app_title.str());
    EXPECT_TRUE(frame()->isWindowModified());
    int dialogs = 0;
    run_with_chosen_file(frame(), 57604, folder.file("saved.bin"), &dialogs); // File > Save As
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame()->windowTitle().toStdString(), "saved.bin[*] - " + g_app_title.str());
    EXPECT_FALSE(frame()->isWindowModified());
    run_menu_item(57642); // Select > All
    run_menu_item(32829); // Edit > Delete
    EXPECT_TRUE(frame()->isWindowModified()) << "an edit marks the caption";
    run_menu_item(57600); // File > New
    EXPECT_EQ(frame()->windowTitle().toStdString(), "Untitled[*] - " + g_app_title.str());
    EXPECT_FALSE(frame()->isWindowModified());
}

// A navigator opens off the place it points at (the markers navigator here; the DRC, points and
// net compare navigators place themselves the same way).
TEST_F(ViewFollowsJobTest, NavigatorsDoNotCoverThePlaceTheyPointAt) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    view = focus_current_view();
    ASSERT_NE(view, nullptr);
    const auto covered = [&](QWidget* window, lPOINT at) {
        const lPOINT pixel = db_to_screen(at.x, at.y);
        return window->frameGeometry().contains(view->mapToGlobal(QPoint(pixel.x, pixel.y)));
    };
    // A marker in the middle of the board, where a window centred on the main window would lie.
    g_marker_list.clear();
    const lRECT box = extent_unselected_selected(true, true, true, nullptr);
    GX_MARKER m;
    m.kind = 1;
    m.layer = 1;
    m.box[0] = m.box[2] = (box.xmin + box.xmax) / 2.0;
    m.box[1] = m.box[3] = (box.ymin + box.ymax) / 2.0;
    add_marker(g_marker_list, m);
    set_messages_mode(1);
    CNavigateMarkersDlg* markers = CNavigateMarkersDlg::open("Markers", "marker", true, frame());
    set_messages_mode(0);
    ASSERT_NE(markers, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(covered(markers, m.location()));
    markers->close();
    g_marker_list.clear();
    QApplication::processEvents();
}

// The contract under the table: marking the view dirty is all a change has to do. A paint that
// comes while redrawing is suspended (a long operation pumping events) shows the last picture
// and leaves the view dirty; the end of the suspension brings the new picture without anything
// else asking.
TEST_F(ViewFollowsJobTest, MarkingTheViewDirtyIsEnoughForItsRepaint) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    view = focus_current_view();
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    ASSERT_FALSE(g_view_dirty);
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    view->installEventFilter(&paints);

    g_view_dirty = 1;
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    EXPECT_FALSE(g_view_dirty);

    LAYER_DESCRIPTORS[1].state &= uint8_t(~LAYER_VISIBLE);
    count_redraw_lock(true);
    g_view_dirty = 1;
    view->repaint();
    EXPECT_TRUE(g_view_dirty) << "a paint under the lock draws nothing new";
    count_redraw_lock(false);
    QApplication::processEvents();
    EXPECT_FALSE(g_view_dirty);
    RgbFrame fresh;
    ASSERT_TRUE(render_view(fresh));
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(fresh));
    view->removeEventFilter(&paints);
    LAYER_DESCRIPTORS[1].state |= LAYER_VISIBLE;
}

// A marker's correction shows before it is inserted: a paint correction filled in its layer's
// colour, a scratch correction as its outline; an inserted one is no longer drawn.
TEST_F(ViewFollowsJobTest, MarkerCorrectionOutlinesAreDrawn) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    view = focus_current_view();
    ASSERT_NE(view, nullptr);
    const int layer = highest_layer_in_use();
    ASSERT_GT(layer, 0);
    set_layer_state_bits(LAYER_CHOOSER_BASE::range_of(layer, layer), true, LAYER_VISIBLE, false);
    QApplication::processEvents();
    // A box a third of the visible area wide in the middle of the view.
    const lRECT seen = g_view_box;
    const int32_t w = (seen.xmax - seen.xmin) / 6, h = (seen.ymax - seen.ymin) / 6;
    const lPOINT c((seen.xmin + seen.xmax) / 2, (seen.ymin + seen.ymax) / 2);
    const lRECT box{c.x - w, c.y - h, c.x + w, c.y + h};
    lPOLYGROUP_CHAIN correction;
    correction.assign_polygon(lPOLY(box));
    g_marker_list.clear();
    GX_MARKER m;
    m.kind = 0;
    m.layer = layer;
    m.box[0] = box.xmin;
    m.box[1] = box.ymin;
    m.box[2] = box.xmax;
    m.box[3] = box.ymax;
    GX_MARKER& marker = add_marker(g_marker_list, m);
    g_markers_shown = true;
    const auto differing = [&](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const QImage without = view->composed_image();
    const lPOINT middle = db_to_screen(c.x, c.y);
    const uint32_t rgb = layer_color(layer);
    const QRgb colour = qRgb(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));

    marker.set_outlines(correction, 1, 0);
    const QImage paint = view->composed_image();
    EXPECT_EQ((paint.pixel(middle.x, middle.y) ^ without.pixel(middle.x, middle.y)) & 0xFFFFFFu,
              colour & 0xFFFFFFu)
        << "a paint correction is filled in its layer's colour";
    const int filled = differing(paint, without);

    marker.set_outlines(correction, 0, 0);
    const QImage scratch = view->composed_image();
    EXPECT_EQ(scratch.pixel(middle.x, middle.y), without.pixel(middle.x, middle.y))
        << "a scratch correction is drawn as its outline";
    const int outline = differing(scratch, without);
    EXPECT_GT(outline, 0);
    EXPECT_LT(outline * 4, filled);

    marker.corrected = true;
    EXPECT_EQ(differing(view->composed_image(), without), 0) << "an inserted correction";
    g_markers_shown = false;
    g_marker_list.clear();
}

// The end of a long operation settles the crosshair's pen: red when the keyboard focus went
// elsewhere meanwhile (the layer box of a bar, say), grey when the view has it.
TEST_F(ViewFollowsJobTest, TheEndOfALongOperationShowsWhetherTheViewHasTheFocus) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    view = focus_current_view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->hasFocus());
    ASSERT_EQ(g_view_overlays.crosshair_pen, 0u);
    auto* box = new QLineEdit(frame());
    box->show();
    {
        BUSY_GUARD busy(1);
        box->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(view->hasFocus());
        EXPECT_EQ(g_view_overlays.crosshair_pen, 0u) << "a focus change inside the application";
    }
    EXPECT_EQ(g_view_overlays.crosshair_pen, 1u) << "the view lacks the focus";
    {
        BUSY_GUARD busy(1);
        view->setFocus();
        QApplication::processEvents();
    }
    EXPECT_EQ(g_view_overlays.crosshair_pen, 0u);
    delete box;
}

} // namespace
