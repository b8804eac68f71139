#pragma once
// Finding, storing and replacing elements by value (ELEMENT_VALUE): an element equals a value
// when it has the value's kind and, for pads, traces, arcs and routing paths, its slot, and the
// same geometry (same pad point, same trace ends, same arc, equal polygon group, equal path, the
// same component record). Text blocks are never found.

#include "database/ELEMENT_VALUE.h"
#include "database/element_insert.h"

// Whether an item of a group equals the value.
bool value_matches_item(const ELEMENT_VALUE& value, const REGION* region, const ITEM_LINK* item);
// Adds the value as a new element at its place in g_target_table; invalid geometry (outside
// +-1,000,000,000, a trace with equal ends) adds nothing. With copy the value's owned records are
// copied, else the new element takes them over. True when an element was added.
bool store_value(ELEMENT_VALUE& value, bool copy);
// Searches the value's own sublayer in a table; on success the cursor holds the element,
// g_source_table the table, and the result is the link word before the item.
ITEM_LINK* find_value_element(const ELEMENT_VALUE& value, int table);
// Table 0 when bit 0 of the mask is set, then table 1 when bit 1 is set.
ITEM_LINK* find_value_in_tables(const ELEMENT_VALUE& value, unsigned mask);
// Unlinks the element equal to the value (it stays in g_walk_cursor.item, not freed). Unless
// unlink_only, its counts are lowered and an emptied group deleted (else its box recomputed).
bool remove_value_element(const ELEMENT_VALUE& value, unsigned mask, bool unlink_only);
// Writes a value's geometry into an item of the same kind (the item keeps its properties).
void write_value_to_item(const ELEMENT_VALUE& value, ITEM_LINK* item);
// Removes the element equal to the key (the value itself, or else g_element_value) and re-adds
// it at the value's place in g_target_table with the value's geometry; with g_element_value as
// the key the old state is recorded for undo first and the pending tables are committed.
// False (cursor item null) when no element matches.
bool replace_element(ELEMENT_VALUE& value, bool value_is_key, unsigned mask);
