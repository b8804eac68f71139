#include "app/render_shell_hooks.h"

#include "app/ShellHooks.h"
#include "app/layer_view_commands.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "view/blankout_areas.h"
#include "view/markers.h"
#include "view/overlap_list.h"
#include "view/point_navigator.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/view_window_seam.h"

namespace {

// A cleared job takes its blankout areas and the markers of its checks with it.
void clear_view_results() {
    g_limits.clear();
    g_blankouts_shown = false;
    g_marker_list.clear();
    if (CNavigatePointsDlg* points = CNavigatePointsDlg::instance())
        points->close();
    g_point_list.clear();
}

} // namespace

void install_rendering_services() {
    static const bool cleared_with_the_job = (register_clear_hook(clear_view_results), true);
    (void)cleared_with_the_job;
    // The marker navigator shows a marker's layers and, when it closes, the layers shown before.
    g_view_window_seam.show_layers = [](const LAYER_CHOOSER_BASE& layers) {
        show_layers(layers, false);
        if (shell_hooks().refresh_layers_ui)
            shell_hooks().refresh_layers_ui();
    };
    install_core_rendering_services();
}
