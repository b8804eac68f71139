#include "view/flash_collection.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_walks.h"

namespace {

bool collect_group(REGION* group, void* context) {
    auto& out = *static_cast<std::vector<FLASH_RECORD>*>(context);
    if (group->kind != KIND_PAD || group->sublayer_is_scratch())
        return true;
    const APERTURE* aperture = aperture_of_slot(group->slot);
    if (!aperture)
        return true;
    const lPOINT size = aperture->get_size(false);
    if (size.x == 0 || size.y == 0)
        return true;
    for (ITEM_LINK* item = group->first_item(); item; item = item->next) {
        FLASH_RECORD flash(*group, *static_cast<PAD_ITEM*>(item));
        if (flash.type == k_pad_description_none)
            break;
        flash.x += CURRENT_SR_OFFSET.x;
        flash.y += CURRENT_SR_OFFSET.y;
        out.push_back(flash);
    }
    return true;
}

} // namespace

std::vector<FLASH_RECORD> collect_flashes(int layer) {
    std::vector<FLASH_RECORD> out;
    if (layer < 1 || layer > 255)
        return out;
    if (walk_layer_data_safe(element_table(0).layers[layer], false, true, collect_group, &out))
        walk_layer_data_safe(element_table(1).layers[layer], false, true, collect_group, &out);
    return out;
}
