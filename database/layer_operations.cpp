#include "database/layer_operations.h"

#include "database/EL_COUNTER.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "editing/TEXT_BLOCK.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

int remove_empty_regions(LIST_HOLDER* holder) {
    int n = 0;
    for (REGION* r = holder->first; r;) {
        REGION* next = r->next;
        if (r->is_leaf() && !r->items.next) {
            // Unlink by hand: an emptied sublayer is the caller's business here.
            REGION** link = &holder->first;
            while (*link != r)
                link = &(*link)->next;
            *link = next;
            free_region(r);
            ++n;
        }
        r = next;
    }
    return n;
}

namespace {

void transform_list_as(LIST_HOLDER* holder, bool mirrored) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_leaf()) {
            g_el_counter.bind(r);
            ITEM_LINK* link = &r->items;
            for (ITEM_LINK* item = r->items.next; item;) {
                ITEM_LINK* next = item->next;
                if (transform_item(r->kind, item, mirrored)) {
                    link = item;
                } else {
                    link->next = next;
                    free_item(r->kind, item);
                    g_el_counter.add(-1);
                }
                item = next;
            }
            r->recompute_extent();
        } else if (r->kind == KIND_SR) {
            transform_list_as(r->sr_block(), mirrored);
        } else if (r->kind == KIND_TEXT) {
            TEXT_BLOCK* t = r->text_block();
            t->origin.transform();
            transform_list_as(t, mirrored);
        }
    }
}

} // namespace

void transform_list(LIST_HOLDER* holder) {
    transform_list_as(holder, transform_mirrors());
}

void transform_layer(LAYER_DATA& layer) {
    const bool mirrored = transform_mirrors();
    for (SUBLAYER* s = layer.head; s; s = s->next)
        transform_list_as(s, mirrored);
}

void move_region_list(LIST_HOLDER* destination, LIST_HOLDER* source, bool recount) {
    while (REGION* r = source->first) {
        if (recount)
            update_region_use_counts(r, true);
        source->first = r->next;
        r->next = destination->first;
        destination->first = r;
        r->holder = destination;
        if (recount)
            update_region_use_counts(r, false);
    }
    if (source->holder_kind == HOLDER_SUBLAYER) {
        auto* s = static_cast<SUBLAYER*>(source);
        s->layer_data()->unlink_sublayer(s);
    }
    if (destination->holder_kind == HOLDER_SUBLAYER) {
        auto* s = static_cast<SUBLAYER*>(destination);
        if (LAYER_DATA* l = s->layer_data(); l && l->owner)
            l->owner->raise_highest(l->layer);
    }
}

void remove_empty_sublayers_all() {
    for (ELEMENT_TABLE& t : ELEMENT_TABLES) {
        for (int l = 255; l >= 1; --l)
            t.layers[l].remove_empty_sublayers();
        t.refresh_highest();
    }
}

lRECT extent_unselected_selected(bool grow, bool visible_only, bool include_scratch,
                                 const LAYER_CHOOSER_BASE* set) {
    lRECT r;
    for (int t = 0; t < 2; ++t) {
        const ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (visible_only && !table.is_shown())
            continue;
        for (int l = 1; l <= table.highest_layer; ++l)
            if (!set || set->contains(l))
                r.include(table.layers[l].extent(grow, visible_only, include_scratch));
    }
    return r;
}

lRECT layer_set_extent(const LAYER_CHOOSER_BASE& set, bool grow, bool selected_only,
                       bool skip_scratch_layers) {
    lRECT r;
    int l = 0;
    while (set.next(l)) {
        unsigned state = layer_state_bits(l);
        if (!(state & LAYER_VISIBLE) || (skip_scratch_layers && (state & LAYER_SCRATCH)))
            continue;
        for (int t = selected_only ? 1 : 0; t < 2; ++t)
            if (is_table_shown(t))
                r.include(ELEMENT_TABLES[t].layers[l].extent(grow, false, !skip_scratch_layers));
    }
    return r;
}

lRECT visible_extent() {
    return layer_set_extent(LAYER_CHOOSER_BASE::all_layers(), true, false, true);
}

CString byte_count_text(size_t size) {
    CString text;
    if (size < 1024)
        text.Format("%u bytes", static_cast<unsigned>(size));
    else if (size < 1048576)
        text.Format("%.2f KBytes", size / 1024.0);
    else if (size < 1073741824)
        text.Format("%.2f MBytes", size / 1048576.0);
    else
        text.Format("%.2f GBytes", size / 1073741824.0);
    return text;
}

void report_database_exception(const std::exception* e, size_t size) {
    g_view_dirty = 1;
    clear_pending_tables();
    if (size > 0)
        report_error(101, byte_count_text(size).GetString());
    else if (e && e->what() && *e->what())
        report_error(142, e->what());
    else
        report_error(43);
}
