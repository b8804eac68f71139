#pragma once
// Counting elements (with a limit, per kind) and the short count texts of commands. A limit
// lets a caller ask cheaply whether there are at least n elements: the count is exact below the
// limit and at least the limit otherwise (-1: no limit).

#include "database/EL_COUNTER.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/REGION.h"

// A plain group counts its items, a stroke-font text block 1 (else its nested list), a
// step-and-repeat block its nested list times nx * ny.
int count_list_elements(const LIST_HOLDER* holder, int limit = -1);
int region_element_count(const REGION* region);
int first_item_count(const REGION* region);
int count_layer_set(int table, const LAYER_CHOOSER_BASE& set, int limit = -1);
// Table 1 first, then table 0 with what remains of the limit; tables is a mask (bit k table k).
int count_elements_limited(unsigned tables, const LAYER_CHOOSER_BASE& set, int limit);
int count_selected_elements();
// Per-kind counts of a layer (each group's items times its placed copies).
ELEMENT_COUNTS layer_kind_counts(const LAYER_DATA& layer, bool visible_only);
ELEMENT_COUNTS layer_kind_counts_both(int layer, bool visible_only);

// Walks a list for counting: step-and-repeat blocks are entered with their entry on
// SR_STACK_ARRAY, text blocks with g_insert_list_override set to them (both restored, also when
// an exception passes); each plain group (visible ones only, when asked) gets g_el_counter bound
// and the function called with its item count.
using COUNT_FN = void (*)(int n, void* context, REGION* group);
void CountLayerElements(LIST_HOLDER* holder, bool visible_only, COUNT_FN fn, void* context);
void walk_region_counts(REGION* group, bool visible_only, COUNT_FN fn, void* context);

// "No", "One" or the count, the noun ("element") with its plural, and the verb ("found").
CString count_found_text(int count, const char* noun, const char* verb, bool plural_es = false);
CString count_noun_text(int count, const char* noun, bool capitalise, bool plural_es = false);
void report_operation_count(int count, const char* noun, const char* verb, bool plural_es = false);
