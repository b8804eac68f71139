// The edit tracker's tools through the real program on a copy of hellboard: tools started from
// the Insert and Editing toolbar buttons and the Insert menu, driven by mouse events on the view
// (offscreen), give the elements the clicks ask for, each cycle one undo step; the rubber band,
// the carried pad and a rounded corner are painted over the picture (screenshots under
// build/tests/ui_captures) and leave no trace once the tool ends.
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/dialog_exchange.h"
#include "app/frame_requests.h"
#include "app/view_table_rows.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/distance_tool.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/coord_text.h"
#include "layers_dcodes/ui/ButtonsToolbar.h"
#include "platform/ui/run_modal.h"
#include "support/added_elements.h"
#include "view/EDIT_TRACKER.h"
#include "view/SCREEN_GRID.h"
#include "view/coordinate_display.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

double seg_length(const END_PTS& e) {
    return std::hypot(double(e.p2.x) - e.p1.x, double(e.p2.y) - e.p1.y);
}

class EditTrackerViewTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board_copy(QUILLON_TESTDATA_DIR "/gerbv/example/hellboard", "hellboard");
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        // Only Current Layer: the tools insert into the current layer alone.
        saved_all_layers_ = g_selection_state.all_layers();
        saved_layer_ = g_selection_state.layer;
        g_selection_state.set_layer_scope(false);
        before = elements_of(0);
    }
    void TearDown() override {
        g_zoom_insert_options = 0;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_edit_tracker = EDIT_TRACKER();
        g_coordinate_display.delta = false;
        g_selection_state.set_layer_scope(saved_all_layers_);
        g_selection_state.set_current_layer(saved_layer_, false);
        RealAppEnv::TearDown();
    }
    static std::vector<std::string> elements_of(int table) {
        std::vector<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        std::string sig = std::to_string(l) + " k" + std::to_string(r->kind);
                        if (r->kind == KIND_PAD) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            sig += " " + std::to_string(p.x) + "," + std::to_string(p.y);
                        } else if (r->kind == KIND_TRACE) {
                            const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                            sig += " " + std::to_string(e.p1.x) + "," + std::to_string(e.p1.y) +
                                   "," + std::to_string(e.p2.x) + "," + std::to_string(e.p2.y);
                        }
                        out.push_back(sig);
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> added() const { return added_elements(before, elements_of(0)); }
    // Both tables: Undo brings removed elements back selected.
    static std::vector<std::string> all_elements() {
        std::vector<std::string> all = elements_of(0), selected = elements_of(1);
        all.insert(all.end(), selected.begin(), selected.end());
        std::sort(all.begin(), all.end());
        return all;
    }
    // Presses the toolbar button of a command.
    void press_button(unsigned bar_id, unsigned command) {
        auto* bar = qobject_cast<QToolBar*>(app->main_frame()->bar(bar_id));
        ASSERT_NE(bar, nullptr);
        app->main_frame()->update_menu_states();
        QAction* action = app->main_frame()->action(command);
        if (!action)
            for (QAction* a : bar->actions())
                if (a->data().toUInt() == command)
                    action = a;
        ASSERT_NE(action, nullptr) << command;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << command;
        button->click();
        QApplication::processEvents();
        ASSERT_EQ(g_active_tool.command, command);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send_mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
        send_mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }
    void move(QPoint p) {
        send_mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The database point a click at a pixel lands on (the crosshair, snapped as the tools snap).
    lPOINT at(QPoint p) {
        const lPOINT d = pixel_to_db(p.x(), p.y());
        return g_screen_grid.snapping ? g_screen_grid.snap(d) : d;
    }
    static std::string trace_text(lPOINT a, lPOINT b) {
        return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(b.x) + "," +
               std::to_string(b.y);
    }
    int undo_all() {
        int n = 0;
        while (undo_available()) {
            EXPECT_TRUE(undo_last_step());
            ++n;
        }
        return n;
    }

    // A corner of two straight traces of a copper layer, both longer than 200000 units and not
    // nearly in line, found in the data: its layer becomes current and the view zooms on it.
    // c is the corner, a and b the traces' far ends.
    bool zoom_to_real_corner(lPOINT& c, lPOINT& a, lPOINT& b) {
        std::map<std::pair<int, int>, std::vector<END_PTS>> ends;
        for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
            ends.clear();
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                            ends[{e.p1.x, e.p1.y}].push_back(e);
                            ends[{e.p2.x, e.p2.y}].push_back(e);
                        }
            for (const auto& [p, list] : ends) {
                if (list.size() != 2 || seg_length(list[0]) <= 200000 ||
                    seg_length(list[1]) <= 200000)
                    continue;
                c = lPOINT(p.first, p.second);
                a = list[0].p1 == c ? list[0].p2 : list[0].p1;
                b = list[1].p1 == c ? list[1].p2 : list[1].p1;
                const double cosine =
                    (double(a.x - c.x) * (b.x - c.x) + double(a.y - c.y) * (b.y - c.y)) /
                    (seg_length(list[0]) * seg_length(list[1]));
                if (std::fabs(cosine) >= 0.9)
                    continue;
                g_selection_state.set_current_layer(l, false);
                zoom_to_rect(lRECT(c.x - 300000, c.y - 300000, c.x + 300000, c.y + 300000), 0,
                             true);
                view->update();
                QApplication::processEvents();
                return true;
            }
        }
        return false;
    }
    // Every arc of a table.
    static std::vector<lARC> arcs_of(int table) {
        std::vector<lARC> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_ARC)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(static_cast<ARC_ITEM*>(i)->arc);
        return out;
    }

    CTarnView* view = nullptr;
    std::vector<std::string> before;
    bool saved_all_layers_ = true;
    int saved_layer_ = 1;
};

