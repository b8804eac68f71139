#pragma once
// Duplicate and coincident element search. Both searches collect element handles, decide which of
// them to treat, and then walk the elements once more and hand each chosen element to the caller's
// operation (as the walk's current element, g_walk_cursor); the operation's answer is applied by
// the element operation engine (keep, delete, move into the pending table, ...).
//
// Duplicates: pads, traces and arcs of the same kind whose apertures are equal (zero tolerance,
// across D codes) and whose geometry is the same (a trace's ends as an unordered pair; an arc's
// direction bits, centre and ends). Of each set of equal elements exactly one is kept.
// Coincident pads: pads within a tolerance of each other, of which the first pad with the largest
// aperture is kept.
//
// Handles carry their mark as a flag beside them (DBPF), never in the pointer bits. Process-wide
// state: none beyond the search's own scope. Main thread only. An exception from the operation
// passes through after the engine has reset its cursors.

#include "database/REGION.h"
#include "database/element_engine.h"

#include <functional>
#include <vector>

// An element handle with a mark.
struct DBPF {
    DBP element;
    bool marked = false;
};

// Which elements the edit tools work on: the selection (table 1) or every displayed element
// (tables 0 and 1, visible layers and groups).
enum EDIT_WALK_MODE : int { EDIT_WALK_SELECTION = 0, EDIT_WALK_DISPLAYED = 1 };

// Per-kind callbacks of the edit tools' walk; a null callback keeps the elements of its kind.
struct EDIT_WALK_CALLBACKS {
    ELEMENT_VISITOR pad, trace, arc, polygon, path;
};
using REGION_FILTER = std::function<bool(const REGION&)>;

// Visits the elements the edit tools work on (by mode) and calls the callback of each element's
// kind with the element in g_walk_cursor; groups the filter refuses are skipped. Returns the
// engine's count of removed elements (g_op_count).
int edit_tools_walk(int mode, const EDIT_WALK_CALLBACKS& callbacks,
                    const REGION_FILTER& filter = nullptr);
int walk_with_operation(int mode, const EDIT_WALK_CALLBACKS& callbacks,
                        const REGION_FILTER& filter = nullptr);

// Hands every duplicate (all but one of each set of equal elements) to the operation. Returns
// the number of elements handed over. Only the groups the filter accepts take part (a filter
// of one layer keeps the search within that layer).
int find_duplicate_elements(const ELEMENT_VISITOR& operation, int mode = EDIT_WALK_SELECTION,
                            const REGION_FILTER& filter = nullptr);
// Hands the coincident pads (tolerance in database units, >= 0) to the operation, keeping the
// largest of each cluster. Returns the engine's count of removed elements.
int find_coincident_pads(const ELEMENT_VISITOR& operation, int32_t tolerance,
                         int mode = EDIT_WALK_SELECTION);

// The order and equality the duplicate search uses for two elements of one kind (0 pad, 1 trace,
// 2 arc): negative, zero or positive. A trace's ends and an arc's ends count as unordered pairs.
int compare_element_geometry(int kind, const ITEM_LINK* a, const ITEM_LINK* b);
