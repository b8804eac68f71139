#include "app/selection_edit_commands.h"

#include "app/annotation_commands.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "editing/selection_drag.h"
#include "editing/selection_edits.h"
#include "editing/selection_rotation.h"
#include "editing/ui/CAroundCursorDlg.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "geometry/transform.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CCompSelDlg.h"
#include "view/view_window_ops.h"

#include <QDialog>

namespace {

// Replicate of a selection that lies in one layer: a set of layers is asked, preset to the
// first free layer above it; one layer replicates as to a typed layer, several take a copy
// each.
void replicate_one_layer_to_set(int source) {
    LAYER_CHOOSER_BASE targets;
    int first = first_free_layer(source);
    if (first < 1)
        first = source;
    targets.set(first, true);
    CLayersChooseDialog dialog("Replicate Selection To Layers", &targets, nullptr,
                               require_some_layer);
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted || !targets.any())
        return;
    run_guarded([&] {
        BUSY_GUARD busy(1);
        if (targets.count() == 1)
            move_or_copy_selection(k_replicate_to_layers, targets.first());
        else
            replicate_selection_to_layers(source, targets);
    });
    g_db_services.redraw_view();
}

// Transfer and Replicate: the selected layers go, ascending, to the typed layer and the layers
// above it, one each.
void transfer_or_replicate_selection(bool transfer) {
    const LAYER_CHOOSER_BASE sources = layers_with_selection();
    if (sources.first() <= 0)
        return;
    if (!transfer && sources.count() == 1) {
        replicate_one_layer_to_set(sources.first());
        return;
    }
    int32_t destination = g_destination_layer;
    if (destination < 1 || destination > 255) {
        destination = first_free_layer(sources.first());
        if (destination < 1)
            destination = sources.first();
    }
    CDialogInt dialog(transfer ? "Transfer Selection To Layer (and up)"
                               : "Replicate Selection To Layer (and up)",
                      &destination, 1, 255);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    g_destination_layer = destination;
    run_guarded([&] {
        BUSY_GUARD busy(1);
        move_or_copy_selection(transfer ? k_transfer_to_layers : k_replicate_to_layers,
                               destination);
    });
    g_db_services.redraw_view();
}

// Move By Displacement ("Move Selection By") and Copy By Displacement ("Make Selection Copy
// Displaced By"), both starting from the last move's offset; a copy by (0, 0) does nothing.
void displace_selection(bool copy) {
    lPOINT offset = g_last_move_offset;
    CDialogXY dialog(copy ? "Make Selection Copy Displaced By" : "Move Selection By", &offset, 3);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    if (copy && offset.x == 0 && offset.y == 0)
        return;
    transform_offset = offset;
    run_guarded([copy] {
        BUSY_GUARD busy(1);
        move_or_copy_selection(copy ? k_copy_prepared_offset : k_move_by_offset, 0);
    });
}

// The one selected pad's centre, or trace's two ends, in the endpoint dialog; OK with changed
// points puts them in one undo step.
void change_coordinates() {
    END_PTS points;
    bool trace = false;
    if (!change_coordinates_points(&points, &trace))
        return;
    CDialogEndpoints dialog("Coordinates", &points.p1, trace ? &points.p2 : nullptr);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    if (!trace)
        points.p2 = points.p1;
    run_guarded([&] { apply_changed_coordinates(points); });
}

bool single_pad_or_trace_selected() {
    END_PTS points;
    bool trace = false;
    return change_coordinates_points(&points, &trace);
}

void mark_at_crosshair() {
    const lPOINT c = g_screen_grid.snap_cursor();
    g_view_overlays.set_mark(c.x, c.y, false);
}

// Move and copy: the first click marks the start, every further click moves or copies the
// selection from the mark to the snapped crosshair, which becomes the next mark.
// The first click of the two-click tools marks the start; a later one takes the offset from
// the mark to the snapped crosshair. True for the later click.
bool offset_click(TOOL_STATE& active) {
    if (active.step == 0) {
        mark_at_crosshair();
        active.step = 1;
        return false;
    }
    compute_move_offset();
    return true;
}

void move_or_copy_click(TOOL_STATE& active) {
    if (!offset_click(active)) {
        // The selection's outline follows the cursor from the mark.
        start_selection_drag(nullptr, true);
        return;
    }
    const bool move = active.command == 32831;
    run_guarded([&] { move_or_copy_selection(move ? k_move_by_offset : k_copy_by_offset, 1); });
    mark_at_crosshair();
    start_selection_drag(nullptr, true);
    active.step = 1;
}

void move_layers_click(TOOL_STATE& active) {
    if (!offset_click(active))
        return;
    g_view_overlays.hide_mark();
    active.step = 0;
    if (active.command == 32840) {
        run_guarded([] { move_active_layers(); });
        return;
    }
    if (!g_tool_layers) {
        show_error("There are no layers to move");
        select_tool(0, 0);
        return;
    }
    run_guarded([] { move_tool_layers(); });
}

// g_tool_layers := the set, with "Moving %s" shown.
void store_tool_layers(const LAYER_CHOOSER_BASE& set) {
    g_tool_layers = std::make_unique<LAYER_CHOOSER_BASE>(set);
    show_moving_layers();
}

// The layer bar's Move (33331): the layer whose menu it is, which the bar made current.
void move_layer_start(TOOL_STATE&) {
    const int layer = g_selection_state.layer;
    if (layer < 1 || layer > 255) {
        g_tool_layers.reset();
        return;
    }
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    store_tool_layers(set);
}