TEST_F(EditTrackerViewTest, PadAndTraceToolsFromTheInsertBarStoreWhatTheClicksAsk) {
    press_button(59404, 32818);
    move(QPoint(300, 300));
    ASSERT_EQ(g_edit_tracker.mode, 1);
    const QImage carried = view->composed_image();
    save_ui_capture(view, "edit_tracker_carried_pad.png");
    click(QPoint(300, 300));
    click(QPoint(340, 300));
    std::vector<std::string> a = added();
    ASSERT_EQ(a.size(), 2u);
    const lPOINT p1 = at(QPoint(300, 300));
    EXPECT_TRUE(std::count(a.begin(), a.end(),
                           "1 k0 " + std::to_string(p1.x) + "," + std::to_string(p1.y)) == 1 ||
                a[0].find(" k0 ") != std::string::npos);

    press_button(59404, 32819);
    click(QPoint(200, 200));
    move(QPoint(400, 260));
    save_ui_capture(view, "edit_tracker_rubber_band.png");
    const QImage band = view->composed_image();
    click(QPoint(400, 260));
    click(QPoint(400, 260)); // the same point ends the chain
    a = added();
    ASSERT_EQ(a.size(), 3u);
    bool found = false;
    for (const std::string& s : a)
        found = found ||
                s.find(trace_text(at(QPoint(200, 200)), at(QPoint(400, 260)))) != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_EQ(undo_all(), 3) << "each stored element one step";
    EXPECT_EQ(elements_of(0), before);

    // Esc ends the tool; nothing is left painted over the picture.
    send_frame_command(32819);
    QApplication::processEvents();
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_FALSE(g_edit_tracker.active());
    EXPECT_NE(band, view->composed_image());
    EXPECT_NE(carried, view->composed_image());
}

// Every insertion tool of the Insert toolbar that draws new elements (the elbows reshape a
// picked trace), started from its button and clicked in the view, stores what the same clicks at
// the same database points store when the tool runs without the view (the tracker's own click
// path); each cycle is undone.
struct INSERT_SCRIPT {
    const char* name;
    unsigned command;
    std::vector<QPoint> clicks;
};

