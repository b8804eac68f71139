#pragma once
// The selection engine: selecting moves elements from the unselected table (0) through pending
// table 2 into the selected table (1); deselecting moves them from table 1 through pending
// table 3 into table 0. Items are relinked, never copied, and nothing is recorded for undo.
// Mode of an operation: 0 a new selection (everything deselected first), > 0 add, < 0 remove.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"

#include <functional>

struct CLOSEST_CANDIDATE;
struct DBP;
struct ELEMENT_VALUE;
struct REGION;

// The layers an operation works on: the current layer alone, or (all-layers scope) every
// active layer with data.
LAYER_CHOOSER_BASE operation_layer_set();

// Selects, adds or removes the elements of the layers that pass the D-code filter, the
// selection filter and the frame (frame mode 0 window, 1 touching window, 2 line; a null frame
// tests every element: the global selection). Step-and-repeat blocks and what they hold are
// never selected this way. Unless quiet, the status line shows the change. The number moved.
int select_by_frame(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                    int frame_mode, bool quiet);
// The walk of select_by_frame alone (mode 0 still deselects first): the elements stay in pending
// table 2 (selecting) or 3 (removing) for the caller to merge (commit_selection_change); no
// redraw, no status text. The number moved into the pending table.
int select_by_frame_pending(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                            int frame_mode);
// Select > Global: select_by_frame without a frame over operation_layer_set.
int select_global(int mode);
// Merges pending table 2 into table 1 (select) or table 3 into table 0; the number merged.
int commit_selection_change(bool select);

// Picking: selecting or deselecting the one element nearest to a point.
//
// The Align To Endpoints Only option (bit 1 of the settings' pick flags): traces and arcs are
// picked by their ends only.
bool pick_ends_only();
// Finds the element a pick at (x, y) selects (mode >= 0, searching the unselected table; mode 0
// deselects everything first) or deselects (mode < 0, searching the selected table). Equally
// near elements are stepped through by repeated picks: the previous pick (g_picked_element) is
// passed to the choice. The pick lands in g_picked_element and its nearest point is brought
// into view. Nothing found: warning beep and "Could not select anything" ("deselect" when
// removing) in the status line, and null. Walk mode as find_closest_element's.
const CLOSEST_CANDIDATE* pick_for_selection(int mode, int32_t x, int32_t y, int walk_mode,
                                            bool ends_only);
// Makes g_picked_element current (described in the status line) and moves the picked element
// into pending table 2 (select) or 3 and merges: an element of a text block moves the whole
// block; an element of a step-and-repeat block moves every group of that block id on all layers
// of its table; any other element moves alone.
void select_picked_element(const CLOSEST_CANDIDATE& candidate, bool select);
// Selects (mode 0 new, > 0 add) or deselects (mode < 0) the element nearest to the point, with
// the status text of the change. The number of elements the pick found (0 or 1). The candidate
// list is empty afterwards.
int select_element_at_point(int mode, lPOINT point, bool ends_only);
// The click-select of the mouse tools: select_element_at_point at the crosshair with the Align
// To Endpoints Only option.
int pick_select_at_cursor(int mode);
// Moves a whole group (a text or step-and-repeat block included) into the same layer and
// sublayer number of another table; empty sublayers left behind are freed and the tables'
// highest layers recomputed.
void move_region_to_table(REGION* region, int table);
// Every group of a step-and-repeat block id (0: every block) in one table, on all layers, into
// another table; the number of groups moved.
int move_sr_block_to_table(int from, int block_id, int to);

// The walk over every visible element of the operation layers that passes the D-code filter
// and the selection filter, table 0 and then table 1 (each when shown and its bit is set in
// table_mask), layers ascending; blocks are entered only with into_blocks (a text block's list
// in g_current_text_block meanwhile). Each element is in g_walk_cursor and g_element_value when
// the callback runs; a false answer stops the walk. The number of callbacks made.
int for_each_filtered_element(const std::function<bool()>& callback, unsigned table_mask,
                              bool into_blocks);

// Selects (mode 0 new, > 0 add) or deselects (< 0) every item whose group passes the region
// predicate and which passes the item predicate, on every layer of the source table; no
// filter or visibility test of its own. Merges, redraws, reports; the count.
int select_by_predicates(int mode, const std::function<bool(const REGION*)>& region_test,
                         const std::function<bool(const DBP&)>& item_test);

// Selects (or adds, or removes) the whole net of the element with a net nearest to the point
// (the global selection limited to that net). An element inside a block or without a net
// changes nothing and says so. The net filter and its all-nets flag are kept.
int select_net_at_point(int mode, lPOINT point);

// Deselects everything, then selects the one element the value describes (its place, kind,
// slot and geometry). The number selected (0 or 1).
int replace_selection_by_value(const ELEMENT_VALUE& value);
