#pragma once
// The summary of the selected elements that commands read before they act on the selection:
// how many of each kind, the length of the traces and arcs and of the routing paths, and what the
// elements have in common. The walk copies the first element into the current element value
// (g_element_value) and blanks there what a later element does not share: a different D code
// makes the slot 10000 (several), a different layer makes the layer 0, a different net (the net
// word without its flag bits) makes the net word -128. User-interface thread only; nothing throws
// but std::bad_alloc.

#include "database/DBP.h"
#include "database/EL_COUNTER.h"

struct REGION;

struct SELECTION_SUMMARY {
    ELEMENT_COUNTS counts;     // per kind 0 to 5, each item of a group once
    double trace_length = 0.0; // traces and arcs, database units
    double path_length = 0.0;  // routing paths (their compensated length with the leads)
    DBP first;                 // the first element met (its group and item)
    int64_t total() const { return counts.total(); }
};

// The net word that the summary leaves when the elements' nets differ.
constexpr int32_t k_summary_several_nets = -128;

// The region callback of the walks (WALK_LEAF_FN): adds every item of a plain group to the
// summary that `context` points to. Always true (the walk goes on).
bool selection_summary_visit(REGION* region, void* context);

// The summary of the selected elements of the Visible layers (the selected table from its
// highest layer down, blocks entered, each element once); g_element_value holds the common
// value afterwards (reset when nothing is selected).
SELECTION_SUMMARY summarize_selection();