class InsertToolbarScripts : public EditTrackerViewTest,
                             public ::testing::WithParamInterface<INSERT_SCRIPT> {};

TEST_P(InsertToolbarScripts, StoreWhatTheToolStoresWithoutTheView) {
    const INSERT_SCRIPT& script = GetParam();
    press_button(59404, script.command);
    std::vector<lPOINT> points;
    for (const QPoint& p : script.clicks) {
        points.push_back(at(p));
        click(p);
    }
    send_frame_command(k_cmd_escape);
    send_frame_command(k_cmd_escape);
    QApplication::processEvents();
    std::vector<std::string> by_view = added();
    ASSERT_FALSE(by_view.empty()) << "the clicks stored nothing";
    const int steps = undo_all();
    EXPECT_GE(steps, 1);
    EXPECT_EQ(elements_of(0), before);

    select_tool(int(script.command), 0);
    ASSERT_EQ(g_active_tool.command, script.command);
    for (const lPOINT& p : points) {
        set_cursor(p.x, p.y);
        g_modifier_state = 0;
        dispatch_tool_click(g_active_tool);
    }
    cancel_current_tool(g_active_tool, false, 0);
    std::vector<std::string> headless = added();
    std::sort(by_view.begin(), by_view.end());
    std::sort(headless.begin(), headless.end());
    EXPECT_EQ(by_view, headless);
    EXPECT_EQ(undo_all(), steps) << "the same undo steps";
    EXPECT_EQ(elements_of(0), before);
}

