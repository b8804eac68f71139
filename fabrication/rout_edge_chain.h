#pragma once
// The rout edge chaining engine: joins traces and arcs drawn as an outline (a board edge, a
// cut-out, a slot) into chains, each an open polyline or a closed ring of the elements' centre
// lines with the elements that make it up. At each end point the continuation is the element
// with an end within 4 units (of several, the straightest); failing that, a crossing element that
// keeps at least 7/8 of the current edge (the edge is trimmed to the crossing and the crossing
// element's overhang cut off), or an element whose end circle of half its width touches the
// current end's. A ring closes on the chain's start exactly, at a crossing with the first edge,
// or within the half widths. Identical twins of an edge are dropped with it. The run's state is
// one object per run; the edges sit in a box tree. User-interface thread only.

#include "database/element_visits.h"

#include <functional>
#include <list>

class lPOLY_COLLECTOR;

// Called once per chain: closed, the element of the chain's start edge, the chain's elements
// (each once, ordered by item), the centre line. False stops the run.
using ROUT_CHAIN_CALLBACK = std::function<bool(bool& closed, const DBP& first,
                                               std::list<DBP>& members, lPOLY_COLLECTOR& line)>;

// Chains the traces and arcs of the list (other kinds are left out); open chains are handed over
// only with accept_open. True when every element was used, false when the callback stopped.
bool chain_rout_edges(const DBP_LIST& elements, bool accept_open,
                      const ROUT_CHAIN_CALLBACK& callback);
// The name the DXF reader and the fabrication tools use for the same chaining.
inline bool chain_elements(const DBP_LIST& elements, bool accept_open,
                           const ROUT_CHAIN_CALLBACK& callback) {
    return chain_rout_edges(elements, accept_open, callback);
}
