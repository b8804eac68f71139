#pragma once
// One layer of one element table: an ordered list of polarity parts (SUBLAYERs), numbered
// 1, 2, 3, ... in ascending order; odd numbers are paint, even numbers scratch (inverted when
// the layer's Scratch state bit is set). The LAYER_DATA owns its SUBLAYER nodes; a SUBLAYER
// owns the REGIONs of its list. A SUBLAYER without REGIONs does not outlive the operation that
// emptied it.

#include "database/REGION.h"

struct ELEMENT_TABLE;

struct SUBLAYER : LIST_HOLDER {
    int32_t number = 0;
    SUBLAYER* next = nullptr; // higher number
    SUBLAYER* prev = nullptr;

    SUBLAYER() { holder_kind = HOLDER_SUBLAYER; }
    LAYER_DATA* layer_data() const { return static_cast<LAYER_DATA*>(owner); }
    int layer() const;
    int table_id() const;
    bool is_scratch() const; // as drawn: number even, inverted by the layer's Scratch bit
    bool is_shown() const;
    bool layer_is_negative() const;
    // false for no sublayer; true for code 0; equality for code > 0; parity for code < 0.
    static bool matches_number(const SUBLAYER* sublayer, int code);
    // The item walk of this sublayer's list (element_walks.h).
    bool walk_items(bool (*region_cb)(void*), bool (*item_cb)(void*), void* context,
                    bool into_blocks);
};

struct LAYER_DATA {
    int32_t layer = 0;
    SUBLAYER* head = nullptr;
    SUBLAYER* tail = nullptr;
    int32_t count = 0; // number of sublayers
    ELEMENT_TABLE* owner = nullptr;

    LAYER_DATA() = default;
    LAYER_DATA(const LAYER_DATA&) = delete;
    LAYER_DATA& operator=(const LAYER_DATA&) = delete;

    bool has_data() const { return count != 0; }
    int table_id() const;

    // Sublayer codes: 0 the first, n > 0 exactly n, -1 the last paint, -2 the last scratch.
    SUBLAYER* find_sublayer(int code) const;
    SUBLAYER* get_sublayer(int code); // finds or creates
    int last_sublayer_number(bool scratch) const;
    SUBLAYER* insert_sublayer(SUBLAYER* before, int number, REGION* first);
    // Appends copies of another layer's sublayer nodes (same REGION lists) and re-points the
    // holders of those REGIONs; the other layer's nodes are left for the caller to discard.
    void adopt_sublayers(const LAYER_DATA& from);
    // Unlinks and frees one sublayer node (its REGION list must already be empty or moved).
    void unlink_sublayer(SUBLAYER* sublayer);

    // Has sublayers, its table is shown and the layer is Visible.
    bool is_shown() const;
    // Its table is shown and the layer is Visible.
    bool is_visible() const;
    bool has_paint() const;
    bool is_negative() const;
    int polarity_changes(int limit) const;

    // Frees every sublayer with all its groups and items; counts are not touched.
    void clear();
    // Records undo when asked, subtracts the use counts and returns the element count.
    int uncount(bool record_undo);
    int delete_elements(bool record_undo);
    // Moves all elements of another layer (any table) here; returns how many were moved.
    int move_from(LAYER_DATA& source, bool record_undo, bool by_polarity);
    // Takes over the source's sublayer nodes (this layer must have none).
    void append_from(LAYER_DATA& source);
    // Deep-copies another layer into the sublayers of the same numbers and counts the copies.
    void copy_from(const LAYER_DATA& other);
    void remove_empty_sublayers();
    void renumber_sublayers(int delta);
    bool renumber_from(int start);

    lRECT extent(bool grow, bool visible_only, bool include_scratch) const;
    // Moves every element by transform_offset; returns the number of elements moved.
    int translate(lPOINT offset);
    int count_elements(int limit = -1) const;
    // Every item of the leaf groups, blocks entered without copy offsets (element_walks.h).
    bool walk_items(bool (*item_cb)(void*), void* context);
};
