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
    // The polygon of the group whose edge `vertex` starts (0 the outline, then the holes in
    // chain order); 0 after a load or reset.
    int32_t edge_poly_index = 0;
    // The picked end of a trace or of the current edge: 0 the first, 1 the second, -1 an arc's
    // centre.
    int8_t end = 0;
    // The step-and-repeat copy the element was picked in; the stored geometry is the copy's
    // own, the points the picking operations answer are moved by it.
    lPOINT offset;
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

    // Picking geometry. Points are absolute (the stored geometry plus `offset`).
    // The polygon holding the current edge (polygons only; null otherwise or when the group
    // has fewer polygons than edge_poly_index).
    const lPOLY* edge_poly() const;
    // The ends of the current edge: an arc's start and end; a polygon's edge `vertex` of
    // edge_poly() in traversal order; every other kind the two points of `seg` (a pad: its
    // position twice).
    END_PTS edge_ends() const;
    // A trace's end number `end`; an arc's centre for end -1, else its end number `end`; a
    // polygon's end of the current edge; every other kind its first point.
    lPOINT selected_point() const;
    // The end of the current edge nearer to (x, y) (the second only when strictly nearer).
    lPOINT nearest_end_point(int32_t x, int32_t y) const;
    // Sets `end` to the nearer end of the current edge. With advance, when the far end was
    // chosen on a polygon, the value moves on to the next edge (wrapping after the last) with
    // end 0. Returns whether the far end was chosen.
    bool choose_end(int32_t x, int32_t y, bool advance);
    // Polygons: makes the edge nearest to (x, y) current (of equal edges the first in chain and
    // vertex order), then choose_end. Other kinds: choose_end alone.
    void attach_to_point(int32_t x, int32_t y, bool advance);
    // Box of a pad's position, a trace's ends or an arc grown by the aperture's full X and Y
    // size on each side; a polygon's outline box; the empty box {0, 0, 0, 0} otherwise.
    lRECT bounding_box() const;
    // The middle (halves toward zero) of a pad's position, a trace's ends, an arc's box, a
    // polygon's outline box; (0, 0) for other kinds.
    lPOINT center() const;
    // Trace: rounded segment length; arc: clockwise sweep times radius, rounded; else 0.
    int32_t length() const;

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
