#pragma once
// Purge of custom property definitions that nothing refers to, run before a job is written and on
// request. An entry of the registry is in use when a property of any element (in every table,
// inside step-and-repeat and text blocks), of a text block, or of the selection code's lists
// refers to it: as its definition, as a pattern's definition, or as a Text value's interned
// entry. Main thread only; nothing throws.

#include "database/PROP_LIST.h"

#include <functional>

// Lets the selection code mark its property lists (the current element's property and the
// property filter): it calls `mark` once per list. Left null while no selection code holds
// properties; the selection code fills it when it keeps property lists.
using PROPERTY_LIST_VISIT = std::function<void(const PROP_LIST& list)>;
extern void (*g_mark_selection_properties)(const PROPERTY_LIST_VISIT& mark);

// Removes every registry entry that nothing refers to; the number removed (0 for an empty
// registry).
int purge_unused_property_definitions();
