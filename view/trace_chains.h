#pragma once
// Trace chains: runs of traces and arcs joined end to end, found from a picked end and
// selected (or, searching the selection, deselected) in one step. Two elements meet only where
// their end points are equal coordinate for coordinate; pads, polygons and full circles never
// belong to a chain; the search covers every active layer, so a chain passes from one layer to
// another where ends coincide. Without branching the walk goes on while the continuation at a
// point is unique; with branching it visits everything reachable through shared ends.
//
// Every trace and arc gives two CHAIN_EDGE records (one per direction) in one flat array between
// a low and a high sentinel; lookups are binary searches. The status line shows "Chain length =
// %s %s (%s)". User-interface thread only; g_chain_array is valid only during a search. The
// tables change only when the chain was found and walked; pending tables 2 and 3 are empty again
// on every path; exceptions are reported here and do not pass.

#include "database/DBP.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

// One direction of one trace or arc: ends.p1 is where the record starts.
struct CHAIN_EDGE {
    END_PTS ends;
    DBP element;
    uint8_t state = 0; // 0 not visited; 1 on the chain; 2 on it, nothing unvisited at its start
};

class CHAIN_ARRAY {
public:
    std::vector<CHAIN_EDGE> records;
    double total_length = 0; // database units

    // Appends the traversal's current element as its two records.
    void add_element();
    // The first unvisited record starting at (x, y) (those after the binary search's hit first,
    // then those before it, nearest first), or null.
    CHAIN_EDGE* find_unvisited(int32_t x, int32_t y);
};

extern CHAIN_ARRAY* g_chain_array;

struct CHAIN_REQUEST {
    uint32_t table = 0; // 0: the unselected elements (the chain is selected); 1: the reverse
    uint8_t branching = 0;
    END_PTS ends = END_PTS(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX); // out: chain start, end
};

// The whole operation from a pick point (a trace's or arc's end): collects, sorts, removes
// duplicates (equal ends on the same layer), follows the chain and changes its selection.
// Error 21 when the table holds no trace or arc, 114 when no chain starts at the point.
void select_trace_chain_from(CHAIN_REQUEST& request, lPOINT pick_point);
// The view tool's form: the trace or arc nearest the crosshair in the request's table (nothing
// happens when there is none), from its end nearer the crosshair.
void select_trace_chain(CHAIN_REQUEST& request);
