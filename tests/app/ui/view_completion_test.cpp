// The view's remaining commands through the real program on real boards: screenful paging from
// View > Screenfuls against a test-only walk over the element boxes, the blankout areas of Setup
// > Exclusion Zones (insert and delete tools, show, mask file written and read back, delete
// all) drawn without leaving a pixel behind, and the Invalid Polygons criterion of the Selection
// bar with Select > Global.
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/aperture_services.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "foundation/coord_text.h"
#include "view/LayerPipeline.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/blankout_areas.h"
#include "view/distance_label.h"
#include "view/markers.h"
#include "view/recent_commands.h"
#include "view/screen_calibration.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CDlgAutoSnap.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class ViewCompletionTest : public RealAppEnv {
protected:
    void open(const std::string& path) {
        // Tools and switches other tests of the run left behind.
        g_active_tool.clear();
        g_pending_tool.clear();
        g_selection_state.set_type_filter_by_name("Any", false);
        g_crosshair_follows_mouse = true;
        start({path});
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        g_selection_state.set_type_filter_by_name("Any", false);
        g_limits.clear();
        g_blankouts_shown = false;
        g_active_tool.clear();
        ELEMENT_DISPLAY_MASK = 0xFF;
        RealAppEnv::TearDown();
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        send_mouse(view, type, p, button, buttons);
    }
    void drag(QPoint a, QPoint b) { send_drag(view, a, b); }
    void click(QPoint p) {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The picture the view shows now, overlays included.
    QImage picture() {
        view->refresh_layer_image();
        return view->composed_image();
    }
    // The file dialog's next answer.
    void answer_file(const std::string& path) {
        g_modal_driver = [path](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
            dialog.accept();
        };
    }

    CTarnView* view = nullptr;
};

// The boxes every element of the visible layers covers (either table; drill layers drawn as
// scratch over the others count too): pads, traces and arcs grown by half their aperture, polygons
// their outline's box.
std::vector<lRECT> shown_element_boxes() {
    std::vector<lRECT> boxes;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l) {
            if (!LAYER_DESCRIPTORS[l].is_visible())
                continue;
            for (SUBLAYER* sub = ELEMENT_TABLES[t].layers[l].head; sub; sub = sub->next)
                for (REGION* r = sub->first; r; r = r->next) {
                    if (!r->is_leaf())
                        continue;
                    const APERTURE* a = aperture_of_slot(r->slot);
                    const lPOINT size = a ? a->get_size(true) : lPOINT(0, 0);
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        ELEMENT_VALUE v;
                        v.load(DBP{r, i});
                        lRECT b;
                        if (r->kind == KIND_POLYGON) {
                            b = v.bounding_box();
                        } else {
                            b = r->kind == KIND_PAD     ? lRECT::of_point(v.point)
                                : r->kind == KIND_TRACE ? lRECT(v.seg)
                                                        : v.arc.bounding_box();
                            b.normalize();
                            b.inflate_xy((size.x + 1) / 2, (size.y + 1) / 2);
                        }
                        boxes.push_back(b);
                    }
                }
        }
    return boxes;
}

int32_t units(double pixels, double scale) {
    return int32_t(std::lround(pixels / scale));
}

// Test-only paging: every screenful of the box, rows left to right from the bottom, with the
// window less a 10 % margin as the step; the centres of those on which some element box meets
// the visible box. The view is left where it was.
std::vector<lPOINT> screenfuls_with_data(const lRECT& box) {
    const std::vector<lRECT> boxes = shown_element_boxes();
    const VIEW_WINDOW saved = g_view_window;
    const int32_t w = g_clip_size.w, h = g_clip_size.h, mx = w / 10, my = h / 10;
    const double sx = g_view_scale.sx, sy = g_view_scale.sy;
    const int32_t cx = g_window_centre.cx, cy = g_window_centre.cy;
    const double zoom = g_view_window.zoom;
    std::vector<lPOINT> out;
    lPOINT c(box.xmin + units(cx - mx, sx), box.ymin + units(cy - my, sy));
    for (int guard = 0; guard < 100000; ++guard) {
        set_view(zoom, c.x, c.y, false, false);
        for (const lRECT& b : boxes)
            if (!b.is_disjoint(g_view_box)) {
                out.push_back(c);
                break;
            }
        c.x += units(w - mx, sx);
        set_view(zoom, c.x, c.y, false, false);
        if (box.xmax <= g_view_box.xmin) {
            c = lPOINT(box.xmin + units(cx - mx, sx), c.y + units(h - my, sy));
            set_view(zoom, c.x, c.y, false, false);
            if (box.ymax <= g_view_box.ymin)
                break;
        }
    }
    set_view(saved.zoom, saved.centre.x, saved.centre.y, false, false);
    return out;
}

