#include "database/COMP_ITEM_BASE.h"

#include "database/EL_PROP.h"

// The item's constructors and the kind-5 operations are the components layer's
// (components/component_item.cpp): they make the record.

COMP_ITEM_BASE::~COMP_ITEM_BASE() {
    prop_list_free(props);
}

uint32_t COMP_ITEM_BASE::byte_size() const {
    return record_->byte_size() + static_cast<uint32_t>(prop_list_byte_size(props)) + 20u;
}
