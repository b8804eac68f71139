#pragma once
// Guarded operations with one action function per element kind. They run the same moves and
// deletions as the visitor engine, restricted by the selection state (layers, D codes), an
// optional selection frame and an optional region filter, with these differences: no group-level
// answers; answers 1 and 5 end the whole operation; 6 reports error -1 instead of throwing;
// deletions in the pending tables do not mark the view dirty.

#include "database/element_engine.h"
#include "database/element_visits.h"

#include <functional>

using KIND_ACTION = ACT_V (*)();
// Action per kind 0 (pad) to 5 (component); null leaves groups of that kind alone.
struct KIND_ACTIONS {
    KIND_ACTION action[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// Layer hook: called before a layer (after = false; false skips it) and after it (its answer is
// the layer's result). The default accepts everything.
using LAYER_HOOK = bool (*)(int layer, bool after);
extern LAYER_HOOK g_element_filter;
bool accept_all_layers(int layer, bool after);
// Optional region filter; a group it refuses is skipped.
extern std::function<bool(REGION*)> g_op_visitor;
extern LAYER_RANGE g_op_layer_range;
// Selection state modes: all layers / all D codes (off: only the current D code passes).
extern bool ALL_LAYERS_MODE;
extern bool ALL_DCODES_MODE;

bool process_sublayer_kinds(bool frame, const KIND_ACTIONS& actions, LIST_HOLDER* holder,
                            bool into_text);
bool process_sublayer(bool frame, const KIND_ACTIONS& actions, SUBLAYER* sublayer, bool into_text);
bool process_layer_data(bool frame, const KIND_ACTIONS& actions, LAYER_DATA& layer, bool into_text);
bool process_layer_with_hook(bool frame, const KIND_ACTIONS& actions, LAYER_DATA& layer);
bool process_layer_in_tables(int layer, bool frame, const KIND_ACTIONS& actions, bool in_place,
                             unsigned table_mask, bool into_text);
void inspect_sublayer_kinds(bool frame, const KIND_ACTIONS& actions, LIST_HOLDER* holder,
                            const std::function<bool(REGION*)>& region_filter);

bool guarded_layer_set_operation(bool frame, const KIND_ACTIONS& actions, int source_table,
                                 int target_table, const LAYER_CHOOSER_BASE& set);
bool guarded_layer_range_operation(bool frame, const KIND_ACTIONS& actions, bool in_place,
                                   unsigned table_mask, bool into_text);
bool run_on_selected_layers(const KIND_ACTIONS& actions);
// The current layer only, with every D code, from the source into the target table.
bool run_guarded_on_current_layer(bool frame, const KIND_ACTIONS& actions, int source_table,
                                  int target_table);
// The operation layer range with every layer; D code 0 means every D code, a positive one
// becomes the current D code and only its groups are offered.
bool guarded_layer_operation_dcode(bool frame, const KIND_ACTIONS& actions, bool in_place,
                                   unsigned table_mask, bool into_text, int dcode);
// The same, not in place, both tables, no text blocks, with a region filter for the run.
bool run_with_element_filter(bool frame, const KIND_ACTIONS& actions,
                             const std::function<bool(REGION*)>& region_filter, int dcode);
// One action for kinds 0 to 4 (components are left alone).
bool run_kinds_with_filter(bool frame, KIND_ACTION action,
                           const std::function<bool(REGION*)>& region_filter, int dcode);
bool run_guarded_on_layer_set(bool frame, const KIND_ACTIONS& actions,
                              const LAYER_CHOOSER_BASE& set);
bool inspect_layer_range(bool frame, const KIND_ACTIONS& actions, bool (*layer_predicate)(int),
                         const std::function<bool(REGION*)>& region_filter);

// Output layer bookkeeping of run_on_each_layer.
extern int32_t g_layer_offset;
extern int32_t g_op_layer;
// Runs the function once per layer of the predicate's set (every layer when none), each layer
// made current; with a first output layer the output layers count up from it (error 10 past
// 255). Needs a recovery point of its caller (abort checks and the limit leave there).
void run_on_each_layer_no_commit(bool (*function)(), int first_output_layer, int output_base,
                                 bool (*layer_predicate)(int));
void run_on_each_layer(bool (*function)(), int first_output_layer, int output_base,
                       bool (*layer_predicate)(int));

// Selection from lists of elements. Handles are gathered in `list` or straight in `items`; the
// first sort moves the list's handles to the end of the array (the list is emptied), and every
// sort orders the array by the comparator given, which `contains` then searches with. The default
// order, by item address, finds any listed element; with another order `contains` still answers
// only for the very element (an equal-comparing neighbour is not taken for it).
struct DBP_COLLECTION {
    std::vector<DBP> items;
    DBP_LIST list;
    DBP_COMPARE order = compare_dbp_by_item; // the order of the last sort
    // Returns the number of handles in the array.
    int sort(DBP_COMPARE compare = compare_dbp_by_item);
    bool contains(const DBP& element) const;
};
extern const DBP_COLLECTION* g_listed_elements;
ACT_V is_listed_element();
ACT_V is_unlisted_element();
int select_collection(DBP_COLLECTION& collection, bool show);
int change_selection_of_collection(DBP_COLLECTION& collection, int mode, bool show);
int select_layer_except_collection(DBP_COLLECTION& collection, int layer);
// Deletes (with undo records) the listed selected elements; the caller commits. -1 on failure.
int delete_listed_elements(DBP_COLLECTION& collection);
