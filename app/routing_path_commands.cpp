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
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/MessageSink.h"
#include "view/tool_state.h"

ROUTING_PATH_HOOKS g_routing_path_hooks;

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
    run_selection_edit([&] {
        traces = g_routing_path_hooks.convert_selected_paths
                     ? g_routing_path_hooks.convert_selected_paths(keep_displaced, paths)
                     : convert_selected_routing_paths(keep_displaced, paths);
    });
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
    if (routing_paths_to_traces(keep_displaced) > 0)
        g_view_dirty = 1;
    flush_data_changes();
}

void register_routing_path_commands(CommandRouter& router) {
    router.add(
        CommandRouter::Document, k_cmd_routing_paths_to_traces,
        [] { run_guarded([] { routing_paths_to_traces_command(); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
}
