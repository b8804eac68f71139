#pragma once
// Adding items to groups and removing emptied groups. New items are linked at the head of the
// walk cursor's group (set by EL_PLACE::add_region), widen its box and count through
// g_el_counter; every insertion leaves the new item in g_walk_cursor.item. Geometry that is
// degenerate is refused (false, nothing added, nothing reported).

#include "database/EL_PLACE.h"
#include "database/REGION.h"

// The group of a region's kind and slot at its layer and sublayer number in g_target_table.
REGION* region_add_same_place(const REGION* region);
// Links an item at the head of the cursor's group and counts it.
void cursor_insert_item(ITEM_LINK* item);
bool add_pad_item(lPOINT point);
bool add_trace_item(const END_PTS& segment);
bool add_arc_item(const lARC& arc);
// Takes ownership of the group record: an empty group is freed and nothing is added; otherwise
// a new polygon item takes over its polygons and tag word and the record is freed.
bool add_polygon_item(lPOLYGROUP* group);
// Every group of a chain (linked through next) as a polygon item of the cursor's group; the
// chain is taken over. Returns how many were added.
int add_polygon_chain_items(lPOLYGROUP* chain);
// Polygon items for every non-empty group of a chain, each with a copy of the property list, in
// the polygon group at {g_target_table, current value's layer and sublayer}; the chain is taken.
int add_polygons_with_props(lPOLYGROUP* chain, const PROP_LIST* props);
// Every group of a chain as polygon items of pending table 2 at a layer and sublayer; when
// nothing was added the empty group is removed again.
int store_polygons_pending(lPOLYGROUP* chain, int layer, int sublayer);
// Adds copies of a chain's groups to the cursor's group.
int copy_polygon_chain_into_current(const lPOLYGROUP* chain);
// Adds a copy of another element to the cursor's group: pads, traces and arcs from their
// geometry alone (no net, no properties), polygons with their tag but no properties, routing
// paths and components as deep copies. False when nothing was added.
bool copy_element_into_current(const DBP& element);
// Links a deep copy of an item at the head of a group without touching box or counts.
void push_item_copy(REGION* group, const ITEM_LINK* item);
// The cursor element's net word (NET_NONE for components), and clearing it.
int32_t current_item_net();
void clear_current_item_net();
// Stores the word into the element's net word only when it carries a net.
void set_net_word(const DBP& element, int32_t word);
// Clears the net word of every element of tables 0 and 1 on a set's layers.
void clear_net_numbers(const class LAYER_CHOOSER_BASE& set);
// Adds a pad or trace at the current value's layer and sublayer in g_target_table.
bool add_pad(lPOINT point);
bool add_trace(const END_PTS& segment);

// A new step-and-repeat group linked at the head of a list; returns its block record. The
// table's highest layer is raised when the list lies in a sublayer.
SR_BLOCK* create_sr_block(LIST_HOLDER* holder, int nx, int ny, int dx, int dy, int block_id);
// A new, empty text-block group of a D-code slot linked at the head of a list, as above.
TEXT_BLOCK* create_text_block(LIST_HOLDER* holder, int slot);

// Unlinks a group from its holder's list; a SUBLAYER left without groups is removed (lowering
// its table's highest layer). Returns the group that followed. The group is not freed.
REGION* unlink_region(REGION* region);
// Lowers the bound counters by n removed items; a group left without items is unlinked and
// freed; otherwise its box is recomputed. Returns the next group.
REGION* delete_region(REGION* region, int removed);
// Unlinks a group with all it holds, subtracts its counts and frees it.
REGION* delete_region_whole(REGION* region);
REGION* free_region_uncounted(REGION* region);
bool delete_region_if_empty(REGION* region);
bool delete_current_region();

// Deep copy of a whole list into the group of the same kind and slot of the destination.
void copy_region_list(LIST_HOLDER* destination, const LIST_HOLDER* source);
void copy_region_items(REGION* to, const REGION* from);
// Moves every item of another group in front of this group's items; the other is left empty.
void merge_region_items(REGION* to, REGION* from);
