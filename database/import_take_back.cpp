#include "database/import_take_back.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_insert.h"
#include "database/region_item_filter.h"
#include "foundation/exceptions.h"

namespace {

template <class F> void for_each_group_from(int first_layer, F&& f) {
    ELEMENT_TABLE& table = ELEMENT_TABLES[0];
    for (int l = first_layer < 1 ? 1 : first_layer; l <= table.highest_layer && l <= 255; ++l)
        for (SUBLAYER* s = table.layers[l].head; s;) {
            SUBLAYER* next_sublayer = s->next;
            for (REGION* r = s->first; r;)
                r = f(r);
            s = next_sublayer;
        }
}

} // namespace

IMPORT_TAKE_BACK::IMPORT_TAKE_BACK(int first_layer) : first_layer_(first_layer) {
    for_each_group_from(first_layer_, [this](REGION* r) {
        known_.insert(r);
        if (r->is_leaf())
            for (const ITEM_LINK* i = r->items.next; i; i = i->next)
                known_.insert(i);
        return r->next;
    });
    for_each_dcode([this](DIX_DESC& d) { dcodes_.insert(d.number); });
}

void IMPORT_TAKE_BACK::take_back() {
    for_each_group_from(first_layer_, [this](REGION* r) -> REGION* {
        if (!known_.count(r))
            return delete_region_whole(r);
        if (!r->is_leaf())
            return r->next;
        // A group of the job that the file's elements joined keeps only its own.
        keep_region_items(r, [this](ITEM_LINK* item) { return known_.count(item) != 0; });
        return delete_region(r, 0);
    });
    delete_unused_dcodes_where([this](const DIX_DESC& d) { return !dcodes_.count(d.number); });
    g_view_dirty = 1;
}
