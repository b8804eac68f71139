/*
 * Gathers the pads of a layer by walking table 0 and then table 1 with collect_group as callback,
 * which appends to the vector passed as context. collect_flashes converts that result record by
 * record, so both lists have the same order and length.
 */
#include "view/flash_collection.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_walks.h"
#include "view/simple_pads.h"

namespace {

// Returns true even for groups it skips, since false would ask the walk to stop.
bool collect_group(REGION* group, void* context) {
    auto& out = *static_cast<std::vector<LAYER_PAD>*>(context);
    if (group->kind != KIND_PAD || group->sublayer_is_scratch())
        return true;
    const APERTURE* aperture = aperture_of_slot(group->slot);
    if (!aperture)
        return true;
    const lPOINT size = aperture->get_size(false);
    if (size.x == 0 || size.y == 0)
        return true;
    for (ITEM_LINK* item = group->first_item(); item; item = item->next) {
        LAYER_PAD pad = make_simple_pad(*group, *static_cast<PAD_ITEM*>(item));
        // Ends this group only; pads already added from it stay in the list.
        if (pad.kind == k_simple_pad_none)
            break;
        // The offset is global state of the running walk, so this callback is meaningful only when
        // called from it.
        pad.x += CURRENT_SR_OFFSET.x;
        pad.y += CURRENT_SR_OFFSET.y;
        out.push_back(pad);
    }
    return true;
}

} // namespace

std::vector<LAYER_PAD> collect_layer_pads(int layer) {
    std::vector<LAYER_PAD> out;
    if (layer < 1 || layer > 255)
        return out;
    if (walk_layer_data_safe(element_table(0).layers[layer], false, true, collect_group, &out))
        walk_layer_data_safe(element_table(1).layers[layer], false, true, collect_group, &out);
    return out;
}

std::vector<FLASH_RECORD> collect_flashes(int layer) {
    std::vector<FLASH_RECORD> out;
    for (const LAYER_PAD& pad : collect_layer_pads(layer))
        out.emplace_back(pad);
    return out;
}