// Move Chosen Layers (33182): the layers are chosen first, preset to the active layers that
// hold data; Cancel or an empty choice ends the tool.
void move_chosen_layers_start(TOOL_STATE&) {
    LAYER_CHOOSER_BASE set;
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l))
            set.set(l, true);
    CLayersChooseDialog dialog("Move", &set);
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted) {
        select_tool(0, 0);
        return;
    }
    if (!set.any()) {
        show_error("You did not choose any layers");
        select_tool(0, 0);
        return;
    }
    store_tool_layers(set);
}

void move_layers_end(uint32_t) {
    g_tool_layers.reset();
}

void move_or_copy_end(uint32_t) {
    set_dragged_outline(nullptr, lPOINT(0, 0));
}

void absolute_origin_click(TOOL_STATE&) {
    const lPOINT c = view_cursor();
    run_guarded([&] { set_absolute_origin(c.x, c.y, 0); });
    select_tool(0, 0);
}

bool around_cursor() {
    return g_app_settings.get(selection_edit_field::around_cursor) != 0;
}

// Rotate (the angle asked first) or mirror the selection about the centre the setting chooses;
// the tool ends either way.
void turn_selection(uint32_t command) {
    const lPOINT centre = rotation_centre(around_cursor());
    const bool mirror = command != 32863;
    double angle = g_rotate_angle;
    if (mirror || prompt_angle(&angle)) {
        if (!mirror)
            g_rotate_angle = angle;
        run_guarded([&] {
            BUSY_GUARD busy(1);
            rotate_or_mirror_selection(centre.x, centre.y, mirror, mirror ? 0 : angle,
                                       command == 32892, transcode_report_path().GetString());
        });
    }
    select_tool(0, 0);
}

void turn_click(TOOL_STATE& active) {
    turn_selection(active.command);
}

// Starting Rotate or Mirror: one selected component turns at once about its own centre;
// otherwise the centre question, after which the centre of the selection turns at once and the
// cursor position waits for the click. Cancel ends the tool.
void turn_start(TOOL_STATE& active) {
    const uint32_t command = active.command;
    const DBP single = single_selected_element();
    if (!single.empty() && single.kind() == KIND_COMPONENT) {
        turn_selection(command);
        return;
    }
    CAroundCursorDlg dialog(command == 32863 ? "Rotate" : "Mirror");
    if (run_modal(dialog) != QDialog::Accepted) {
        select_tool(0, 0);
        return;
    }
    if (dialog.around_cursor == 0)
        turn_selection(command);
}

lPOINT g_match_clicks[4];

void match_points_click(TOOL_STATE& active) {
    if (active.step < 4)
        g_match_clicks[active.step] = view_cursor();
    ++active.step;
    if (active.step < 4)
        return;
    run_guarded([] {
        BUSY_GUARD busy(1);
        transform_by_points(g_match_clicks[0], g_match_clicks[1], g_match_clicks[2],
                            g_match_clicks[3]);
    });
    select_tool(0, 0);
}

} // namespace

void install_selection_edit_tools() {
    for (uint32_t c : {32831u, 32862u}) {
        register_tool_click(c, move_or_copy_click);
        register_tool_end(c, move_or_copy_end);
    }
    for (uint32_t c : {32840u, 33182u, 33331u})
        register_tool_click(c, move_layers_click);
    register_tool_start(33182, move_chosen_layers_start);
    register_tool_start(33331, move_layer_start);
    for (uint32_t c : {33182u, 33331u})
        register_tool_end(c, move_layers_end);
    register_tool_click(33215, absolute_origin_click);
    for (uint32_t c : {32863u, 32892u, 32893u}) {
        register_tool_click(c, turn_click);
        register_tool_start(c, turn_start);
    }
    register_tool_click(k_cmd_match_two_points, match_points_click);
}

void register_selection_edit_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    install_selection_edit_tools();
    register_annotation_commands(router, parent);
    const auto enable = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    router.add(
        CommandRouter::Document, k_cmd_transfer_selection,
        [] { transfer_or_replicate_selection(true); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_replicate_selection,
        [] { transfer_or_replicate_selection(false); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_centre_selection_on_frame,
        [] {
            run_guarded([] {
                BUSY_GUARD busy(1);
                move_or_copy_selection(k_centre_on_frame, 0);
            });
        },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_move_by_displacement, [] { displace_selection(false); },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_copy_by_displacement, [] { displace_selection(true); },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_repeat_last_move,
        [] {
            transform_offset = g_last_move_offset;
            run_guarded([] {
                BUSY_GUARD busy(1);
                move_or_copy_selection(k_move_by_offset, 0);
            });
        },
        [](CCmdUI& ui) {
            const bool known = g_last_move_known && selection_in_use_and_shown();
            ui.Enable(known);
            if (known) {
                CString text;
                text.Format("Move by %s", point_paren_text(g_last_move_offset).GetString());
                ui.SetText(text.GetString());
            }
        });
    router.add(
        CommandRouter::Document, k_cmd_change_coordinates, [] { change_coordinates(); },
        [](CCmdUI& ui) { ui.Enable(single_pad_or_trace_selected()); });
    const auto has_data = [](CCmdUI& ui) {
        ui.Enable(!ELEMENT_TABLES[0].empty() || !ELEMENT_TABLES[1].empty());
    };
    router.add(
        CommandRouter::Document, k_cmd_components_window,
        [parent] { CCompSelDlg::show_window(parent ? parent() : nullptr); }, has_data);
    router.add(
        CommandRouter::Document, k_cmd_select_one_component,
        [parent] { run_guarded([&] { select_one_component(parent ? parent() : nullptr); }); },
        has_data);
}
