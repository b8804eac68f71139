#pragma once
// Where an element lives or where new elements go: a table, a layer and a sublayer number code
// (0 the first sublayer, n > 0 exactly n, -1 the topmost paint, -2 the topmost scratch).

#include <cstdint>

struct REGION;
struct SUBLAYER;
struct LAYER_DATA;
struct LIST_HOLDER;

struct EL_PLACE {
    int32_t table = 0;
    int32_t layer = 0;
    int32_t sublayer = 0;

    static EL_PLACE of_region(const REGION* region);
    static EL_PLACE of_sublayer(const SUBLAYER* sublayer);
    static EL_PLACE of_layer_data(const LAYER_DATA* layer);

    // Finds or creates the group of this kind and slot at the place, links a new one at the head
    // of the place's list, raises the table's highest layer, makes it the walk cursor's group
    // and binds g_el_counter to it.
    REGION* add_region(int kind, int slot) const;
    bool is_scratch() const;
    bool layer_is_negative() const;
    // Moves to the next existing sublayer position of tables 0 and 1 (see the idle scans).
    void advance();
    bool operator==(const EL_PLACE&) const = default;
};

// The existing sublayer that a place names in ELEMENT_TABLES (never creates).
SUBLAYER* find_sublayer_at(const EL_PLACE& place);
// The larger of the last sublayer numbers of a layer in tables 0 and 1; 0 when none.
int highest_sublayer_number(int layer);
// The container into which a new group for a place goes (overrides and the active
// step-and-repeat path included); creates the sublayer and nested blocks as needed.
LIST_HOLDER* get_insert_list(int table, int layer, int sublayer);

// Insertion overrides (normally null): every new group goes into this list, or into this layer.
extern LIST_HOLDER* g_insert_list_override;
extern LAYER_DATA* g_insert_layer_override;

// The sublayer number that a place's code resolves to in tables 0 and 1: 0 becomes 1; -1 and
// -2 the topmost paint or scratch number over both tables (never below an existing scratch
// part). Tables 2 and 3 keep the code.
int resolve_sublayer_number(int table, int layer, int code);
