#pragma once
// EDGE_CHAIN: the editable form of one polygon or polyline: its edges (straight segments and
// arcs, each an lPOLY_EDGE in traversal form) in walking order. Polygons are converted into a
// chain, edited and written back (lPOLY::load_edge_chain, lPOLY::assign_edge_chain).
//
// A node is a position in `edges` (std::list, so erasing invalidates only the erased node). A
// chain built from a polygon has no degenerate edge and each edge starts where the previous one
// ends; chains assembled by other code may have gaps, which the writer closes with straight
// edges. `clear` keeps the open flag. Not thread-safe; allocation failure throws std::bad_alloc.

#include "geometry/lPOLY_EDGE.h"

#include <cstdint>
#include <functional>
#include <list>
#include <span>
#include <vector>

class lPOLY;

class EDGE_CHAIN {
public:
    using node = std::list<lPOLY_EDGE>::iterator;

    std::list<lPOLY_EDGE> edges;
    bool open = false;

    EDGE_CHAIN() = default;
    // One node per non-degenerate edge of the polygon, from vertex 0 on (an open polyline's
    // closing edge is left out; the open flag is copied). With join_arcs, consecutive arc
    // pieces of one circle become one arc (lPOLY::next_merged_edge). A polygon of fewer than 2
    // vertices gives an empty chain.
    EDGE_CHAIN(const lPOLY& poly, bool join_arcs);

    // Straight edges between consecutive points (a point equal to the one before it is
    // skipped); a closed chain also gets the edge from the last point back to the first. The
    // point list is consumed (left empty).
    static EDGE_CHAIN from_points(std::list<lPOINT>& points, bool open);

    // Appends the polygon's edges from the boundary point p once around the ring and back to
    // p (the first edge starts at p, the last ends there). False, with the chain unchanged, when
    // no edge passes within 0.5 of p. The caller sets the open flag.
    bool cut_open_at(const lPOLY& poly, lPOINT p);

    // List primitives (constant time).
    node push_back(const lPOLY_EDGE& e);
    // push_back unless the edge is degenerate.
    void append_edge(const lPOLY_EDGE& e);
    // A new node after `at` (at == edges.end(): a new tail).
    node insert_after(node at, const lPOLY_EDGE& e);
    void erase(node at) { edges.erase(at); }
    // Erases the node before `at`; when `at` is the head or edges.end(), erases the tail.
    void erase_before(node at);
    // Copies the head (tail) edge out and erases it; false on an empty chain.
    bool pop_front(lPOLY_EDGE& out);
    bool pop_back(lPOLY_EDGE& out);
    void clear() { edges.clear(); }
    bool empty() const { return edges.empty(); }
    size_t size() const { return edges.size(); }
    // Calls fn with every edge in order; fn may change the edge.
    void for_each_edge(const std::function<void(lPOLY_EDGE&)>& fn);

    // Sum of the edge lengths; 0 for an empty chain.
    double total_length() const;
    // open := the tail's end differs from the head's start. An empty chain is left unchanged
    // and gives false.
    bool update_open_flag();

    // Edits; each is one walk from the head.
    void remove_degenerate();
    // Removes edges whose rounded length is at most the limit; a neighbour (the shorter one)
    // is stretched over the gap.
    void remove_short_edges(uint32_t limit);
    // Removes degenerate edges and out-and-back pairs whose midpoints lie within the
    // tolerance of each other.
    void remove_spikes(uint32_t tolerance);
    // Cuts every arc crossing an axis into its one-quadrant pieces, in place.
    void split_arcs();
    // Joins consecutive arcs with the same centre and direction (into a full circle when they
    // close it).
    void merge_arc_pieces();
    // Arcs at most 10 high become chords; straight runs whose joint lies within 0.9 of the
    // line through the outer ends (at a corner of at least 90 degrees) become one edge.
    void flatten();
    // An arc swallows a neighbour whose midpoint lies within the tolerance of its circle.
    void absorb_neighbours_into_arcs(uint32_t tolerance);

    // Clean-up (polysets/lPOLY_clean.cpp). One pass over the chain: zero-length and short
    // edges merged into their neighbours (edges of chord extent up to `size`), flat and tiny
    // arcs made chords, nearly collinear joints straightened, needle spikes and cusps opened to
    // a 5-unit gap, notches and steps cut off. `repeats` (sorted by x, then y) are the points the
    // ring passes more than once: with mode 1 edges touching them are left alone, with any
    // other non-zero mode an acute straight corner there is always blunted. Returns whether the
    // chain changed; a chain reduced to nothing is cleared.
    bool clean_pass(const std::vector<lPOINT>* repeats, uint32_t mode, uint32_t size);
    // Straight edges of at most 6 units whose far end lies just outside an arc's circle (within
    // 2 units) are swallowed by the arc.
    void absorb_short_edges_into_arcs();
};

// The one-quadrant pieces of an arc edge as an open chain, in the edge's traversal order.
EDGE_CHAIN split_arc_to_chain(const lPOLY_EDGE& arc);
// Appends the one-quadrant pieces of an arc edge (traversal form) to `out` in traversal order.
void split_arc_edge(const lPOLY_EDGE& arc, std::list<lPOLY_EDGE>& out);
// lPOLY::assign_edge_chain from edges in an array (the open flag given): for builders that make a
// whole ring at once, without a list node per edge.
void assign_edge_array(lPOLY& poly, std::span<const lPOLY_EDGE> edges, bool open);
// The polygon's edges once round (an open one's to its end), as EDGE_CHAIN(poly, join_arcs)
// holds them (degenerate ones left out), in an array: for readers that want no list node per
// edge.
std::vector<lPOLY_EDGE> edge_array_of(const lPOLY& poly, bool join_arcs);
// True when the contour turns counter-clockwise where `first` ends and `second` starts.
bool joint_turns_left(const lPOLY_EDGE& first, const lPOLY_EDGE& second);
