#pragma once
// The custom property list that every element item owns. Only its storage is declared here:
// the properties themselves, their registry and the list operations belong to the custom
// property code, which frees and copies lists through g_db_services (free_props, copy_props).

struct EL_PROP;

struct PROP_LIST {
    EL_PROP* head = nullptr; // owned; null for an empty list
    bool empty() const { return head == nullptr; }
};
