#pragma once
// Merging collinear traces: every set of selected straight traces of one layer, sublayer and
// aperture that lie on one line and touch or overlap is replaced by one trace from the
// outermost end to the outermost end. Arcs, pads and other elements are left alone.
//
// Two traces belong together when the second one's box meets the first one's box grown by
// t = min(0.25 x length, 1.5) (rounded half away from zero) on every side and both of its ends
// lie within min(0.25 x its length, t) of the first one's line; a merged segment goes back into
// the search so that it can absorb further pieces. Candidates come from a box quadtree of the
// set's segments; the order is the tree's walk, so results are deterministic for one input.
//
// User-interface thread only. The search changes nothing; merge_collinear_traces adds the new
// traces to the pending table that receives new elements and deletes the replaced ones with
// undo (the caller commits). Exceptions (memory) pass to the caller.

#include "database/element_visits.h"
#include "foundation/geometry_types.h"

#include <vector>

// The prompt of the command.
inline constexpr const char* k_merge_collinear_prompt =
    "Replace traces that extend each other with the one longer trace";

// The traces of one merge set (all straight, one layer, sublayer and aperture): `replaced` gets
// the traces to delete and `added` the merged segments (a trace that absorbed nothing is in
// neither).
void merge_segment_set(const DBP_LIST& set, DBP_LIST& replaced, std::vector<END_PTS>& added);

// Runs on the selection (table 1, top-level groups); returns the number of traces deleted (0
// when nothing merged), -1 when the deletion failed.
int merge_collinear_traces();

// The command: the step-and-repeat question, one undo step, the commit and the message "%d
// traces replaced with %d", or "There were no collinear, extending traces in the selection".
// Returns the number of traces deleted, -1 when declined or failed.
int merge_collinear_traces_command();
