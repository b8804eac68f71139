/*
 * Selects duplicate elements and lists what lies under the crosshair. The duplicate search gathers
 * its finds from two sources per layer, an element walk and an outline comparison, into one
 * collection, and the selection is changed once at the end. Both commands need a job with data.
 */
#include "app/duplicate_and_overlap_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/text_dialogs.h"
#include "app/edit_commands.h"
#include "database/REGION.h"
#include "database/duplicate_search.h"
#include "database/element_engine.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/element_comparison.h"
#include "view/overlap_list.h"
#include "view/selection_engine.h"
#include "view/tool_clicks.h"
#include "view/view_window_ops.h"

int select_duplicate_elements(const LAYER_CHOOSER_BASE& layers) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    select_all(false);
    DBP_COLLECTION found;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        // One layer at a time: equal elements of different layers are no duplicates.
        find_duplicate_elements(
            [&found]() -> ACT_V {
                // The walk exposes its current element through the shared g_walk_cursor. Answering
                // keep leaves the element alone, so the search itself alters nothing.
                found.items.push_back(g_walk_cursor);
                return ACT_KEEP;
            },
            EDIT_WALK_DISPLAYED,
            [layer](const REGION& region) { return region_layer(&region) == layer; });
        // Polygons and routing paths by their outlines, sublayer by sublayer.
        if (is_layer_active_with_data(layer)) {
            COMPARISON_CONTEXT context;
            context.flags = k_rel_duplicate | k_rel_same_polarity;
            context.kinds = (1u << KIND_POLYGON) | (1u << KIND_PATH);
            // The layer is compared with itself, restricted by the kind bits to polygons and
            // paths, which must match in outline and in polarity.
            const std::vector<DBP> areas = compare_layers(context, layer, layer);
            found.items.insert(found.items.end(), areas.begin(), areas.end());
        }
    }
    // One call for all layers, so the returned number is the total and not that of the last layer.
    const int n = change_selection_of_collection(found, 0, true);
    request_view_redraw();
    return n;
}

void register_duplicate_and_overlap_commands(CommandRouter& router) {
    const auto with_data = [](CCmdUI& ui) { ui.Enable(job_has_data()); };
    router.add(
        CommandRouter::Document, k_cmd_select_duplicates,
        [] { run_guarded([] { select_duplicate_elements(operation_layer_set()); }); }, with_data);
    router.add(
        CommandRouter::Document, k_cmd_elements_at_crosshair,
        [] {
            // Two database units: a point on a zero-width trace or arc still counts as covered.
            show_text_window("Overlapping", overlapping_elements_text(view_cursor(), 2));
        },
        with_data);
}
