// The view's rows that waited for their owners, each run from its menu item on the arduino-uno
// board opened through the program: View > Coordinates Display (radio), Insert > Arc Chamfer
// Mode, Go > Other Endpoint / Arc Center over an inspected trace, polygon and routing path (with
// their texts, states and refusals), Esc, View > Turn Off Overlays and Navigate Markers, View >
// Visibility > Layer > Toggle Current and All Layers Visible's rule.
#include "tests/app/ui/real_app_env.h"

#include "app/ShellHooks.h"
#include "app/view_table_rows.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "view/coordinate_display.h"
#include "view/markers.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class ViewTableRowsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        g_coordinate_display = COORDINATE_DISPLAY();
        g_zoom_insert_options = 0;
        start({k_real_app_board});
    }
    void TearDown() override {
        g_picked_element.reset();
        g_marker_list.clear();
        g_coordinate_display = COORDINATE_DISPLAY();
        g_zoom_insert_options = 0;
        g_verbosity = 0;
        RealAppEnv::TearDown();
    }
    QAction* item(unsigned id) {
        app->main_frame()->update_menu_states();
        return app->main_frame()->action(id);
    }
    // The first element of a kind on a visible layer with data.
    static DBP first_of_kind(int kind) {
        for (int l = 1; l <= 255; ++l)
            if (is_layer_active_with_data(l))
                for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        if (r->kind == kind && r->is_leaf() && r->first_item())
                            return DBP{r, r->first_item()};
        return DBP{};
    }
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

TEST_F(ViewTableRowsTest, CoordinateDisplayRowsAreARadioPair) {
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(item(k_cmd_coordinates_xy)->isChecked());
    EXPECT_FALSE(item(k_cmd_coordinates_polar)->isChecked());
    run_menu_item(k_cmd_coordinates_polar);
    EXPECT_TRUE(g_coordinate_display.polar);
    EXPECT_STREQ(coordinate_label(true), "R:");
    EXPECT_TRUE(item(k_cmd_coordinates_polar)->isChecked());
    EXPECT_FALSE(item(k_cmd_coordinates_xy)->isChecked());
    EXPECT_TRUE(shell_hooks().view_has_focus());
    run_menu_item(k_cmd_coordinates_xy);
    EXPECT_FALSE(g_coordinate_display.polar);
    EXPECT_STREQ(coordinate_label(true), "X:");
}

TEST_F(ViewTableRowsTest, ArcChamferModeIsACheckedToggle) {
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(item(k_cmd_arc_chamfer_mode)->isChecked());
    run_menu_item(k_cmd_arc_chamfer_mode);
    EXPECT_EQ(g_zoom_insert_options & k_arc_chamfer_mode, k_arc_chamfer_mode);
    EXPECT_TRUE(item(k_cmd_arc_chamfer_mode)->isChecked());
    run_menu_item(k_cmd_arc_chamfer_mode);
    EXPECT_EQ(g_zoom_insert_options & k_arc_chamfer_mode, 0);
    EXPECT_FALSE(item(k_cmd_arc_chamfer_mode)->isChecked());
}

