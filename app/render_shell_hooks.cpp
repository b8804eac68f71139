#include "app/render_shell_hooks.h"

#include "app/ShellHooks.h"
#include "app/layer_view_commands.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/region_apertures.h"
#include "database/selection_moves.h"
#include "view/blankout_areas.h"
#include "view/element_containing_point.h"
#include "view/markers.h"
#include "view/overlap_list.h"
#include "view/point_navigator.h"
#include "view/ui/CNavigatePointsDlg.h"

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
    if (!g_marker_hooks.show_layers)
        g_marker_hooks.show_layers = [](const LAYER_CHOOSER_BASE& layers) {
            show_layers(layers, false);
            if (shell_hooks().refresh_layers_ui)
                shell_hooks().refresh_layers_ui();
        };
    // A point marker zooms on the pad, trace, arc or text that holds it.
    if (!g_marker_hooks.element_box_at)
        g_marker_hooks.element_box_at = [](lPOINT point, int layer, lRECT& box) {
            if (layer < 1 || layer > 255)
                return false;
            LAYER_CHOOSER_BASE layers;
            layers.set(layer, true);
            ELEMENT_VALUE value;
            if (!element_containing_point(point, layers, true, value))
                return false;
            const bool sized = value.kind == KIND_PAD || value.kind == KIND_TRACE ||
                               value.kind == KIND_ARC || value.kind == KIND_TEXT;
            if (!sized || value.slot < 0 || value.slot >= k_no_dcode_slot)
                return false;
            box = lRECT(point.x, point.y, point.x, point.y);
            inflate_by_aperture(box, g_dcode_table.entries[value.slot].aperture);
            return !box.is_inverted() && (box.xmax > box.xmin || box.ymax > box.ymin);
        };
    install_core_rendering_services();
}
