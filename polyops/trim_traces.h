#pragma once
// Trimming and connecting traces: loose trace ends that lie close to each other are connected,
// and ends that overhang or fall short of another trace are clipped or extended, within the
// limits the user gives (Trim Selected Traces: a connect distance, a largest clipped length and
// a largest clipped fraction of a trace's length; the interactive Trim Traces tool calls it for
// two picked traces).
//
// Passes over the edges of the straight traces and arcs (full circles take no part): exact
// duplicates are found and shared ends marked connected; then a pair clip (two ends moved to the
// meeting point of the width-lengthened edges, the pair with the smallest sum of clipped
// fractions winning, a sum of 1.0 or more never), a connect pass (two free ends within the
// connect distance extended to where their carriers meet at 88 degrees or more, else joined by a
// bridging straight trace with the first one's aperture) and a single clip (an overhang past
// another trace cut). An end once connected is never moved again. An extension to the carriers'
// meeting point that would move an end farther than the connect distance is bridged instead, so
// no end ever moves farther than the limits given.
//
// Only computes: the caller deletes the listed elements and adds the result edges with undo.
// Candidates come from box quadtrees of the edges; the order of the passes is the input order.
// User-interface thread only; exceptions (memory) pass to the caller with nothing changed.

#include "database/element_visits.h"
#include "polyops/EDGE.h"

#include <cstdint>
#include <list>

// State bits of the edges during trim_traces.
enum : uint32_t {
    TRIM_START_CONNECTED = 0x1,
    TRIM_END_CONNECTED = 0x2,
    TRIM_CHANGED = 0x4,
};

// A connect distance of 0 switches connecting off, a clip length of 0 clipping off; UINT32_MAX
// is no limit. On return `elements` holds the elements to delete (duplicates and every element
// whose edge changed) and `result` the edges to add (changed edges keep their group and item;
// bridging traces have a null item and the group of the edge they start from).
void trim_traces(DBP_LIST& elements, uint32_t connect_distance, uint32_t clip_length,
                 double clip_fraction, std::list<EDGE>& result);
