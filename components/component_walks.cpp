/*
 * Walks the component items of the first two element tables, and commits pending elements together
 * with layer changes. The walk filters layers first, then lets walk_regions go through each
 * sublayer and turns every component group it meets into one call per item.
 */
#include "components/component_walks.h"

#include "components/COMP_ITEM.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"

void for_each_component_item(bool visible_only, bool expand_copies, const LAYER_CHOOSER_BASE* layers,
                             const std::function<void(const COMPONENT_VISIT&)>& fn) {
    struct CONTEXT {
        // The region callback is a captureless lambda with a void pointer, so the caller's
        // function and the current place travel through this struct; layer and table are updated
        // before each layer's walk.
        const std::function<void(const COMPONENT_VISIT&)>* fn;
        int layer;
        int table;
    } context{&fn, 0, 0};
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l) {
            if (layers && !layers->contains(l))
                continue;
            LAYER_DATA& layer = table.layers[l];
            if (visible_only && !layer.is_shown())
                continue;
            context.layer = l;
            context.table = t;
            for (SUBLAYER* s = layer.head; s; s = s->next)
                walk_regions(
                    s, visible_only, false, expand_copies ? SR_EXPAND : SR_ENTER,
                    [](REGION* r, void* c) {
                        if (r->kind != KIND_COMPONENT)
                            return true;
                        auto* ctx = static_cast<CONTEXT*>(c);
                        COMPONENT_VISIT visit;
                        visit.region = r;
                        // The walk's current copy offset is process-wide state, so it is taken
                        // while the callback runs.
                        visit.offset = lPOINT{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
                        visit.layer = ctx->layer;
                        visit.table = ctx->table;
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            visit.item = static_cast<COMP_ITEM*>(i);
                            (*ctx->fn)(visit);
                        }
                        return true;
                    },
                    &context);
        }
    }
}

int commit_with_layer_changes(const std::function<void()>& change_layers) {
    UndoStepScope step;
    // The descriptors have to be recorded before change_layers runs, or undo would restore the
    // changed ones.
    if (undo_is_recording())
        undo_record_layer_descriptors();
    change_layers();
    // Drawing comes before the commit, while the elements are still in the pending tables.
    if (g_db_services.draw_pending_elements)
        g_db_services.draw_pending_elements(false);
    const int n = commit_pending_to(false, true, false);
    g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return n;
}
