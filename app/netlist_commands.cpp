/*
 * An extraction command and a connectivity tool are registered with the router and the view. The
 * tool prepares its result when it starts, selects nets from it on clicks and ends it when the
 * tool ends; the shell hooks let other code ask whether a result is held, or drop it.
 */
#include "app/netlist_commands.h"

#include "analyses/drc/netlist_extraction.h"
#include "app/ShellHooks.h"
#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/selection_engine.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

namespace {

bool any_layer_with_data() {
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer))
            return true;
    return false;
}

void connectivity_start(TOOL_STATE&) {
    // Stays false if the preparation throws before the assignment, so a failure and a refusal both
    // lead to leaving the tool.
    bool ok = false;
    run_guarded([&] { ok = prepare_connectivity_tool(); });
    request_view_redraw();
    if (!ok)
        select_tool(0, 0);
}

void connectivity_end(uint32_t) {
    run_guarded([] { end_connectivity_tool(); });
    request_view_redraw();
}

void connectivity_click(TOOL_STATE&) {
    // Without a held result the click only shows the hint and leaves the selection as it is.
    if (!connectivity_tool_holds_result()) {
        show_status_text("Click on an element");
        return;
    }
    run_guarded([] { select_net_at_point(selection_key_mode(), view_cursor()); });
    request_view_redraw();
}

} // namespace

void register_netlist_commands(CommandRouter& router) {
    using R = CommandRouter;
    router.add(
        R::Document, k_cmd_extract_vector_netlist,
        [] {
            run_guarded([] {
                // Leaves the active tool first, so the extraction does not start in the middle of
                // a tool's work.
                select_tool(0, 0);
                extract_vector_netlist(false, nullptr);
                request_view_redraw();
            });
        },
        [](CCmdUI& ui) { ui.Enable(any_layer_with_data()); });
    register_tool_start(k_cmd_electrically_connected, connectivity_start);
    register_tool_end(k_cmd_electrically_connected, connectivity_end);
    register_tool_click(k_cmd_electrically_connected, connectivity_click);
    ShellHooks& hooks = shell_hooks();
    hooks.connectivity_tool_active = [] { return connectivity_tool_holds_result(); };
    hooks.drop_connectivity_state = [] { drop_connectivity_state(); };
}
