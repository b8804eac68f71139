#include "view/ELEMENT_VALUE.h"

ELEMENT_VALUE g_element_value;

void ELEMENT_VALUE::free_owned() {
    delete polygon;
    polygon = nullptr;
    if (record)
        free_item(record_kind, record);
    record = nullptr;
    record_kind = KIND_NONE;
}

void ELEMENT_VALUE::reset() {
    free_owned();
    kind = KIND_NONE;
    slot = NO_SLOT;
    table = layer = sublayer = 0;
    point = lPOINT();
    seg = END_PTS();
    arc = lARC();
    vertex = 0;
}

void ELEMENT_VALUE::load_item(int item_kind, const ITEM_LINK* item) {
    free_owned();
    kind = static_cast<uint8_t>(item_kind);
    vertex = 0;
    switch (item_kind) {
    case KIND_PAD:
        point = static_cast<const PAD_ITEM*>(item)->pos;
        break;
    case KIND_TRACE:
        seg = static_cast<const TRACE_ITEM*>(item)->seg;
        break;
    case KIND_ARC:
        arc = static_cast<const ARC_ITEM*>(item)->arc;
        break;
    case KIND_POLYGON:
        polygon = new lPOLYGROUP(static_cast<const POLY_ITEM*>(item)->group);
        break;
    case KIND_PATH:
    case KIND_COMPONENT:
        record = copy_item(item_kind, item);
        record_kind = static_cast<uint8_t>(item_kind);
        break;
    default:
        break;
    }
}
