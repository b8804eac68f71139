/*
 * Walks the groups of the chosen layers' sublayers and hands their items to the derived visitor,
 * recursing into blocks on request.
 */
#include "view/database_visitor.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_walks.h"

void INSPECT_DATABASE::run(const LAYER_CHOOSER_BASE& layers) {
    for (int layer : layers.to_vector()) {
        if (layer < 1 || layer > 255)
            continue;
        for (int table = selected_only ? 1 : 0; table < 2; ++table)
            for (SUBLAYER* s = element_table(table).layers[layer].head; s; s = s->next)
                visit_list(s);
    }
}

void INSPECT_DATABASE::visit_list(LIST_HOLDER* list) {
    // Reset for nested lists too and not restored afterwards, so an offset set before the walk is
    // lost.
    CURRENT_SR_OFFSET = SR_OFFSET();
    for (REGION* group = list ? list->first : nullptr; group; group = group->next) {
        // Rejecting a block skips its whole contents; groups inside an accepted block are tested
        // again one by one.
        if (!test(*group))
            continue;
        if (group->is_leaf()) {
            for (ITEM_LINK* item = group->first_item(); item; item = item->next)
                visit(*group, *item);
        } else if (descend && group->is_block()) {
            visit_list(group->block_holder());
        }
    }
}