TEST_F(ViewTableRowsTest, OtherEndpointAndArcCenterWalkTheInspectedElement) {
    ASSERT_FALSE(HasFatalFailure());
    // Nothing inspected: both rows are disabled.
    g_picked_element.reset();
    EXPECT_FALSE(item(k_cmd_other_endpoint)->isEnabled());
    EXPECT_FALSE(item(k_cmd_arc_center)->isEnabled());

    // A trace: E goes from end to end; Shift+E is only for arcs and vertices.
    const DBP trace = first_of_kind(KIND_TRACE);
    ASSERT_TRUE(trace.region);
    g_picked_element.load(trace);
    const END_PTS ends = g_picked_element.seg;
    EXPECT_TRUE(item(k_cmd_other_endpoint)->text().contains("Other"));
    EXPECT_FALSE(item(k_cmd_arc_center)->isEnabled());
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), ends.p2);
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), ends.p1);

    // Its layer hidden: "Element not visible", the crosshair stays.
    const int layer = g_picked_element.layer;
    layer_desc(layer).state &= ~LAYER_VISIBLE;
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_NE(g_last_error_text.Find("Element not visible"), -1) << g_last_error_text.GetString();
    EXPECT_EQ(view_cursor(), ends.p1);
    layer_desc(layer).state |= LAYER_VISIBLE;

    // A pad has no other end.
    const DBP pad = first_of_kind(KIND_PAD);
    ASSERT_TRUE(pad.region);
    g_picked_element.load(pad);
    g_last_error_text.Empty();
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_NE(g_last_error_text.Find("This operation works only for arcs and polygons"), -1)
        << g_last_error_text.GetString();

    // A polygon (a square added to the trace's layer, the board has none): the rows step to the
    // next and back to the previous vertex, wrapping.
    REGION* group = EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, 0);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(add_polygon_item(
        new lPOLYGROUP(lPOLY(lRECT(ends.p1.x, ends.p1.y, ends.p1.x + 50000, ends.p1.y + 40000)))));
    const DBP polygon{group, group->first_item()};
    ASSERT_TRUE(polygon.item);
    g_picked_element.load(polygon);
    const lPOLY* outline = g_picked_element.edge_poly();
    ASSERT_NE(outline, nullptr);
    ASSERT_GE(outline->count, 3);
    EXPECT_TRUE(item(k_cmd_other_endpoint)->text().contains("ext Vertex"));
    EXPECT_TRUE(item(k_cmd_arc_center)->text().contains("ack Vertex"));
    EXPECT_TRUE(item(k_cmd_arc_center)->isEnabled());
    const lPOINT first = outline->vertex_point(0);
    const lPOINT second = outline->vertex_point(outline->next_vertex_index(0));
    const lPOINT last = outline->vertex_point(outline->last_vertex_index());
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), second);
    run_menu_item(k_cmd_arc_center);
    EXPECT_EQ(view_cursor(), first);
    run_menu_item(k_cmd_arc_center);
    EXPECT_EQ(view_cursor(), last) << "back from the first vertex wraps to the last";
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), first) << "on from the last vertex wraps to the first";
}

// Go > Other Endpoint (E) and Arc Center (Shift+E) on an inspected routing path: "Next Vertex"
// and "Back Vertex" walk its vertices with the crosshair, the status line naming the vertex; on
// an open path the end says "End of path" and the crosshair stays (stepping used to refuse as
// not built).
TEST_F(ViewTableRowsTest, OtherEndpointStepsThroughARoutingPathsVertices) {
    ASSERT_FALSE(HasFatalFailure());
    const DBP trace = first_of_kind(KIND_TRACE);
    ASSERT_TRUE(trace.region);
    const int layer = EL_PLACE::of_region(trace.region).layer;
    const lPOINT o = static_cast<TRACE_ITEM*>(trace.item)->seg.p1;
    const lPOINT pts[] = {o, o + lPOINT(60000, 0), o + lPOINT(60000, 40000)};
    lPOLY open(pts, 3);
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, layer, 1}, ROUTING_PATH(open, 2, 0, 0)));
    DBP path;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s && !path.item; s = s->next)
        for (REGION* r = s->first; r && !path.item; r = r->next)
            if (r->kind == KIND_PATH && r->is_leaf() && r->first_item())
                path = DBP{r, r->first_item()};
    ASSERT_TRUE(path.item);
    g_picked_element.load(path);
    EXPECT_TRUE(item(k_cmd_other_endpoint)->text().contains("ext Vertex"));
    EXPECT_TRUE(item(k_cmd_arc_center)->isEnabled());
    center_on(pts[0].x, pts[0].y, true);
    g_last_error_text.Empty();
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), pts[1]);
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Vertex X:", 0), 0u)
        << g_status_text.GetString();
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), pts[2]);
    run_menu_item(k_cmd_other_endpoint);
    EXPECT_EQ(view_cursor(), pts[2]) << "the end of an open path";
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("End of path", 0), 0u)
        << g_status_text.GetString();
    run_menu_item(k_cmd_arc_center);
    EXPECT_EQ(view_cursor(), pts[1]) << "Back Vertex";
    // The crosshair moved elsewhere: the walk starts from the vertex nearest to it.
    center_on(pts[2].x - 10, pts[2].y + 10, true);
    run_menu_item(k_cmd_arc_center);
    EXPECT_EQ(view_cursor(), pts[1]);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
}

