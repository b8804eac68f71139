#pragma once
// Visitor walks that act on the answer of a visitor per element, and the small per-element
// accessors of the walks. Visitor codes: 0 keep, 1 stop the walk, 2 move into the group of the
// same kind and slot at the same layer and sublayer of the target table (paired walk: unlink and
// free), 3 record for undo then as 4, 4 unlink and free, 5 throw the error "Error", 6 throw the
// user abort; anything else goes on. Removed items are counted in g_region_removed_count and
// added to g_op_count when their group is finished.

#include "database/element_engine.h"

#include <functional>
#include <list>

// Reads the element from g_walk_cursor.
using VISITOR = std::function<int()>;
// Receives a flag word (set to 0, not read back) and the element; a group as a whole is offered
// with a null item.
using PAIRED_VISITOR = std::function<int(int& flag, const DBP& element)>;

// While a visitor walk visits a group, a numbered error points g_current_block at that group
// (the engine keeps it there itself); outside a walk it is left alone.
void point_current_block_at_visited_group();

// false when the visitor stopped the walk.
bool region_visit_items(REGION* region, const VISITOR& visitor, int target_table);
bool region_visit_items_paired(REGION* region, const PAIRED_VISITOR& visitor);
bool visit_container(LIST_HOLDER* holder, const VISITOR& visitor, int target_table);
bool visit_container_filtered(LIST_HOLDER* holder, const PAIRED_VISITOR& visitor);
bool layer_visit(LAYER_DATA& layer, const VISITOR& visitor, int target_table);
bool layer_visit_filtered(LAYER_DATA& layer, const PAIRED_VISITOR& visitor);
bool table_visit(ELEMENT_TABLE& table, const VISITOR& visitor, int target_table);
bool table_visit_layer_set(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                           const PAIRED_VISITOR& visitor);
bool visit_layer_set_both_tables(const LAYER_CHOOSER_BASE& set, const PAIRED_VISITOR& visitor);

// Calls the function of the group's kind with (item, group, context) for every item; null
// functions, components and blocks call nothing. The function must not free the item.
using ITEM_FN = void (*)(ITEM_LINK* item, REGION* region, void* context);
void region_for_each_item(REGION* region, ITEM_FN pad, ITEM_FN trace, ITEM_FN arc, ITEM_FN polygon,
                          ITEM_FN path, void* context);

// Three-way comparators (-1, 0, 1) on element handles.
using DBP_COMPARE = int (*)(const DBP& a, const DBP& b);
// By item address (then group address): the order in which a sorted collection finds a handle.
int compare_dbp_by_item(const DBP& a, const DBP& b);

// Element handles in a list; nodes are allocated one by one.
struct DBP_LIST {
    std::list<DBP> items;
    int count() const { return static_cast<int>(items.size()); }
    void add_head(const DBP& element) { items.push_front(element); }
    void add_head_list(const DBP_LIST& other) {
        items.insert(items.begin(), other.items.begin(), other.items.end());
    }
    // One handle per item of the group, in list order, at the end.
    void add_region_items(REGION* region);
    // The union of the elements' boxes (DBP::extent).
    lRECT extent(bool with_aperture) const;
};

// Appends the items of every visible trace or arc group (REGION::is_visible) in a paint sublayer
// (odd number) of a table, or of one layer's data, blocks entered once (no copies).
void collect_visible_paint_traces(ELEMENT_TABLE& table, DBP_LIST& list);
void collect_visible_paint_traces(LAYER_DATA& layer, DBP_LIST& list);

// Sets or clears bit 0 of an element's net word (never for components).
void dbp_set_mark(const DBP& element, bool on);
// The property list that applies: a text block's own when the element sits directly in one.
PROP_LIST* dbp_shared_props(const DBP& element);
// The memory charged for an item and for a group with its items (properties not included).
size_t item_memory_size(int kind, const ITEM_LINK* item);
size_t region_memory_size(const REGION* region);

// Selects (direction 0: exactly; > 0: adds) or deselects (< 0) one layer's elements through
// the pending tables; returns how many moved.
int select_layer(int direction, int layer);
void walk_selected_layers_routine(const std::function<void(REGION*)>& routine,
                                  bool (*layer_filter)(int) = nullptr);
std::vector<lPOINT> table_point_list(int table);
// Reference points of the pads of tables 0 and 1 on a set's layers whose group passes.
std::vector<lPOINT> layer_set_point_list(const LAYER_CHOOSER_BASE& set,
                                         bool (*predicate)(const REGION*));