TEST_F(ViewCompletionTest, PagingVisitsTheScreenfulsThatShowDataInOrder) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(32808);
    run_menu_item(32808);
    const lRECT data = visible_extent();
    ASSERT_FALSE(data.is_inverted());
    const std::vector<lPOINT> expected = screenfuls_with_data(data);
    ASSERT_GE(expected.size(), 4u) << "the zoom shows the board in a few screenfuls";
    run_menu_item(32930);
    EXPECT_EQ(g_view_window.centre, expected[0]);
    for (size_t k = 1; k <= expected.size(); ++k) {
        run_menu_item(32931);
        EXPECT_EQ(g_view_window.centre, expected[k % expected.size()])
            << "screenful " << k << " at " << g_view_window.centre.x << ","
            << g_view_window.centre.y;
    }
    EXPECT_TRUE(view->hasFocus()) << "the view keeps the focus";
}

// With every kind hidden no screenful shows anything: the paging ends after one pass at the
// first screenful instead of running for ever.
TEST_F(ViewCompletionTest, PagingWithEverythingHiddenEndsAfterOnePass) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(32808);
    const lRECT data = visible_extent();
    for (unsigned id : {32802u, 32803u, 33221u})
        run_menu_item(id);
    ASSERT_EQ(ELEMENT_DISPLAY_MASK & (DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS), 0);
    const int32_t w = g_clip_size.w, h = g_clip_size.h;
    const lPOINT first(data.xmin + units(g_window_centre.cx - w / 10, g_view_scale.sx),
                       data.ymin + units(g_window_centre.cy - h / 10, g_view_scale.sy));
    for (unsigned id : {32930u, 32931u}) {
        QElapsedTimer timer;
        timer.start();
        run_menu_item(id);
        EXPECT_LT(timer.elapsed(), 60000);
        EXPECT_EQ(g_view_window.centre, first) << id;
    }
}

TEST_F(ViewCompletionTest, BlankoutsAreInsertedShownWrittenReadAndDeleted) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    CMainFrame* frame = app->main_frame();
    frame->update_menu_states();
    for (unsigned id : {33153u, 33154u, 33157u})
        EXPECT_FALSE(frame->action(id)->isEnabled()) << id << " needs an area";
    const QPoint a(300, 200), b(500, 400);
    mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    const QImage before = picture();

    run_menu_item(33155);
    ASSERT_EQ(g_active_tool.command, 33155u);
    EXPECT_TRUE(g_blankouts_shown) << "the insert tool shows the areas";
    drag(a, b);
    ASSERT_EQ(g_limits.size(), 1u);
    const lPOINT p = pixel_to_db(a.x(), a.y()), q = pixel_to_db(b.x(), b.y());
    const LIMITS area{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                      std::max(p.y, q.y)};
    EXPECT_EQ(g_limits.frames()[0], area);
    EXPECT_TRUE(app->document()->IsModified());
    const QImage shown = picture();
    EXPECT_NE(shown, before);
    // Hatching inside the area only: the picture away from it is unchanged.
    EXPECT_EQ(shown.copy(0, 0, 250, 150), before.copy(0, 0, 250, 150));
    run_menu_item(33155); // the tool ends

    frame->update_menu_states();
    EXPECT_TRUE(frame->action(33154)->isChecked());
    run_menu_item(33154);
    EXPECT_FALSE(g_blankouts_shown);
    EXPECT_EQ(picture(), before) << "hiding the areas leaves no pixel behind";
    run_menu_item(33154);

    // Written, all deleted, read back.
    const std::string path = folder.file("areas.msk");
    answer_file(path);
    run_menu_item(33153);
    {
        std::ifstream in(path);
        std::string header;
        std::getline(in, header);
        EXPECT_EQ(header, "Korvath mask file V1\r");
    }
    run_menu_item(33157);
    EXPECT_TRUE(g_limits.empty());
    frame->update_menu_states();
    EXPECT_FALSE(frame->action(33153)->isEnabled());
    answer_file(path);
    run_menu_item(33151);
    g_modal_driver = nullptr;
    ASSERT_EQ(g_limits.size(), 1u);
    EXPECT_EQ(g_limits.frames()[0], area);
    EXPECT_TRUE(g_blankouts_shown);

    // The delete tool's click inside the area takes it away.
    run_menu_item(33156);
    ASSERT_EQ(g_active_tool.command, 33156u);
    click((a + b) / 2);
    EXPECT_TRUE(g_limits.empty());
    EXPECT_EQ(picture().copy(0, 0, 250, 150), before.copy(0, 0, 250, 150));
}

