#include "geometry/EDGE_CHAIN.h"

#include "geometry/lPOLY.h"

#include <utility>
#include <vector>

EDGE_CHAIN::EDGE_CHAIN(const lPOLY& poly, bool split_arcs) : open(poly.is_open()) {
    if (!poly.coords || poly.count < 1)
        return;
    int32_t last = poly.last_vertex_index();
    for (int32_t i = 0;;) {
        if (open && i == last)
            break;
        lPOLY_EDGE e = poly.get_edge(i);
        if (split_arcs && e.is_arc())
            split_arc_edge(e, edges);
        else
            edges.push_back(e);
        i = poly.next_vertex_index(i);
        if (i == 0)
            break;
    }
}

void EDGE_CHAIN::append_edge(const lPOLY_EDGE& e) {
    if (!e.is_degenerate())
        edges.push_back(e);
}

void EDGE_CHAIN::for_each_edge(const std::function<void(lPOLY_EDGE&)>& fn) {
    for (lPOLY_EDGE& e : edges)
        fn(e);
}

void split_arc_edge(const lPOLY_EDGE& arc, std::list<lPOLY_EDGE>& out) {
    lPOLY_EDGE cw = arc;
    cw.to_clockwise_form();
    if ((cw.quadrants & 15) == 0 && !cw.is_full_circle()) {
        // Recompute the crossings: an edge that was moved or transformed may carry a stale byte.
        cw.update_quadrants();
        if ((cw.quadrants & 15) == 0) {
            out.push_back(arc);
            return;
        }
    }
    std::list<lARC> pieces;
    cw.split_at_quadrants(pieces);
    const bool ccw = arc.is_ccw();
    std::list<lPOLY_EDGE> converted;
    for (const lARC& a : pieces) {
        lPOLY_EDGE e;
        static_cast<lARC&>(e) = a;
        e.radius = arc.radius;
        e.quadrants = ccw ? ARC_FROM_CCW : 0;
        e.flags = EDGE_ARC | (ccw ? uint32_t(EDGE_CCW) : 0u);
        if (ccw) {
            // Traversal form of a counter-clockwise piece: ends in counter-clockwise order.
            std::swap(e.start, e.end);
            converted.push_front(e);
        } else {
            converted.push_back(e);
        }
    }
    out.splice(out.end(), converted);
}

namespace {

void push_point(std::vector<int32_t>& w, lPOINT p) {
    w.push_back(p.x);
    w.push_back(p.y);
}

void push_edge(std::vector<int32_t>& w, const lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        push_point(w, e.start_point());
        return;
    }
    int32_t header[5];
    e.to_arc_header(header);
    if (header[3] <= 0)
        header[3] = e.max_end_radius();
    w.insert(w.end(), header, header + 5);
    push_point(w, e.start_point());
}

} // namespace

void lPOLY::assign_edge_chain(const EDGE_CHAIN& chain) {
    std::vector<int32_t> w;
    w.reserve(chain.edges.size() * 7 + 2);
    const lPOLY_EDGE* last = nullptr;
    for (const lPOLY_EDGE& original : chain.edges) {
        if (original.is_degenerate())
            continue;
        lPOLY_EDGE e = original;
        e.from_clockwise_form();
        if (e.is_arc()) {
            std::list<lPOLY_EDGE> pieces;
            split_arc_edge(e, pieces);
            for (const lPOLY_EDGE& p : pieces)
                push_edge(w, p);
        } else {
            push_edge(w, e);
        }
        last = &original;
    }
    if (chain.open && last)
        push_point(w, last->end_point());
    set_coords(w.data(), int32_t(w.size()), 0);
    if (chain.open)
        flags |= POLY_OPEN;
    else
        flags &= ~POLY_OPEN;
    flags &= ~POLY_NORMALIZED;
    if (w.empty()) {
        count = 0;
        box = lRECT::empty();
        flags &= ~POLY_HAS_ARCS;
    } else {
        recount();
    }
}

lPOLY* lPOLY::from_edge_chain(const EDGE_CHAIN& chain) {
    auto* p = new lPOLY;
    p->box = lRECT::empty();
    p->assign_edge_chain(chain);
    return p;
}
