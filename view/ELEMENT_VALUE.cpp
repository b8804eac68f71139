/*
 * Holds one database element by value, with deep copies of its polygon group or its path or
 * component record. load() clears the value, takes slot and place from the element's region and
 * leaves the geometry to load_item(). Assignment and destruction release the owned copies through
 * free_owned(), while the property list is only borrowed.
 */
#include "view/ELEMENT_VALUE.h"

#include "database/EL_PLACE.h"

ELEMENT_VALUE g_element_value;
ELEMENT_VALUE g_picked_element;

void ELEMENT_VALUE::free_owned() {
    delete polygon;
    polygon = nullptr;
    // The record is freed under the kind it was made as, so record_kind must stay unchanged until
    // after this call.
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
    attribute = NET_NONE;
    properties = nullptr;
}

// Overwrites the owning pointers without freeing them, so the target must own nothing: the copy
// constructor starts from empty members and assignment calls reset() first.
void ELEMENT_VALUE::copy_from(const ELEMENT_VALUE& other) {
    kind = other.kind;
    slot = other.slot;
    table = other.table;
    layer = other.layer;
    sublayer = other.sublayer;
    point = other.point;
    seg = other.seg;
    arc = other.arc;
    vertex = other.vertex;
    attribute = other.attribute;
    properties = other.properties;
    polygon = other.polygon ? new lPOLYGROUP(*other.polygon) : nullptr;
    record = other.record ? copy_item(other.record_kind, other.record) : nullptr;
    record_kind = record ? other.record_kind : static_cast<uint8_t>(KIND_NONE);
}

ELEMENT_VALUE& ELEMENT_VALUE::operator=(const ELEMENT_VALUE& other) {
    // Without this test, self-assignment would free the data it is about to copy.
    if (this != &other) {
        reset();
        copy_from(other);
    }
    return *this;
}

void ELEMENT_VALUE::load(const DBP& element) {
    reset();
    if (element.empty())
        return;
    const EL_PLACE place = EL_PLACE::of_region(element.region);
    table = place.table;
    layer = place.layer;
    sublayer = place.sublayer;
    slot = element.region->slot;
    load_item(element.region->kind, element.item);
}

// Leaves slot and place alone, as well as geometry fields of other kinds, so readers must go by
// kind. The item must not be this value's own record, which is freed first.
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
    auto* mutable_item = const_cast<ITEM_LINK*>(item);
    const int32_t* word = item_kind <= KIND_COMPONENT ? item_net_word(item_kind, mutable_item) : nullptr;
    attribute = word ? *word : NET_NONE;
    const PROP_LIST* list = item_kind <= KIND_COMPONENT ? item_props(item_kind, mutable_item) : nullptr;
    // An empty list is stored as null. The pointer refers to the element's own list and is valid
    // only as long as that list.
    properties = list && !list->empty() ? list : nullptr;
}