TEST_F(ViewTableRowsTest, EscapeTakesTheFocusThenEndsTheTool) {
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit* zoom = app->main_frame()->findChild<QLineEdit*>("control1739");
    ASSERT_NE(zoom, nullptr);
    app->main_frame()->activateWindow();
    zoom->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(shell_hooks().view_has_focus());
    run_menu_item(32818); // Insert > Pad: a tool is active
    ASSERT_EQ(g_active_tool.command, 32818u);
    zoom->setFocus();
    QApplication::processEvents();
    shell_hooks().send_frame_command(k_cmd_escape);
    EXPECT_TRUE(shell_hooks().view_has_focus()) << "the first Esc gives the view the focus";
    EXPECT_EQ(g_active_tool.command, 32818u) << "and keeps the tool";
    shell_hooks().send_frame_command(k_cmd_escape);
    EXPECT_EQ(g_active_tool.command, 0u) << "the second Esc ends the tool";
}

// Esc typed in a bar's field is Esc there too: the view takes the focus, the tool stays, and
// what was typed but not applied is dropped (the field shows the value in force again).
TEST_F(ViewTableRowsTest, EscapeTypedInABarFieldGivesTheViewTheFocus) {
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(32818); // Insert > Pad: a tool is active
    ASSERT_EQ(g_active_tool.command, 32818u);
    for (const char* name : {"control1739", "control1249"}) {
        SCOPED_TRACE(name);
        QLineEdit* field = app->main_frame()->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr);
        const QString shown = field->text();
        const double zoom = g_view_window.zoom;
        const int dcode = g_active_dcode.number;
        app->main_frame()->activateWindow();
        field->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(shell_hooks().view_has_focus());
        field->setText("77");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &release);
        QApplication::processEvents();
        EXPECT_TRUE(shell_hooks().view_has_focus());
        EXPECT_EQ(g_active_tool.command, 32818u) << "the first Esc keeps the tool";
        EXPECT_EQ(g_view_window.zoom, zoom) << "the typed text is not applied";
        EXPECT_EQ(g_active_dcode.number, dcode);
        EXPECT_EQ(field->text(), shown);
    }
}

TEST_F(ViewTableRowsTest, TurnOffOverlaysAndNavigateMarkers) {
    ASSERT_FALSE(HasFatalFailure());
    g_marker_list.clear();
    EXPECT_FALSE(item(k_cmd_turn_off_overlays)->isEnabled());
    EXPECT_FALSE(item(k_cmd_navigate_markers)->isEnabled());
    const DBP pad = first_of_kind(KIND_PAD);
    ASSERT_TRUE(pad.region);
    const int layer = region_layer(pad.region);
    add_point_marker(g_marker_list, layer, 0, pad.first_point());
    add_point_marker(g_marker_list, layer, 0, pad.first_point() + lPOINT(1000, 0));
    g_verbosity = 1;
    ASSERT_NE(CNavigateMarkersDlg::open("Pad Check", "finding", false), nullptr);
    EXPECT_TRUE(g_markers_shown);

    run_menu_item(k_cmd_turn_off_overlays);
    settle();
    EXPECT_EQ(CNavigateMarkersDlg::instance(), nullptr);
    EXPECT_FALSE(g_markers_shown);
    EXPECT_EQ(g_marker_list.markers.size(), 2u) << "the results stay for Navigate Markers";

    run_menu_item(k_cmd_navigate_markers);
    CNavigateMarkersDlg* again = CNavigateMarkersDlg::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->caption_text(), "Pad Check: 1/2 findings");
    EXPECT_TRUE(g_markers_shown);
    save_ui_capture(again, "navigate_markers_again.png");
    again->close();
    settle();
    g_marker_list.clear();
    EXPECT_FALSE(item(k_cmd_navigate_markers)->isEnabled());
}

TEST_F(ViewTableRowsTest, ToggleCurrentShowsTheLayerOfTheLayersBar) {
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    for (int l = 1; l <= 255 && !layer; ++l)
        if (is_layer_active_with_data(l))
            layer = l;
    ASSERT_GT(layer, 0);
    if (CLayersToolbar* bar = CLayersToolbar::current())
        bar->click_layer(layer);
    else
        g_selection_state.set_current_layer(layer, false);
    // Every layer visible: All Layers Visible has nothing to do.
    for (int l = 1; l <= 255; ++l)
        layer_desc(l).state |= LAYER_VISIBLE;
    EXPECT_FALSE(item(1261)->isEnabled());
    layer_desc(layer).state &= ~LAYER_VISIBLE;
    EXPECT_TRUE(item(1261)->isEnabled());
    run_menu_item(k_cmd_toggle_current_layer);
    EXPECT_TRUE(layer_desc(layer).is_visible());
    run_menu_item(k_cmd_toggle_current_layer);
    EXPECT_TRUE(layer_desc(layer).is_visible()) << "it switches the layer on, never off";
}

} // namespace
