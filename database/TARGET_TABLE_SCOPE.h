#pragma once
// Sends new elements to another element table for one scope: g_target_table holds the given
// table id while the scope lives and gets its previous id back when it ends, an exception
// included. User-interface thread only.

#include "database/element_walks.h"

#include <cstdint>

class TARGET_TABLE_SCOPE {
public:
    explicit TARGET_TABLE_SCOPE(uint8_t table) : saved_(g_target_table) { g_target_table = table; }
    ~TARGET_TABLE_SCOPE() { g_target_table = saved_; }
    TARGET_TABLE_SCOPE(const TARGET_TABLE_SCOPE&) = delete;
    TARGET_TABLE_SCOPE& operator=(const TARGET_TABLE_SCOPE&) = delete;

private:
    uint8_t saved_;
};