// Setup > Advanced > Calibrate Screen: the reference square is placed as the job frame, its
// upper-right corner follows the pointer, the click measures it; the new densities land in the
// settings file and are in force after a restart.
TEST_F(ViewCompletionTest, CalibrationIsMeasuredStoredAndInForceAfterARestart) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    const double os_x = g_view_calibration.os_pixels_per_mm_x;
    run_menu_item(33189);
    ASSERT_EQ(g_active_tool.command, 33189u);
    EXPECT_EQ(g_view_overlays.frame_grab, 1) << "the upper-right corner follows the crosshair";
    const lRECT square = job_frame();
    const double side_mm = METRIC_UNITS ? 60.0 : 50.8;
    EXPECT_NEAR((square.xmax - square.xmin) * g_view_scale.sx,
                side_mm * g_view_calibration.pixels_per_mm_x, 1.0)
        << "the square shows at its true size on the calibration in force";
    // The user drags the corner to 1.5 times the size the screen showed: the screen is denser.
    const lPOINT ll = db_to_screen(square.xmin, square.ymin);
    const QPoint corner(ll.x + int(std::lround(side_mm * os_x * 1.5)),
                        ll.y - int(std::lround(side_mm * os_x * 1.5)));
    ASSERT_LT(corner.x(), view->width());
    ASSERT_GT(corner.y(), 0);
    click(corner);
    EXPECT_EQ(g_active_tool.command, 0u) << "the tool ends with the measurement";
    const double stored_x = g_stored_pixels_per_mm_x;
    EXPECT_NEAR(stored_x, os_x * 1.5, os_x * 0.02);
    EXPECT_EQ(g_app_settings.get(k_stored_pixels_per_mm_x), stored_x);

    stop();
    g_stored_pixels_per_mm_x = g_stored_pixels_per_mm_y = 0;
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_stored_pixels_per_mm_x, stored_x) << "kept in the settings file";
    EXPECT_EQ(g_view_calibration.pixels_per_mm_x, stored_x) << "in force after the restart";

    // Measured again within 2 % of the operating system's value: the stored value is cleared.
    run_menu_item(33189);
    const lRECT again = job_frame();
    const lPOINT start = db_to_screen(again.xmin, again.ymin);
    click(QPoint(start.x + int(std::lround(side_mm * os_x)),
                 start.y - int(std::lround(side_mm * os_x))));
    EXPECT_EQ(g_stored_pixels_per_mm_x, 0.0);
    EXPECT_EQ(g_app_settings.get(k_stored_pixels_per_mm_x), 0.0);
    stop();
    g_stored_pixels_per_mm_x = g_stored_pixels_per_mm_y = 0;
}

// The ids of a menu's items and the titles of its submenus, in order.
std::vector<std::string> menu_entries(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out.push_back("-");
        else if (a->menu())
            out.push_back("[" + a->text().toStdString() + "]");
        else
            out.push_back(std::to_string(a->data().toUInt()));
    }
    return out;
}