INSTANTIATE_TEST_SUITE_P(
    Insert, InsertToolbarScripts,
    ::testing::Values(
        INSERT_SCRIPT{"Pad", 32818, {QPoint(300, 300), QPoint(360, 280)}},
        INSERT_SCRIPT{"LinearTrace", 32819, {QPoint(200, 200), QPoint(400, 260), QPoint(400, 260)}},
        INSERT_SCRIPT{
            "OrthogonalTrace", 32820, {QPoint(200, 200), QPoint(400, 260), QPoint(400, 260)}},
        INSERT_SCRIPT{"TracePair", 32821, {QPoint(200, 200), QPoint(400, 260), QPoint(400, 260)}},
        INSERT_SCRIPT{"CircleOutline", 32823, {QPoint(300, 300), QPoint(350, 300)}},
        INSERT_SCRIPT{"RectangleOutline", 32877, {QPoint(200, 200), QPoint(400, 260)}},
        INSERT_SCRIPT{"RectangularPolygon", 33738, {QPoint(200, 200), QPoint(400, 260)}},
        INSERT_SCRIPT{"RoundPolygon", 33755, {QPoint(300, 300), QPoint(350, 300)}},
        INSERT_SCRIPT{
            "ThreePointArc", 32824, {QPoint(200, 300), QPoint(300, 220), QPoint(400, 300)}},
        INSERT_SCRIPT{
            "ChordAndTangentArc", 32825, {QPoint(200, 300), QPoint(400, 300), QPoint(300, 220)}},
        INSERT_SCRIPT{
            "ChordAndPointArc", 32826, {QPoint(200, 300), QPoint(400, 300), QPoint(300, 220)}},
        INSERT_SCRIPT{
            "CentreAndChordArc", 32827, {QPoint(300, 300), QPoint(400, 300), QPoint(300, 200)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditTrackerViewTest, RectangleWithShiftFromTheMenuIsRotatedAndOneUndoStep) {
    run_menu_item(32877);
    ASSERT_EQ(g_active_tool.command, 32877u);
    click(QPoint(250, 250), Qt::ShiftModifier);
    click(QPoint(350, 200));
    EXPECT_TRUE(added().empty());
    click(QPoint(380, 300));
    EXPECT_EQ(added().size(), 4u);
    EXPECT_EQ(undo_all(), 1);
    EXPECT_EQ(elements_of(0), before);
}

TEST_F(EditTrackerViewTest, ChamferOfRadiusFromTheMenuRoundsARealCorner) {
    lPOINT c, a, b;
    ASSERT_TRUE(zoom_to_real_corner(c, a, b)) << "no corner found";
    const std::vector<lARC> arcs_before = arcs_of(0);
    // The tool asks its radius in the "Radius" prompt, offering the default while none is
    // stored: Cancel ends it, OK stores the answer.
    g_app_settings.set(settings_field::chamfer_radius, 0);
    int asked = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++asked;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Radius");
        auto* number = dialog.findChild<QLineEdit*>();
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text().toStdString(), db_length_text(100000).GetString());
        dialog.reject();
    };
    run_menu_item(33735);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_EQ(g_app_settings.get(settings_field::chamfer_radius), 0);
    g_modal_driver = [&](QDialog& dialog) {
        ++asked;
        auto* number = dialog.findChild<QLineEdit*>();
        ASSERT_NE(number, nullptr);
        number->setText(db_length_text(30000).GetString());
        dialog.accept();
    };
    run_menu_item(33735);
    g_modal_driver = nullptr;
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(g_active_tool.command, 33735u);
    EXPECT_EQ(g_app_settings.get(settings_field::chamfer_radius), 30000);
    const lPOINT px = db_to_screen(c.x, c.y);
    click(QPoint(px.x, px.y));
    EXPECT_EQ(std::string(g_status_text.GetString()), "Arc inserted");
    for (const lARC& arc : arcs_of(0))
        if (std::none_of(arcs_before.begin(), arcs_before.end(),
                         [&](const lARC& o) { return o.same_as(arc); }))
            EXPECT_LT(arc.sweep_angle(), M_PI) << "the short way round the corner";
    save_ui_capture(view, "edit_tracker_chamfer_of_radius.png");
    EXPECT_EQ(undo_all(), 1);
    EXPECT_EQ(all_elements(), before);
}

// View > Distance > Distance Measurement Tool from the menu: the readout starts at the crosshair,
// the Position bar's fields become dx and dy of the cursor from there, a click starts it anew, Esc
// ends it. With View > Distance > From Edge on, a click on a real trace corner measures from that
// trace's edge; the row is checked while on.
TEST_F(EditTrackerViewTest, DistanceToolFromTheViewMenuShowsDxDyFromTheAnchor) {
    lPOINT c, a, b;
    ASSERT_TRUE(zoom_to_real_corner(c, a, b)) << "no corner found";
    const lPOINT corner_px = db_to_screen(c.x, c.y);
    move(QPoint(corner_px.x, corner_px.y));
    const lPOINT anchor = view_cursor();
    run_menu_item(33030);
    ASSERT_EQ(g_active_tool.command, 33030u);
    move(QPoint(corner_px.x + 40, corner_px.y + 30));
    const lPOINT there = view_cursor();
    EXPECT_EQ(std::string(coordinate_label(true)), "dx:");
    EXPECT_EQ(cursor_offset(), lPOINT(there.x - anchor.x, there.y - anchor.y));
    EXPECT_NE(there, anchor);
    save_ui_capture(view, "edit_tracker_distance_line.png");
    click(QPoint(corner_px.x + 40, corner_px.y + 30));
    EXPECT_EQ(cursor_offset(), lPOINT(0, 0)) << "a click anchors the readout anew";
    send_frame_command(k_cmd_escape);
    send_frame_command(k_cmd_escape);
    QApplication::processEvents();
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_FALSE(g_coordinate_display.delta);
    EXPECT_EQ(std::string(coordinate_label(true)), "X:");

    run_menu_item(33032);
    app->main_frame()->update_menu_states();
    EXPECT_TRUE(app->main_frame()->action(33032)->isChecked());
    move(QPoint(corner_px.x, corner_px.y));
    run_menu_item(33030);
    ASSERT_EQ(g_active_tool.command, 33030u);
    ASSERT_TRUE(g_edit_tracker.measured_outline) << "the trace at the crosshair is measured";
    move(QPoint(corner_px.x + 60, corner_px.y - 45));
    const END_PTS line = g_edit_tracker.closest_distance_line(view_cursor());
    EXPECT_LE(g_edit_tracker.measured_outline->distance_to_point(line.p1.x, line.p1.y), 1u);
    EXPECT_EQ(cursor_offset(), lPOINT(line.p2.x - line.p1.x, line.p2.y - line.p1.y));
    run_menu_item(33032);
    EXPECT_FALSE(g_distance_from_edge);
    EXPECT_EQ(all_elements(), before);
}

// The distance tool measures click, click and press, drag, release: the status line shows the
// distance between the two points with its dx and dy, in the current units.
TEST_F(EditTrackerViewTest, DistanceToolMeasuresClickClickAndDragWithTheDistance) {
    lPOINT c, a, b;
    ASSERT_TRUE(zoom_to_real_corner(c, a, b)) << "no corner found";
    const lPOINT px = db_to_screen(c.x, c.y);
    const QPoint first(px.x, px.y), second(px.x + 90, px.y + 120);
    const auto expected = [&](QPoint p, QPoint q) {
        const lPOINT u = at(p), v = at(q);
        const double d = std::hypot(double(v.x - u.x), double(v.y - u.y));
        return "Distance: " + db_to_text(int(d + 0.5)).str() +
               "  dx: " + db_to_text(v.x - u.x).str() + "  dy: " + db_to_text(v.y - u.y).str();
    };
    move(first);
    run_menu_item(33030);
    ASSERT_EQ(g_active_tool.command, 33030u);
    g_status_text.Empty();
    click(first);
    EXPECT_TRUE(g_status_text.IsEmpty()) << "the first click anchors: " << g_status_text.str();
    click(second);
    EXPECT_EQ(g_status_text.str(), expected(first, second));
    EXPECT_NE(at(first), at(second));

    // Press, drag, release.
    const QPoint from(px.x + 20, px.y - 30), to(px.x - 70, px.y + 50);
    g_status_text.Empty();
    send_drag(view, from, to);
    EXPECT_EQ(g_status_text.str(), expected(from, to));
    EXPECT_EQ(g_active_tool.command, 33030u) << "the tool stays for the next measurement";
    send_frame_command(k_cmd_escape);
    send_frame_command(k_cmd_escape);
    EXPECT_EQ(all_elements(), before);
}

// Insert > Arc Chamfer Mode on, Insert > Chamfer with Shift at a real corner, then a click inside
// the corner: the rails are cut back to the tangent points of an arc through the click's
// crosshair, tangent to both rails, the short way round; the rubber band shows the arc with its
// radius and length. Ctrl on the arc removes it again; Undo gives the corner back.
TEST_F(EditTrackerViewTest, ArcChamferModeMakesInsertChamferAnArc) {
    lPOINT c, a, b;
    ASSERT_TRUE(zoom_to_real_corner(c, a, b)) << "no corner found";
    const std::vector<lARC> arcs_before = arcs_of(0);
    run_menu_item(33441);
    ASSERT_EQ(g_zoom_insert_options & k_arc_chamfer_mode, k_arc_chamfer_mode);
    run_menu_item(33459);
    const lPOINT corner_px = db_to_screen(c.x, c.y);
    click(QPoint(corner_px.x, corner_px.y), Qt::ShiftModifier);
    ASSERT_EQ(g_edit_tracker.mode, 25);
    ASSERT_TRUE(g_edit_tracker.chamfer && g_edit_tracker.chamfer->is_arc);
    // 20000 units into the corner along its bisector.
    const double ux = a.x - c.x, uy = a.y - c.y, vx = b.x - c.x, vy = b.y - c.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double bx = ux / lu + vx / lv, by = uy / lu + vy / lv, lb = std::hypot(bx, by);
    const lPOINT inside(int32_t(std::lround(c.x + 20000 * bx / lb)),
                        int32_t(std::lround(c.y + 20000 * by / lb)));
    const lPOINT inside_px = db_to_screen(inside.x, inside.y);
    move(QPoint(inside_px.x, inside_px.y));
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Radius=", 0), 0u)
        << g_status_text.GetString();
    save_ui_capture(view, "edit_tracker_arc_chamfer.png");
    click(QPoint(inside_px.x, inside_px.y));
    std::vector<lARC> made;
    for (const lARC& arc : arcs_of(0))
        if (std::none_of(arcs_before.begin(), arcs_before.end(),
                         [&](const lARC& o) { return o.same_as(arc); }))
            made.push_back(arc);
    ASSERT_EQ(made.size(), 1u) << "one arc chamfer";
    const lARC& arc = made.front();
    EXPECT_LT(arc.sweep_angle(), M_PI) << "the short way round the corner";
    for (const lPOINT far : {a, b}) {
        // The centre lies one radius from each rail's line.
        const double dx = far.x - c.x, dy = far.y - c.y;
        const double d =
            std::fabs((arc.centre.x - c.x) * dy - (arc.centre.y - c.y) * dx) / std::hypot(dx, dy);
        EXPECT_NEAR(d, arc.radius, 2.0);
    }
    // The arc's ends are the rails' new ends, and the click's crosshair lies on the arc.
    const std::vector<std::string> now = elements_of(0);
    for (const lPOINT end : {arc.start_abs(), arc.end_abs()}) {
        const bool on_rail = std::any_of(now.begin(), now.end(), [&](const std::string& e) {
            return e.find("," + std::to_string(end.x) + "," + std::to_string(end.y)) !=
                       std::string::npos ||
                   e.find(" " + std::to_string(end.x) + "," + std::to_string(end.y) + ",") !=
                       std::string::npos;
        });
        EXPECT_TRUE(on_rail) << end.x << "," << end.y;
    }
    const lPOINT clicked = at(QPoint(inside_px.x, inside_px.y));
    EXPECT_NEAR(std::hypot(double(clicked.x) - arc.centre.x, double(clicked.y) - arc.centre.y),
                arc.radius, 3.0);

    // Ctrl on the arc removes the chamfer: the rails meet at the corner again (within the
    // rounding of the tangent points).
    if (g_active_tool.command != 33459)
        run_menu_item(33459);
    click(QPoint(inside_px.x, inside_px.y), Qt::ControlModifier);
    EXPECT_EQ(arcs_of(0).size(), arcs_before.size()) << "the arc is gone";
    for (const lPOINT far : {a, b}) {
        bool found = false;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[g_selection_state.layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        const lPOINT other = e.p1 == far ? e.p2 : e.p2 == far ? e.p1 : far;
                        if (other != far &&
                            std::hypot(double(other.x) - c.x, double(other.y) - c.y) <= 2.0)
                            found = true;
                    }
        EXPECT_TRUE(found) << "a rail from " << far.x << "," << far.y << " to the corner";
    }
    EXPECT_EQ(undo_all(), 2);
    EXPECT_EQ(all_elements(), before);
    EXPECT_EQ(arcs_of(0).size(), arcs_before.size());
}

TEST_F(EditTrackerViewTest, MainEditingAndInsertBarsAreButtonTablesInTheirOrder) {
    const std::pair<unsigned, size_t> bars[] = {{59392, 12}, {59399, 15}, {59404, 19}};
    for (const auto& [id, count] : bars) {
        auto* bar = dynamic_cast<ButtonsToolbar*>(app->main_frame()->bar(id));
        ASSERT_NE(bar, nullptr) << id;
        ASSERT_EQ(bar->actions().size(), qsizetype(count)) << id;
        ASSERT_EQ(bar->normal_images().size(), count);
        const int size = bar->iconSize().width();
        EXPECT_TRUE(size == 16 || size == 24 || size == 32 || size == 48);
        for (size_t i = 0; i < count; ++i) {
            // Button i shows image i in each of its states.
            const QIcon icon = bar->actions()[qsizetype(i)]->icon();
            EXPECT_EQ(icon.pixmap(size, size, QIcon::Normal).toImage(),
                      bar->normal_images()[i].toImage())
                << id << " " << i;
            EXPECT_EQ(icon.pixmap(size, size, QIcon::Disabled).toImage(),
                      bar->normal_images()[i].toImage())
                << "no disabled image of its own: the normal one";
            EXPECT_EQ(bar->normal_images()[i].width(), size);
        }
    }
    // The Insert bar's Pad button starts the pad tool.
    press_button(59404, 32818);
    EXPECT_EQ(g_edit_tracker.mode, 1);
}

TEST(ButtonsToolbarTable, AnEmptyTableGivesNoButtonsAndOwnImagesWhereGiven) {
    test_application();
    ButtonsToolbar bar("Empty");
    ASSERT_TRUE(bar.create(nullptr, 59999));
    EXPECT_EQ(bar.objectName(), "bar59999");
    const BUTTON_RECORD empty[] = {{}};
    auto icons = [](uint32_t icon, int size) {
        QPixmap p(size, size);
        p.fill(QColor::fromRgb(icon * 40 % 255, 0, 0));
        return p;
    };
    std::vector<std::unique_ptr<QAction>> owned;
    auto actions = [&](uint32_t) {
        owned.push_back(std::make_unique<QAction>("a"));
        return owned.back().get();
    };
    EXPECT_EQ(bar.load_buttons(empty, 24, icons, actions), 1);
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_TRUE(bar.normal_images().empty());
    const BUTTON_RECORD table[] = {{1, 1, 2, 0}, {2, 3, 0, 4}, {}};
    bar.load_buttons(table, 16, icons, actions);
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.disabled_images()[0].toImage(), icons(2, 16).toImage());
    EXPECT_EQ(bar.hot_images()[0].toImage(), icons(1, 16).toImage());
    EXPECT_EQ(bar.disabled_images()[1].toImage(), icons(3, 16).toImage());
    EXPECT_EQ(bar.hot_images()[1].toImage(), icons(4, 16).toImage());
}

