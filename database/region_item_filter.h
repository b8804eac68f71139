#pragma once
// Keeping or dropping the items of a leaf group in place: keep(item) is asked for every item in
// list order (it may change the item); an item it refuses is unlinked and freed and leaves the
// use counts of the group's D code or tool and layer. The group's box is recomputed. What keep
// throws passes through, the items before kept or dropped as decided.

#include "database/EL_COUNTER.h"
#include "database/REGION.h"

template <class KEEP> void keep_region_items(REGION* r, KEEP&& keep) {
    g_el_counter.bind(r);
    ITEM_LINK* link = &r->items;
    for (ITEM_LINK* item = r->items.next; item;) {
        ITEM_LINK* next = item->next;
        if (keep(item)) {
            link = item;
        } else {
            link->next = next;
            free_item(r->kind, item);
            g_el_counter.add(-1);
        }
        item = next;
    }
    r->recompute_extent();
}
