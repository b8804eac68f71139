#pragma once
// EDGE_CHAIN: an ordered list of polygon edges from which a polygon is rebuilt
// (lPOLY::assign_edge_chain). The polygon-set code extends it; here it carries what the polygon
// record needs: building from a polygon, appending, visiting and clearing.

#include "geometry/lPOLY_EDGE.h"

#include <functional>
#include <list>

class lPOLY;

class EDGE_CHAIN {
public:
    std::list<lPOLY_EDGE> edges;
    bool open = false;

    EDGE_CHAIN() = default;
    // One record per edge of the polygon in traversal form (an open polyline's closing edge is
    // left out; the open flag is copied). With split_arcs, arcs are cut at every axis crossing.
    EDGE_CHAIN(const lPOLY& poly, bool split_arcs);

    // Appends the edge unless it has zero length.
    void append_edge(const lPOLY_EDGE& e);
    void clear() { edges.clear(); }
    bool empty() const { return edges.empty(); }
    size_t size() const { return edges.size(); }
    // Calls fn with every edge in order; fn may change the edge.
    void for_each_edge(const std::function<void(lPOLY_EDGE&)>& fn);
};

// Appends the one-quadrant pieces of an arc edge (traversal form) to `out` in traversal order.
void split_arc_edge(const lPOLY_EDGE& arc, std::list<lPOLY_EDGE>& out);
