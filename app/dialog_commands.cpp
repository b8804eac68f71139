/*
 * Connects menu commands, a tool start and two callbacks to the shared dialogs. The functions that
 * ask for a value let the dialog fill a local variable and use it only after OK, so Cancel leaves
 * the settings and the view as they were. Registration also fills a global function pointer for
 * the undo prompt, which has to be taken back when the frame goes.
 */
#include "app/dialog_commands.h"

#include "app/CommandRouter.h"
#include "app/coordinate_entry.h"
#include "app/dialogs/CMoveToPolarDlg.h"
#include "app/dialogs/CUndoMemoryDlg.h"
#include "app/dialogs/CUnitsAndResolutionDialog.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/VIEW_WINDOW.h"
#include "database/db_units.h"
#include "database/undo_recording.h"
#include "editing/edit_tracker_tools.h"
#include "editing/pad_layer_tools.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "platform/ui/QtMessageSink.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <list>
#include <memory>

namespace {

bool undo_limit_exceeded_dialog() {
    return run_undo_memory_dialog(true);
}

// Insert > Chamfer of Radius asks its radius in the "Radius" prompt when it starts (the stored
// one offered): Cancel ends the tool, OK stores the answer for its clicks.
void chamfer_of_radius_start(TOOL_STATE& active) {
    // The tool is started before the prompt opens, so a Cancel has to deselect it again.
    edit_tracker_tool_start(active);
    int32_t radius = stored_chamfer_radius();
    CDialogCoord dialog("Radius", &radius, &is_positive_size);
    // A radius of 0 or less ends the tool even after OK, and the stored radius stays unchanged.
    if (run_modal(dialog) != QDialog::Accepted || radius <= 0) {
        select_tool(0, 0);
        return;
    }
    g_app_settings.set(settings_field::chamfer_radius, radius);
}

// Set Level: the zoom typed in the number prompt, 0.001 up to the view's ceiling, around the
// crosshair.
void run_set_level_command(QWidget* frame) {
    double zoom = g_view_window.zoom;
    // This text only describes the limits, while is_valid_zoom decides. With a ceiling of 64 it
    // reads "between 0.001 and 64".
    const CString range = format_cstring("between 0.001 and %.10g", g_view_state.zoom_ceiling);
    CDialogDouble dialog("Zoom level", &zoom, is_valid_zoom, range, frame);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    const lPOINT cursor = view_cursor();
    set_view(zoom, cursor.x, cursor.y, true, true);
}

} // namespace

void run_coordinate_entry(bool focus_first, bool polar, QWidget* parent) {
    // The Shave Pad Tool takes a typed width here in place of a position.
    if (g_active_tool.command == k_cmd_shave_pad_tool) {
        int32_t width = shave_pad_tool_width();
        if (!prompt_dimension("Enter shave width", &width))
            return;
        // The width is passed along with the tool's current step, and the position dialog below is
        // skipped altogether.
        run_guarded([&] { shave_pad_tool_typed_width(g_active_tool.step, width); });
        request_view_redraw();
        return;
    }
    // The two numbers are in the terms of the current method, so they must go through
    // position_entry_target before the view can centre on them.
    lPOINT values = position_entry_start(current_position_method());
    std::unique_ptr<CMoveToDlg> dialog;
    if (polar)
        dialog = std::make_unique<CMoveToPolarDlg>(focus_first, &values, parent);
    else
        dialog = std::make_unique<CMoveToDlg>(focus_first, &values, parent);
    if (run_modal(*dialog) != QDialog::Accepted)
        return;
    // The dialog may have changed the method.
    const lPOINT to = position_entry_target(current_position_method(), values);
    set_status_text("");
    center_on(to.x, to.y, true);
}

// The handlers keep the frame as a plain pointer, so it must stay alive as long as they can run.
void register_dialog_commands(CommandRouter& router, QWidget* frame) {
    router.add(CommandRouter::Frame, k_cmd_max_undo_memory, [] { run_undo_memory_dialog(false); });
    router.add(CommandRouter::Frame, k_cmd_units, [frame] { run_units_command(frame); });
    router.add(CommandRouter::Frame, k_cmd_set_level, [frame] { run_set_level_command(frame); });
    g_undo_limit_exceeded_dialog = undo_limit_exceeded_dialog;
    register_tool_start(k_chamfer_of_radius_tool, chamfer_of_radius_start);
}

void unregister_dialog_commands() {
    // The pointer is cleared only if it still holds this file's function, so a prompt installed
    // later by other code survives. The router's commands and the tool start stay registered.
    if (g_undo_limit_exceeded_dialog == undo_limit_exceeded_dialog)
        g_undo_limit_exceeded_dialog = nullptr;
}

void install_list_chooser(QtMessageSink& sink) {
    sink.set_chooser([](const CString& caption, const std::vector<CString>& choices) {
        return choose_from_list(caption, std::list<CString>(choices.begin(), choices.end()));
    });
}