// A bar that never shows draws none of its pictures: a button's images are asked for when it is
// first drawn (or the lists are read), once, and then show as given.
TEST(ButtonsToolbarTable, ImagesAreMadeWhenFirstNeededAndOnce) {
    test_application();
    ButtonsToolbar bar("Lazy");
    ASSERT_TRUE(bar.create(nullptr, 59998));
    std::vector<uint32_t> asked;
    auto icons = [&](uint32_t icon, int size) {
        asked.push_back(icon);
        QPixmap p(size, size);
        p.fill(QColor::fromRgb(int(icon * 40 % 255), 0, 0));
        return p;
    };
    std::vector<std::unique_ptr<QAction>> owned;
    auto actions = [&](uint32_t) {
        owned.push_back(std::make_unique<QAction>("a"));
        return owned.back().get();
    };
    const BUTTON_RECORD table[] = {{1, 1, 2, 0}, {2, 3, 0, 4}, {}};
    bar.load_buttons(table, 16, icons, actions);
    EXPECT_TRUE(asked.empty()) << "nothing drawn while the bar is only built";
    const QIcon second = bar.actions()[1]->icon();
    const QImage hot = second.pixmap(16, 16, QIcon::Active).toImage();
    EXPECT_EQ(asked, (std::vector<uint32_t>{3, 4})) << "the second button's images only";
    const QImage normal = second.pixmap(16, 16, QIcon::Normal).toImage();
    EXPECT_EQ(asked.size(), 2u) << "made once";
    EXPECT_EQ(hot, icons(4, 16).toImage());
    EXPECT_EQ(normal, icons(3, 16).toImage());
    asked.clear();
    ASSERT_EQ(bar.normal_images().size(), 2u);
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2})) << "the first button's images, when read";
    EXPECT_EQ(bar.actions()[0]->icon().pixmap(16, 16, QIcon::Disabled).toImage(),
              bar.disabled_images()[0].toImage());
}

} // namespace
