/*
 * A tool's command id is mapped to an enabling rule, and the row update applies that rule to live
 * state and marks the row when its tool is active. Separately, the installer registers what a
 * click or start of each tool does. Click handlers that change the selection take their add,
 * remove or replace mode from the keys, and work on the view directly or through a posted frame
 * command.
 */
#include "app/mouse_tool_rows.h"

#include "app/dialogs/CAlignSelDlg.h"
#include "app/edit_commands.h"
#include "app/frame_requests.h"
#include "app/modal_dialogs.h"
#include "components/job_components.h"
#include "database/LIMITS_ARRAY.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/coordinate_display.h"
#include "view/selection_align.h"
#include "view/selection_engine.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/touching_elements.h"
#include "view/trace_chains.h"
#include "view/view_window_ops.h"

#include <QDialog>

#include <algorithm>
#include <initializer_list>

namespace {

bool listed(unsigned id, std::initializer_list<unsigned> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Chain: a new selection first clears the old one; Ctrl takes the chain out of the selection.
void chain_click(TOOL_STATE& active) {
    const int mode = selection_key_mode();
    BUSY_GUARD busy(1);
    if (mode == 0)
        select_all(false);
    CHAIN_REQUEST request;
    request.table = mode < 0 ? 1 : 0;
    request.branching = active.command == k_cmd_chain_branching ? 1 : 0;
    select_trace_chain(request);
    request_view_redraw();
}

// The key mode picks the effect: 0 clears the selection and then adds, a negative mode passes -1,
// and a positive mode passes 1 and keeps the earlier selection.
void touching_click(TOOL_STATE&) {
    const int mode = selection_key_mode();
    BUSY_GUARD busy(1);
    if (mode == 0)
        select_all(false);
    select_touching_at_cursor(mode < 0 ? -1 : 1);
    request_view_redraw();
}

// The align tool asks its side when it starts; Cancel ends it.
void align_start(TOOL_STATE&) {
    CAlignSelDlg dialog;
    if (run_modal(dialog) != QDialog::Accepted)
        select_tool(0, 0);
}

void align_click(TOOL_STATE&) {
    bool aligned = false;
    {
        // The inner block releases the guard before the redraw is requested and before the tool
        // may be left.
        BUSY_GUARD busy(1);
        aligned = align_selection_to_picked();
    }
    request_view_redraw();
    // When nothing was aligned the tool stays active, so the user can click again.
    if (aligned)
        select_tool(0, 0);
}

// The properties tool describes the closest active element, as Shift+A does.
void properties_click(TOOL_STATE&) {
    post_frame_command(k_cmd_closest_properties);
}

void select_net_click(TOOL_STATE&) {
    run_guarded([] { select_net_at_point(selection_key_mode(), view_cursor()); });
    request_view_redraw();
}

void relative_origin_click(TOOL_STATE&) {
    set_relative_origin_at_cursor();
    request_view_redraw();
}

} // namespace

// The first match wins, and an id found nowhere gets always. For example, 33569 is in the
// with_elements list, 1740 passes the lists and reaches no_delta in the switch, and 33210 falls to
// the default.
MOUSE_TOOL_RULE mouse_tool_rule(unsigned id) {
    if (listed(id, {32831, 32862, 32863, 32892, 32893, 33308}))
        return MOUSE_TOOL_RULE::selection_edit;
    if (id == k_cmd_align_elements || id == 33485)
        return MOUSE_TOOL_RULE::with_selection;
    if ((id >= 33450 && id <= 33459) ||
        listed(id, {34066, 32814, 32837, 32840, 32845, 32846, 33025, 33026, 33031, 33182, 33191,
                    33385, 33569, 33636, 33655, 33730, 33744, 33765, 34000, 34094, 34118, 34120}))
        return MOUSE_TOOL_RULE::with_elements;
    switch (id) {
    case k_cmd_relative_origin_tool:
        return MOUSE_TOOL_RULE::no_delta;
    case 33156:
        return MOUSE_TOOL_RULE::with_blankout;
    case 33937:
        return MOUSE_TOOL_RULE::with_components;
    default:
        return MOUSE_TOOL_RULE::always;
    }
}

void update_mouse_tool_row(unsigned id, CCmdUI& ui) {
    const bool active = g_active_tool.command == id;
    switch (mouse_tool_rule(id)) {
    case MOUSE_TOOL_RULE::selection_edit:
        ui.Enable(selection_in_use_and_shown());
        ui.SetCheck(active ? 1 : 0);
        // Returns here so that the check mark is not followed by the SetRadio call that the other
        // rules share.
        return;
    case MOUSE_TOOL_RULE::with_selection:
        ui.Enable(selection_in_use_and_shown());
        break;
    case MOUSE_TOOL_RULE::with_elements:
        ui.Enable(job_has_data());
        break;
    case MOUSE_TOOL_RULE::no_delta:
        ui.Enable(!g_coordinate_display.delta);
        break;
    case MOUSE_TOOL_RULE::with_blankout:
        ui.Enable(!g_limits.empty());
        break;
    case MOUSE_TOOL_RULE::with_components:
        ui.Enable(job_has_components());
        break;
    case MOUSE_TOOL_RULE::always:
        // No Enable call is made, so the row keeps the enabled state it came in with.
        break;
    }
    ui.SetRadio(active);
}

// Both chain commands share one handler, which reads the active command to decide on branching.
// Align is the one tool here that also has a start handler.
void install_mouse_tool_clicks() {
    register_tool_click(k_cmd_chain, chain_click);
    register_tool_click(k_cmd_chain_branching, chain_click);
    register_tool_click(k_cmd_connected_touching, touching_click);
    register_tool_start(k_cmd_align_elements, align_start);
    register_tool_click(k_cmd_align_elements, align_click);
    register_tool_click(k_cmd_relative_origin_tool, relative_origin_click);
    register_tool_click(k_cmd_properties_tool, properties_click);
    register_tool_click(k_cmd_select_net_tool, select_net_click);
}
