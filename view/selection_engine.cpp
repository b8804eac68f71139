#include "view/selection_engine.h"

#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/kind_actions.h"
#include "database/layer_operations.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/ELEMENT_VALUE.h"
#include "view/selection_state.h"

LAYER_CHOOSER_BASE operation_layer_set() {
    LAYER_CHOOSER_BASE set;
    if (!g_selection_state.all_layers()) {
        set.set(g_selection_state.layer, true);
        return set;
    }
    for (int l = 1; l <= 255; ++l)
        if (layer_is_visible(l) && layer_has_data(l))
            set.set(l, true);
    return set;
}

int commit_selection_change(bool select) {
    int n = 0;
    if (select) {
        g_db_services.draw_pending_elements(true);
        n = move_table(1, 2, false, false);
    } else {
        n = move_table(0, 3, false, false);
        if (n > 0)
            g_view_dirty = 1;
    }
    if (n > 0)
        g_db_services.redraw_view();
    return n;
}

int select_by_frame(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                    int frame_mode, bool quiet) {
    const uint8_t criterion = g_selection_state.type_filter_code();
    if (criterion == 24 || (criterion >= 27 && criterion <= 29)) {
        // These criteria judge polygon validity and routing-path outlines.
        show_error("Selecting by \"%s\" is not built yet: it needs the polygon checks and routing "
                   "paths, which this version lacks. Nothing was selected.",
                   SELECTION_CRITERIA[g_selection_state.type_filter].name);
        return 0;
    }
    if (!quiet)
        show_status_text("Searching");
    int moved = 0;
    {
        BUSY_GUARD busy(1);
        if (mode == 0)
            select_all(false);
        g_element_value.reset();
        FRAME_SCOPE scope(frame, frame_mode);
        ITEM_TEST item_test = always_true;
        const ELEMENT_VISITOR region_visitor = [&]() -> ACT_V {
            const REGION* r = g_current_block;
            // Text blocks are selected whole by picking; a frame or global selection leaves them.
            if (!r->is_leaf() || !region_passes_dcode_filter(g_selection_state, r->kind, r->slot))
                return ACT_SKIP;
            if (frame) {
                if (region_frame_test(r))
                    return ACT_SKIP;
                item_test = item_selector(true, r);
                if (!item_test)
                    return ACT_SKIP;
            } else {
                item_test = always_true;
            }
            return ACT_KEEP;
        };
        const ELEMENT_VISITOR item_visitor = [&]() -> ACT_V {
            if (!item_test())
                return ACT_KEEP;
            g_element_value.load_item(g_current_block->kind, g_walk_cursor.item);
            return element_passes_select_filter(g_element_value) ? ACT_MOVE : ACT_KEEP;
        };
        OPERATION_SCOPE operation;
        process_table(ELEMENT_TABLES[mode < 0 ? 1 : 0], layers, region_visitor, item_visitor);
        remove_empty_sublayers_all();
        refresh_highest_layers(15);
        g_element_value.reset();
    }
    moved = commit_selection_change(mode >= 0);
    if (!quiet)
        show_status_text(selection_change_text(mode, moved, true, true).GetString());
    return moved;
}

int select_global(int mode) {
    return select_by_frame(mode, operation_layer_set(), nullptr, 0, false);
}
