#pragma once
// The custom property list that every element item owns. Only its storage is declared here:
// the properties themselves, their registry and the list operations belong to the custom
// property code (database/EL_PROP.h: prop_list_free, prop_list_copy).

struct EL_PROP;

struct PROP_LIST {
    EL_PROP* head = nullptr; // owned; null for an empty list
    bool empty() const { return head == nullptr; }
};
