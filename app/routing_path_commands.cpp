#include "app/routing_path_commands.h"

#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/polygon_merge_commands.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "fabrication/group_to_paths.h"
#include "fabrication/rout_paths.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/edge_queries.h"
#include "geometry/rout_precedence.h"
#include "platform/MessageSink.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/rout_precedence_display.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <cmath>

bool selected_routing_paths_compensated() {
    bool found = false;
    walk_selected_layers_routine([&](REGION* region) {
        if (found || region->kind != KIND_PATH)
            return;
        for (ITEM_LINK* item = region->first_item(); item; item = item->next)
            if (static_cast<PATH_ITEM*>(item)->path.compensation_flags & k_rout_compensated) {
                found = true;
                return;
            }
    });
    return found;
}

long routing_paths_to_traces(bool keep_displaced) {
    int paths = 0;
    int traces = 0;
    run_selection_edit([&] { traces = convert_selected_routing_paths(keep_displaced, paths); });
    if (traces < 0)
        return traces;
    show_status("%s converted to %s", count_noun_text(paths, "path", true).GetString(),
                count_noun_text(traces, "trace", false).GetString());
    return traces;
}

void routing_paths_to_traces_command() {
    bool keep_displaced = false;
    if (selected_routing_paths_compensated()) {
        const int answer = ask_question_box("In displaced (compensated) position?", true, true);
        if (answer == IDCANCEL)
            throw std::domain_error("domain_error");
        keep_displaced = answer == IDYES;
    }
    // The active tool ends first: its feedback must not outlive the paths it was drawn over.
    if (g_active_tool.command != 0)
        cancel_current_tool(g_active_tool, false, int(k_cmd_routing_paths_to_traces));
    // The edit commits its pending tables, which marks the job changed and takes the
    // connectivity step once (a second flush here warned twice while the connectivity tool
    // held a result).
    routing_paths_to_traces(keep_displaced);
}

namespace {

// Where the picked path's lead-in is to reach it (view coordinates, the copy offset included).
lPOINT g_lead_attach;
// The precedence the next Set Precedence click gives.
int32_t g_next_precedence = 1;

// The point of the path's tool-centre path nearest p (both in the path's own coordinates).
lPOINT nearest_point_on_path(ROUTING_PATH& path, lPOINT p) {
    lPOINT best_point = path.start_point();
    double best = -1;
    path.compensated_path().for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        const lPOINT q = edge_closest_point(e, p.x, p.y);
        const double d = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        if (best < 0 || d < best) {
            best = d;
            best_point = q;
        }
    });
    return best_point;
}

void lead_in_click(TOOL_STATE& active) {
    const lPOINT p = g_screen_grid.snap_cursor();
    if (active.step == 0) {
        // The path nearest the click within the view's pick distance: a click far from every
        // path picks none.
        PICKED_ROUT_PATH picked;
        if (!pick_rout_path(p, 4, picked, pick_distance())) {
            show_status_text("Click near a closed routing path");
            sound_warning_beep();
            return;
        }
        if (!picked.path().is_closed()) {
            report_error(96);
            return;
        }
        g_lead_attach = nearest_point_on_path(picked.path(), p - picked.offset) + picked.offset;
        g_view_overlays.set_mark(g_lead_attach.x, g_lead_attach.y, false);
        active.step = 1;
        return;
    }
    active.step = 0;
    g_view_overlays.hide_mark();
    // The path is found again at the marked point: whatever happened between the two clicks,
    // no element is held across them.
    bool set = false;
    run_guarded([&] {
        PICKED_ROUT_PATH picked;
        if (!pick_rout_path(g_lead_attach, 4, picked))
            return;
        ROUTING_PATH copy = picked.path();
        if (!set_lead_toward(copy, p - picked.offset, g_lead_attach - picked.offset))
            return;
        replace_rout_path(picked, std::move(copy));
        set = true;
    });
    if (set)
        show_status_text("Lead-in set");
    else
        show_status_text("No lead-in starts there: pick a point off the path, on the side "
                         "the tool cuts from");
    request_view_redraw();
}

bool routing_path_selected() {
    bool found = false;
    walk_selected_layers_routine([&](REGION* region) {
        found = found || (region->kind == KIND_PATH && region->first_item());
    });
    return found;
}

void precedence_start(TOOL_STATE&) {
    if (!routing_path_selected()) {
        show_status_text("Select the routing paths to number first");
        select_tool(0, 0);
        return;
    }
    g_next_precedence = 1;
    set_show_precedence(true);
}

void precedence_click(TOOL_STATE&) {
    // The selected path nearest the crosshair, within the view's pick distance; a click that
    // meets none says why and changes nothing.
    const lPOINT at = view_cursor();
    const uint32_t limit = pick_distance();
    PICKED_ROUT_PATH picked;
    if (!pick_rout_path(at, 1, picked, limit)) {
        PICKED_ROUT_PATH unselected;
        show_status_text(pick_rout_path(at, 0, unselected, limit)
                             ? "That routing path is not selected"
                             : "No selected routing path at the cursor");
        sound_warning_beep();
        return;
    }
    const int32_t precedence = g_next_precedence;
    bool set = false;
    run_guarded([&] {
        ROUTING_PATH copy = picked.path();
        set_rout_precedence(copy, precedence);
        replace_rout_path(picked, std::move(copy));
        set = true;
    });
    if (!set)
        return;
    ++g_next_precedence;
    // The numbers stay in sight while the user goes on, even after Turn Off Overlays.
    if (!precedence_shown())
        set_show_precedence(true);
    show_status("Precedence %d set", precedence);
    request_view_redraw();
}

void install_routing_path_tools() {
    register_tool_click(k_cmd_set_lead_in, lead_in_click);
    register_tool_start(k_cmd_set_precedence, precedence_start);
    register_tool_click(k_cmd_set_precedence, precedence_click);
}

} // namespace

void register_routing_path_commands(CommandRouter& router) {
    install_routing_path_tools();
    router.add(
        CommandRouter::Document, k_cmd_routing_paths_to_traces,
        [] { run_guarded([] { routing_paths_to_traces_command(); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
}
