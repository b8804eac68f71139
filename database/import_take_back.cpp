#include "database/import_take_back.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/job_snapshot.h"
#include "database/region_item_filter.h"
#include "database/region_translate.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

namespace {

template <class F> void for_each_group_from(int first_layer, F&& f, int table_id = 0) {
    ELEMENT_TABLE& table = ELEMENT_TABLES[table_id];
    for (int l = first_layer < 1 ? 1 : first_layer; l <= table.highest_layer && l <= 255; ++l)
        for (SUBLAYER* s = table.layers[l].head; s;) {
            SUBLAYER* next_sublayer = s->next;
            for (REGION* r = s->first; r;)
                r = f(r);
            s = next_sublayer;
        }
}

} // namespace

IMPORT_TAKE_BACK::IMPORT_TAKE_BACK(int first_layer)
    : first_layer_(first_layer), restores_(job_restore_count()) {
    // The selected table too: some readers put what they read there (DXF lines of no width).
    for (int table = 0; table <= 1; ++table)
        for_each_group_from(
            first_layer_,
            [this](REGION* r) {
                known_.insert(r);
                if (r->is_leaf())
                    for (const ITEM_LINK* i = r->items.next; i; i = i->next)
                        known_.insert(i);
                return r->next;
            },
            table);
    for_each_dcode([this](DIX_DESC& d) { dcodes_.insert(d.number); });
    descriptors_.assign(LAYER_DESCRIPTORS, LAYER_DESCRIPTORS + 256);
    had_data_.assign(256, false);
    for (int l = 1; l <= 255; ++l)
        had_data_[size_t(l)] = layer_has_data(l);
}

void IMPORT_TAKE_BACK::take_back() {
    clear_pending_tables();
    // A reader's own rollback has reloaded the job since the mark: the job is as it was, and the
    // groups and elements the mark names by their addresses are gone (every one is new now).
    if (job_restore_count() != restores_)
        return;
    for (int table = 0; table <= 1; ++table)
        for_each_group_from(
            first_layer_,
            [this](REGION* r) -> REGION* {
                if (!known_.count(r))
                    return delete_region_whole(r);
                if (!r->is_leaf())
                    return r->next;
                // A group of the job that the file's elements joined keeps only its own.
                keep_region_items(r, [this](ITEM_LINK* item) { return known_.count(item) != 0; });
                return delete_region(r, 0);
            },
            table);
    delete_unused_dcodes_where([this](const DIX_DESC& d) { return !dcodes_.count(d.number); });
    for (int l = 1; l <= 255; ++l)
        if (!had_data_[size_t(l)] && !layer_has_data(l))
            LAYER_DESCRIPTORS[l] = descriptors_[size_t(l)];
    refresh_highest_layers(15);
    g_view_dirty = 1;
}

bool IMPORT_TAKE_BACK::move_added(lPOINT offset) {
    if (offset.x == 0 && offset.y == 0)
        return true;
    // The box of what was added, checked before anything moves.
    lRECT added;
    for (int table = 0; table <= 1; ++table)
        for_each_group_from(
            first_layer_,
            [&](REGION* r) {
                if (!known_.count(r)) {
                    added.include(r->extent(false, false));
                } else if (r->is_leaf()) {
                    for (const ITEM_LINK* i = r->items.next; i; i = i->next)
                        if (!known_.count(i))
                            added.include(item_extent(r->kind, i));
                }
                return r->next;
            },
            table);
    if (added.is_inverted())
        return true;
    const auto outside = [](int64_t v) { return v < -MAX_VALID_COORD || v > MAX_VALID_COORD; };
    if (outside(int64_t(added.xmin) + offset.x) || outside(int64_t(added.xmax) + offset.x) ||
        outside(int64_t(added.ymin) + offset.y) || outside(int64_t(added.ymax) + offset.y)) {
        show_error("The imported data moved by (%d, %d) would leave the coordinate range", offset.x,
                   offset.y);
        return false;
    }
    for (int table = 0; table <= 1; ++table)
        for_each_group_from(
            first_layer_,
            [&](REGION* r) {
                if (!known_.count(r)) {
                    translate_region(r, offset);
                } else if (r->is_leaf()) {
                    bool moved = false;
                    for (ITEM_LINK* i = r->items.next; i; i = i->next)
                        if (!known_.count(i)) {
                            translate_item(r->kind, i, offset);
                            moved = true;
                        }
                    if (moved)
                        r->recompute_extent();
                }
                return r->next;
            },
            table);
    g_view_dirty = 1;
    return true;
}
