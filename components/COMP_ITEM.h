#pragma once
// The item of a component group (REGION kind 5): the element database's part of it
// (COMP_ITEM_BASE: the property list and the record's placement and geometry) and the shared
// component record. Copying an item makes a new component record (the copy never shares its
// placement with the original). Making the first item installs the kind-5 entry of
// g_item_kind_ops (components/component_item.cpp).

#include "components/ComponentInfo.h"
#include "database/COMP_ITEM_BASE.h"

#include <memory>

struct COMP_ITEM : COMP_ITEM_BASE {
    const std::shared_ptr<KRV::ComponentInfo> component; // never null

    // A new record at the origin of package 0.
    COMP_ITEM();
    // Shares the record; the property list starts empty.
    explicit COMP_ITEM(std::shared_ptr<KRV::ComponentInfo> record);
    // A new record with the other's fields, and a copy of its property list; next link null.
    COMP_ITEM(const COMP_ITEM& other);
    COMP_ITEM& operator=(const COMP_ITEM&) = delete;
    ~COMP_ITEM() = default;
};
static_assert(alignof(COMP_ITEM) <= 8); // pool items are 8-byte aligned