QAction* menu_action(QMenu* menu, unsigned id) {
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

// The right mouse button opens the menu of the situation: the two commands used last first,
// the crosshair mode checked as it is, the selection's submenus once something is selected;
// its items run through the main frame's routing.
TEST_F(ViewCompletionTest, RightClickMenuOffersRecentCommandsAndTheSituationsItems) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    clear_recent_commands();
    run_menu_item(33226); // Draw Layer Colors With XOR
    run_menu_item(32808); // Zoom Up: too common to be offered again
    run_menu_item(33363); // Intensity Contrast By RGB
    EXPECT_EQ(recent_commands(), (std::vector<uint32_t>{33363, 33226}));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(400, 300),
                            view->mapToGlobal(QPoint(400, 300)));
    QApplication::sendEvent(view, &event);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the right click opens a popup menu";
    const std::vector<std::string> entries = menu_entries(menu);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], "33363");
    EXPECT_EQ(entries[1], "33226");
    EXPECT_EQ(entries[2], "32933");
    EXPECT_EQ(menu_action(menu, 33226)->text().toStdString(), "Draw Layer Colors With &XOR");
    EXPECT_EQ(menu_action(menu, 33226)->isChecked(), g_xor_layer_colours);
    EXPECT_EQ(menu_action(menu, 32933)->isChecked(), g_crosshair_follows_mouse);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "[View Selection]"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "[Visibility]"), 1);
    EXPECT_EQ(entries.back(), "2");
    // Zoom Up from the menu zooms, as the main menu's item does.
    const double zoom = g_view_window.zoom;
    QAction* zoom_up = menu_action(menu, 32808);
    ASSERT_NE(zoom_up, nullptr);
    ASSERT_TRUE(zoom_up->isEnabled());
    zoom_up->trigger();
    menu->close();
    QApplication::processEvents();
    EXPECT_GT(g_view_window.zoom, zoom);
    EXPECT_EQ(recent_commands(), (std::vector<uint32_t>{33363, 33226}));

    // With a selection: its submenus and Draw To Flash.
    run_menu_item(1096);
    ASSERT_GT(count_selected_elements(), 1);
    std::unique_ptr<QMenu> selected(view->make_context_menu());
    const std::vector<std::string> with_selection = menu_entries(selected.get());
    EXPECT_EQ(std::count(with_selection.begin(), with_selection.end(), "[View Selection]"), 1);
    EXPECT_EQ(std::count(with_selection.begin(), with_selection.end(), "[Edit Selection]"), 1);
    EXPECT_EQ(std::count(with_selection.begin(), with_selection.end(), "33289"), 1);
    run_menu_item(33226);
    run_menu_item(33363);
    clear_recent_commands();
}

