#pragma once
// One element by value: its kind, D code slot and place, and its geometry. The operation engine
// keeps the place fields up to date for its visitors, new elements take their slot, layer and
// sublayer from the current value, and the element store finds, stores and replaces elements
// by value. The value owns its polygon group and its routing-path or component record.

#include "database/element_items.h"

#include <cstdint>

struct ELEMENT_VALUE {
    uint8_t kind = KIND_NONE;
    int32_t slot = NO_SLOT;
    int32_t table = 0;
    int32_t layer = 0;
    int32_t sublayer = 0;
    lPOINT point;                    // pad
    END_PTS seg;                     // trace
    lARC arc;                        // arc
    lPOLYGROUP* polygon = nullptr;   // polygon, owned
    ITEM_LINK* record = nullptr;     // routing path or component item, owned
    uint8_t record_kind = KIND_NONE; // the kind `record` was made as
    // The current vertex of a polygon's outline or a routing path's drawn path (the word index
    // of the vertex in its vertex array), which vertex stepping moves; 0 after a load or reset.
    int32_t vertex = 0;

    ELEMENT_VALUE() = default;
    ~ELEMENT_VALUE() { free_owned(); }
    ELEMENT_VALUE(const ELEMENT_VALUE&) = delete;
    ELEMENT_VALUE& operator=(const ELEMENT_VALUE&) = delete;

    // Frees what the value owns and sets the kind to none.
    void reset();
    // Fills the geometry (deep copies of owned records) from an item of a kind.
    void load_item(int item_kind, const ITEM_LINK* item);

private:
    void free_owned();
};

extern ELEMENT_VALUE g_element_value;
