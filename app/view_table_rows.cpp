/*
 * Registers a group of the view's commands with the command router, pairing each action, in most
 * cases, with an update function that sets the enabled, checked or radio state and sometimes the
 * text. Both sides read shared view state such as the picked element, the marker list and the
 * coordinate display, so a mark follows that state and not the last click. Several actions end in
 * one repaint helper.
 */
#include "app/view_table_rows.h"

#include "analyses/ui/CDRCErrorsDisplay.h"
#include "app/document_services.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "editing/distance_tool.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"
#include "view/coordinate_display.h"
#include "view/element_endpoint_steps.h"
#include "view/markers.h"
#include "view/rout_precedence_display.h"
#include "view/tool_state.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/view_window_ops.h"

namespace {

void repaint_view() {
    g_view_dirty = 1;
    invalidate_view();
}

// The layer the Layers bar has chosen: its selected row follows the current layer (a click on a
// row makes that layer current).
int layer_bar_choice() {
    // Without a hook the answer is 0, which the range check in the toggle command ignores.
    return g_db_services.current_layer ? g_db_services.current_layer() : 0;
}

// An open navigator window counts even when the display flags are off, because turn_off_overlays
// closes those windows too.
bool overlays_on_show() {
    return g_markers_shown || g_drc_shown || CNavigateMarkersDlg::instance() ||
           CDRCErrorsDisplay::instance() || CNavigatePointsDlg::instance() || precedence_shown();
}

void turn_off_overlays() {
    if (CNavigateMarkersDlg* navigator = CNavigateMarkersDlg::instance())
        navigator->close();
    if (CDRCErrorsDisplay* violations = CDRCErrorsDisplay::instance())
        violations->close();
    if (CNavigatePointsDlg* points = CNavigatePointsDlg::instance())
        points->close();
    g_markers_shown = false;
    g_drc_shown = false;
    set_show_precedence(false);
    repaint_view();
}

} // namespace

// The parent function is copied into the rows and called when a command runs, so the dialog gets
// the window of that moment; with an empty function it gets a null parent.
void register_view_table_rows(CommandRouter& router, std::function<QWidget*()> parent) {
    for (const unsigned id : {k_cmd_coordinates_xy, k_cmd_coordinates_polar})
        router.add(
            CommandRouter::Document, id,
            [id] {
                g_coordinate_display.polar = id == k_cmd_coordinates_polar;
                repaint_view();
                set_view_focus();
            },
            [id](CCmdUI& ui) {
                // Compares two truth values: with polar off, the X,Y row compares false with false
                // and is marked, while the polar row compares false with true and is not.
                ui.SetRadio(g_coordinate_display.polar == (id == k_cmd_coordinates_polar));
            });
    router.add(
        CommandRouter::Document, k_cmd_distance_from_edge, [] { toggle_distance_from_edge(); },
        [](CCmdUI& ui) { ui.SetCheck(g_distance_from_edge ? 1 : 0); });
    // The exclusive or flips the one mode bit and leaves the other options in the same word as
    // they are.
    router.add(
        CommandRouter::Document, k_cmd_arc_chamfer_mode,
        [] { g_zoom_insert_options ^= k_arc_chamfer_mode; },
        [](CCmdUI& ui) { ui.SetCheck(g_zoom_insert_options & k_arc_chamfer_mode ? 1 : 0); });
    for (const unsigned id : {k_cmd_other_endpoint, k_cmd_arc_center})
        router.add(
            CommandRouter::Document, id,
            [id] {
                if (go_to_inspected_point(id == k_cmd_arc_center))
                    repaint_view();
            },
            [id](CCmdUI& ui) {
                // Read at each update, so both rows follow the picked element: polygons and paths
                // step between vertices, an arc has a centre, and other kinds leave the second row
                // disabled.
                const int kind = g_picked_element.kind;
                const bool vertices = kind == KIND_POLYGON || kind == KIND_PATH;
                if (id == k_cmd_other_endpoint) {
                    ui.Enable(kind != KIND_NONE);
                    ui.SetText(vertices ? "N&ext Vertex\tE" : "Other &Endpoint\tE");
                } else {
                    ui.Enable(kind == KIND_ARC || vertices);
                    ui.SetText(vertices ? "B&ack Vertex\tShift+E" : "&Arc Center\tShift+E");
                }
            });
    router.add(CommandRouter::Document, k_cmd_escape, [] {
        // Without the focus, Esc only moves it to the view and the tool goes on; the tool is
        // cancelled when the view already had the focus.
        if (!view_has_focus()) {
            set_view_focus();
            return;
        }
        cancel_current_tool(g_active_tool, false, 0);
        repaint_view();
    });
    // Markers that exist but are not shown also enable the command.
    router.add(CommandRouter::Document, k_cmd_turn_off_overlays, turn_off_overlays,
               [](CCmdUI& ui) { ui.Enable(!g_marker_list.markers.empty() || overlays_on_show()); });
    router.add(
        CommandRouter::Document, k_cmd_navigate_markers,
        [parent] { CNavigateMarkersDlg::reopen(parent ? parent() : nullptr); },
        [](CCmdUI& ui) { ui.Enable(!g_marker_list.markers.empty()); });
    router.add(
        CommandRouter::Document, k_cmd_navigate_selection,
        [parent] {
            CNavigatePointsDlg::open_points_navigator("selected", parent ? parent() : nullptr);
        },
        [](CCmdUI& ui) { ui.Enable(!ELEMENT_TABLES[1].empty()); });
    router.add(CommandRouter::Document, k_cmd_toggle_current_layer, [] {
        const int layer = layer_bar_choice();
        // Only layers 1 to 255 are acted on.
        if (layer < 1 || layer > 255)
            return;
        run_guarded([layer] {
            LAYER_CHOOSER_BASE set;
            set.set(layer, true);
            set_layer_state_bits(set, true, LAYER_VISIBLE, true);
        });
        repaint_view();
    });
}