// Markers a check leaves on the first pads of the board's first layer: point markers, two with
// a correction square around their pad, and one measured pair. The navigator steps through them,
// Correct and Correct All insert each correction once, and closing it leaves the view as before.
TEST_F(ViewCompletionTest, MarkerNavigatorStepsCorrectsAndLeavesNoPixelBehind) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<lPOINT> pads;
    for (SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head; sub && pads.size() < 4; sub = sub->next)
        for (REGION* r = sub->first; r && pads.size() < 4; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i && pads.size() < 4; i = i->next)
                    pads.push_back(static_cast<PAD_ITEM*>(i)->pos);
    ASSERT_EQ(pads.size(), 4u);
    g_marker_list.clear();
    for (size_t k = 0; k < 3; ++k) {
        GX_MARKER m;
        m.kind = 1;
        m.layer = 1;
        m.text = "Pad check";
        m.box[0] = pads[k].x;
        m.box[1] = pads[k].y;
        m.paint = 1;
        if (k < 2)
            m.outline.assign_polygon(lPOLY(
                lRECT(pads[k].x - 5000, pads[k].y - 5000, pads[k].x + 5000, pads[k].y + 5000)));
        add_marker(g_marker_list, std::move(m));
    }
    add_pair_marker(g_marker_list, 1, 0, lRECT(pads[3].x, pads[3].y, pads[3].x + 30000, pads[3].y));
    const VIEW_WINDOW window = g_view_window;
    const QImage before = picture();
    const int polygons_before = layer_kind_counts_both(1, false).n[KIND_POLYGON];

    // The navigator shows itself only to a user (verbosity 1 or more), as a check opens it.
    EXPECT_EQ(CNavigateMarkersDlg::open("Pad Check", "finding", false), nullptr);
    g_verbosity = 1;
    CNavigateMarkersDlg* nav = CNavigateMarkersDlg::open("Pad Check", "finding", false);
    EXPECT_EQ(CNavigateMarkersDlg::open("Pad Check", "finding", false), nav) << "one instance";
    g_verbosity = 0;
    ASSERT_NE(nav, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(nav->caption_text(), "Pad Check: 1/4 findings");
    EXPECT_EQ(view_cursor(), pads[0]) << "the first marker is shown";
    EXPECT_NE(picture(), before) << "the markers are drawn";
    nav->press(CNavigateMarkersDlg::Next);
    EXPECT_EQ(view_cursor(), pads[1]);
    nav->press(CNavigateMarkersDlg::Previous);
    nav->press(CNavigateMarkersDlg::Previous);
    EXPECT_EQ(nav->caption_text(), "Pad Check: 4/4 findings") << "Previous wraps to the last";
    set_cursor(pads[2].x + 10, pads[2].y);
    nav->press(CNavigateMarkersDlg::Closest);
    EXPECT_EQ(view_cursor(), pads[2]);
    EXPECT_FALSE(nav->button(CNavigateMarkersDlg::Correct)->isEnabled())
        << "the third marker has no correction";

    nav->press(CNavigateMarkersDlg::First);
    ASSERT_TRUE(nav->button(CNavigateMarkersDlg::Correct)->isEnabled());
    nav->press(CNavigateMarkersDlg::Correct);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_POLYGON], polygons_before + 1);
    EXPECT_EQ(g_status_text.str(), "1 polygons inserted");
    EXPECT_FALSE(nav->button(CNavigateMarkersDlg::Correct)->isEnabled())
        << "a corrected marker cannot be inserted again";
    nav->press(CNavigateMarkersDlg::CorrectAll);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_POLYGON], polygons_before + 2)
        << "Correct All inserts only what was not corrected";
    EXPECT_FALSE(nav->button(CNavigateMarkersDlg::CorrectAll)->isEnabled());
    nav->press(CNavigateMarkersDlg::CorrectAll);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_POLYGON], polygons_before + 2);
    run_menu_item(57643); // Undo takes the Correct All step back
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_POLYGON], polygons_before + 1);

    // Closing puts the layers back; with the first correction undone too and the view where it
    // was, the picture is the one before the navigator opened, pixel for pixel.
    run_menu_item(57643);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_POLYGON], polygons_before);
    nav->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(CNavigateMarkersDlg::instance(), nullptr);
    EXPECT_FALSE(g_markers_shown);
    set_view(window.zoom, window.centre.x, window.centre.y, true, false);
    set_cursor(window.previous_centre.x, window.previous_centre.y);
    view->activateWindow();
    view->setFocus();
    QApplication::processEvents();
    g_view_dirty = 1;
    EXPECT_EQ(picture(), before) << "the markers leave no pixel behind";
    g_marker_list.clear();
}

// The distance label: the length between two points in the user's unit beside the second point
// and on the status line (the horizontal case by |dx|); taking it off leaves no pixel behind.
TEST_F(ViewCompletionTest, DistanceLabelIsDrawnAndTakenOffWithoutATrace) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    QApplication::processEvents();
    const QImage before = picture();
    const lPOINT c = g_view_window.centre;
    const CString text = draw_distance_label(c.x, c.y, c.x + 3000, c.y + 4000);
    EXPECT_STREQ(text.GetString(), format_db_length_d(5000).GetString());
    EXPECT_EQ(g_status_text.str(), text.str());
    const QImage shown = picture();
    EXPECT_NE(shown, before) << "the label is drawn";
    EXPECT_STREQ(draw_distance_label(c.x, c.y, c.x - 2500, c.y).GetString(),
                 format_db_length_d(2500).GetString());
    clear_distance_label();
    EXPECT_FALSE(g_distance_label.shown);
    EXPECT_EQ(picture(), before) << "the label leaves no pixel behind";
}

