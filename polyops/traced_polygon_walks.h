#pragma once
// The walks over the tracer's tree of polygons (outlines with their holes, those with the
// outlines inside them, and so on): each calls fn on every polygon it reaches, fn may change
// the polygon's ring and D code but not the tree. Process-wide state: for_each_trace_poly reads
// trace_poly_list. User-interface thread only; nothing throws but what fn throws.

#include "polyops/POLYGON_TRACER.h"

#include <list>

// The polygons directly and indirectly inside the node (each before the polygon it lies in),
// then the node.
template <class FN> void for_each_post_order(TRACED_POLYGON& node, FN&& fn) {
    for (TRACED_POLYGON& hole : node.holes)
        for_each_post_order(hole, fn);
    fn(node);
}

// Every polygon of the list and of the trees below it, each before its siblings' trees and
// before the polygons inside it (pre-order).
template <class FN> void for_each_top_level(std::list<TRACED_POLYGON>& polygons, FN&& fn) {
    for (TRACED_POLYGON& p : polygons) {
        fn(p);
        for_each_top_level(p.holes, fn);
    }
}

// Every traced polygon of trace_poly_list, the polygons inside one before it.
template <class FN> void for_each_trace_poly(FN&& fn) {
    for (TRACED_POLYGON& p : trace_poly_list)
        for_each_post_order(p, fn);
}

// The node, then each polygon directly inside it.
template <class FN> void for_self_and_children(TRACED_POLYGON& node, FN&& fn) {
    fn(node);
    for (TRACED_POLYGON& hole : node.holes)
        fn(hole);
}
