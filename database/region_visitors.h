#pragma once
// Walks that hand element groups to callable objects without touching the walk cursor: void
// callables, predicates that end a search, CALLBACK_ROUTINE<REGION> objects, and inspectors
// that decide per block whether and how to enter it. None of them changes the tables; only the
// routine walks read the next group before the call, so a routine may unlink the group it gets.

#include "database/element_walks.h"

#include <functional>
#include <vector>

template <class T> class CALLBACK_ROUTINE {
public:
    virtual ~CALLBACK_ROUTINE() = default;
    virtual void operator()(T* item) = 0;
};

namespace REGION_CHAIN {
// 0 do not enter (a block); 1 enter once, a step-and-repeat block with its entry pushed;
// 2 enter a step-and-repeat block once per copy with the copy offset; 3 stop this list.
enum InspectResp : int { SKIP = 0, ENTER = 1, EXPAND = 2, STOP_LIST = 3 };
} // namespace REGION_CHAIN

using REGION_FN = std::function<void(REGION*)>;
using REGION_CONST_FN = std::function<void(const REGION*)>;
using REGION_PREDICATE = std::function<bool(REGION*)>;
using REGION_INSPECTOR = std::function<REGION_CHAIN::InspectResp(const REGION*)>;

void list_for_each_region(LIST_HOLDER* holder, const REGION_FN& fn);
void list_for_each_region_const(const LIST_HOLDER* holder, const REGION_CONST_FN& fn);
void layer_for_each_region(LAYER_DATA& layer, const REGION_FN& fn);
void table_for_each_region_const_one_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                           const REGION_CONST_FN& fn);
void table_for_each_region_const(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                 const REGION_CONST_FN& fn);
void table_for_each_region(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                           const REGION_FN& fn);

bool list_any_region(LIST_HOLDER* holder, const REGION_PREDICATE& predicate);
bool table_any_region_one_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                const REGION_PREDICATE& predicate);
bool layer_any_region(LAYER_DATA& layer, const REGION_PREDICATE& predicate);
bool table_any_region(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                      const REGION_PREDICATE& predicate);

bool list_walk_regions_with_blocks(LIST_HOLDER* holder, WALK_LEAF_FN fn, void* context);
bool table_walk_regions_with_blocks(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                    WALK_LEAF_FN fn, void* context);

void list_for_each_region_routine(LIST_HOLDER* holder, CALLBACK_ROUTINE<REGION>& routine);
void layer_for_each_region_routine(LAYER_DATA& layer, CALLBACK_ROUTINE<REGION>& routine);
void table_for_each_region_routine_in_set(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                                          CALLBACK_ROUTINE<REGION>& routine);
void table_for_each_region_routine(ELEMENT_TABLE& table, CALLBACK_ROUTINE<REGION>& routine);
void walk_all_table_regions(CALLBACK_ROUTINE<REGION>& routine);

void inspect_regions(const LIST_HOLDER* holder, const REGION_INSPECTOR& inspector);
void inspect_table_regions(ELEMENT_TABLE& table, const REGION_INSPECTOR& inspector);

bool list_has_component(const LIST_HOLDER* holder);
bool layer_has_component(const LAYER_DATA& layer);
// any: some step-and-repeat block; else a block directly holding another one.
bool list_has_sr_block(const LIST_HOLDER* holder, bool any);
bool selection_has_text_block();
void for_each_shown_selected_layer(const std::function<void(LAYER_DATA&)>& fn);
std::vector<int> shown_selected_layers();
