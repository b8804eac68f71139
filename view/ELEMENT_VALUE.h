#pragma once
// One element by value: its kind, D code slot and place, and its geometry. The operation engine
// keeps the place fields up to date for its visitors, new elements take their slot, layer and
// sublayer from the current value, and the element store finds, stores and replaces elements
// by value. The value owns its polygon group and its routing-path or component record.

#include "database/DBP.h"
#include "database/REGION.h"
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
    // The element's net word (NET_NONE for none and for components) and its custom properties
    // (the element's own list, not owned; null for none), as loaded.
    int32_t attribute = NET_NONE;
    const PROP_LIST* properties = nullptr;

    ELEMENT_VALUE() = default;
    ~ELEMENT_VALUE() { free_owned(); }
    // Copies deep-copy the polygon group and the routing-path or component record.
    ELEMENT_VALUE(const ELEMENT_VALUE& other) { copy_from(other); }
    ELEMENT_VALUE& operator=(const ELEMENT_VALUE& other);

    // Frees what the value owns and sets the kind to none.
    void reset();
    // Fills the geometry (deep copies of owned records) from an item of a kind.
    void load_item(int item_kind, const ITEM_LINK* item);

    // reset, then kind, slot and place of the item's group and the item itself; a null item
    // leaves the value reset.
    void load(const DBP& element);
    // The net number (the word shifted right by 6); -1 for no net.
    int32_t net_number() const { return attribute >> 6; }
    bool has_no_net() const { return !net_word_has_net(attribute); }

private:
    void free_owned();
    void copy_from(const ELEMENT_VALUE& other);
};

// The current element of the walks and tools, and the element found by the last pick (kind
// none when nothing was found).
extern ELEMENT_VALUE g_element_value;
extern ELEMENT_VALUE g_picked_element;

// Saves the walk cursor and g_element_value and puts both back when the scope ends, so that a
// nested element operation does not disturb the one around it.
class CURRENT_ELEMENT_SAVER {
public:
    CURRENT_ELEMENT_SAVER() : cursor_(g_walk_cursor), value_(g_element_value) {}
    ~CURRENT_ELEMENT_SAVER() {
        g_walk_cursor = cursor_;
        g_element_value = value_;
    }
    CURRENT_ELEMENT_SAVER(const CURRENT_ELEMENT_SAVER&) = delete;
    CURRENT_ELEMENT_SAVER& operator=(const CURRENT_ELEMENT_SAVER&) = delete;

private:
    DBP cursor_;
    ELEMENT_VALUE value_;
};