// Go > Closest Active Element > Auto-Snap: a tolerance that is no length keeps the dialog open
// with the parser's message; once active, the crosshair a tool starts from moves onto the
// closest element within the tolerance and stays where it is beyond it. Align moves it at any
// distance.
TEST_F(ViewCompletionTest, AutoSnapMovesTheCrosshairOnlyWithinItsTolerance) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    bool refused = false;
    std::string message;
    // The refusal's error box is read and closed as the user would close it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message += box->text().toStdString();
            box->close();
        }
    });
    closer.start(20);
    g_modal_driver = [&](QDialog& dialog) {
        auto* snap = qobject_cast<CDlgAutoSnap*>(&dialog);
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Auto-Snap");
        snap->active_box()->setChecked(true);
        snap->edit(1493)->setText("-5");
        dialog.accept();
        refused = dialog.result() != QDialog::Accepted;
        snap->edit(1493)->setText("0.02");
        dialog.accept();
    };
    run_menu_item(33285);
    g_modal_driver = nullptr;
    closer.stop();
    EXPECT_TRUE(refused) << "an invalid tolerance keeps the dialog open";
    EXPECT_NE(message.find("is not a valid"), std::string::npos) << message;
    ASSERT_TRUE(auto_snap_active());
    const int32_t tolerance = auto_snap_tolerance();
    EXPECT_EQ(tolerance, parse_length("0.02"));
    ASSERT_GT(tolerance, 0);

    // Beside the first pad of the board, within the tolerance: onto the nearest element.
    lPOINT pad;
    for (REGION* r = ELEMENT_TABLES[0].layers[1].head->first; r; r = r->next)
        if (r->kind == KIND_PAD && r->first_item()) {
            pad = static_cast<PAD_ITEM*>(r->first_item())->pos;
            break;
        }
    const lPOINT near(pad.x + tolerance / 3, pad.y);
    set_cursor(near.x, near.y);
    const lPOINT snapped = g_screen_grid.snap_cursor();
    EXPECT_EQ(snapped, view_cursor());
    EXPECT_NE(snapped, near) << "the crosshair moved onto an element";
    EXPECT_LE(std::hypot(double(snapped.x) - near.x, double(snapped.y) - near.y), tolerance);

    // Far from every element: it stays; Align takes it to the closest element all the same.
    const lRECT data = visible_extent();
    const lPOINT far(data.xmax + 20 * tolerance, data.ymax + 20 * tolerance);
    set_view(g_view_window.zoom, far.x, far.y, false, false);
    EXPECT_EQ(g_screen_grid.snap_cursor(), far);
    EXPECT_EQ(view_cursor(), far);
    run_menu_item(32938);
    EXPECT_NE(view_cursor(), far);
    set_auto_snap(false, tolerance);
}

// A board with one polygon that crosses itself and one that does not: the Invalid Polygons
// criterion of the Selection bar selects the first one, and the crossing is kept.
TEST_F(ViewCompletionTest, InvalidPolygonsCriterionSelectsTheSelfCrossingRegion) {
    const std::string path = folder.file("bowtie.gbr");
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n"
                           "G36*\nX0Y0D02*\nX10000Y10000D01*\nX10000Y0D01*\nX0Y10000D01*\n"
                           "X0Y0D01*\nG37*\n"
                           "G36*\nX20000Y0D02*\nX30000Y0D01*\nX30000Y10000D01*\nX20000Y10000D01*\n"
                           "X20000Y0D01*\nG37*\nM02*\n";
    open(path);
    ASSERT_FALSE(HasFatalFailure());
    auto* modes = app->main_frame()->findChild<QComboBox*>("control1120");
    ASSERT_NE(modes, nullptr);
    const int row = modes->findText("Invalid Polygons");
    ASSERT_GE(row, 0);
    modes->setCurrentIndex(row);
    emit modes->activated(row);
    g_selection_state.set_layer_scope(true);
    g_match_points = END_PTS::invalid();
    run_menu_item(1096);
    EXPECT_EQ(count_selected_elements(), 1);
    // The crossing lies in the middle of the bow tie.
    const lRECT polygons = extent_all_tables(false, false, true, 0);
    const int64_t mid_x = polygons.xmin + (polygons.xmax - polygons.xmin) / 6;
    EXPECT_NEAR(double(g_match_points.p1.x), double(mid_x), 2.0);
    EXPECT_NEAR(double(g_match_points.p1.y), (double(polygons.ymin) + polygons.ymax) / 2, 2.0);
}

} // namespace
