/*
 * The ids under the popup are collected once, at installation, and kept inside the router's
 * before-run step.
 */
#include "app/modules_menu_tool_end.h"

#include "app/CommandRouter.h"
#include "app/main_menu.h"
#include "view/tool_state.h"

#include <algorithm>
#include <vector>

void end_mouse_tool_before_modules(CommandRouter& router) {
    std::vector<unsigned> ids = menu_item_ids_under("Special &Modules");
    // The binary search needs ascending ids, and they arrive in menu order.
    std::sort(ids.begin(), ids.end());
    router.set_before_run([ids = std::move(ids)](unsigned id) {
        if (g_active_tool.command != 0 && std::binary_search(ids.begin(), ids.end(), id))
            cancel_current_tool(g_active_tool, false, int(id));
    });
}
