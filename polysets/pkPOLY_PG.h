#pragma once
// pkPOLY_PG: one polygon with its edge tree. The tree is owned; the polygon is not (it must
// outlive the tree and keep its array while the tree exists). A hole entry of a hole tree
// (BOX_TREE_ENTRY {root, item, box}) carries the same pair; hole_entry_view gives it this form.
//
// The point tests answer with the edge-tree walks (polysets/pip_walks.cpp): a point within
// pip_tolerance of an edge is on the boundary. Not thread-safe.

#include "polysets/BBNODE.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>

struct BOX_TREE_ENTRY;

// One meeting point of a query edge with an edge of a tree; ordered by the point alone (x, then
// y), so that a set keeps one record per point.
struct EDGE_HIT {
    lpEDGE_PTR edge;
    lPOINT point;

    bool operator<(const EDGE_HIT& o) const { return point < o.point; }
};

struct pkPOLY_PG {
    std::unique_ptr<BBNODE> root;
    lPOLY* poly = nullptr;

    pkPOLY_PG() = default;
    // The edge tree of the polygon (throws KRV_EXCEPTION for a malformed vertex array).
    explicit pkPOLY_PG(lPOLY& polygon) : root(build_edge_tree(polygon)), poly(&polygon) {}

    // The end of the leftmost leaf's edge: the second vertex for a tree of build_edge_tree.
    lPOINT first_point() const;
    // fn on every edge, left to right; false at the first false.
    bool all_edges(const std::function<bool(const lpEDGE_PTR&)>& fn) const {
        return BBNODE::all_leaves(root.get(), fn);
    }
    // Frees the tree and deletes the polygon (for trees that own their polygon copies).
    void destroy_with_polygon();

    // Winding count of the boundary around the point (no boundary band answer).
    int crossing_count(int32_t x, int32_t y) const;
    int crossing_count_dpoint(const dPOINT& q) const;
    // The edge walker's own winding count (own_edge_walk below).
    int crossing_count_alt(const dPOINT& q) const;
    // on_edge when the point lies within pip_tolerance of an edge, else the winding count.
    int point_test(int32_t x, int32_t y, int on_edge) const;
    int point_test_dpoint(const dPOINT& q, int on_edge) const;
    // Inside or on the boundary; false outside the root box.
    bool contains_point(int32_t x, int32_t y) const;
    bool contains_dpoint(const dPOINT& q) const;
    // Inside and not on the boundary.
    bool strictly_contains_dpoint(const dPOINT& q) const;

    // Contact queries (polysets/edge_contacts.cpp). The first meeting point of e with an edge
    // of the tree (with ends_count false a point at an end of e is passed over for the pair's
    // second point), or the invalid point; it also becomes g_intersection_point.
    lPOINT first_edge_hit(const lPOLY_EDGE& e, bool ends_count) const;
    // Every meeting point of e with the tree's edges, one record per point.
    void edge_hits(const lPOLY_EDGE& e, std::set<EDGE_HIT>& out) const;
    // e's carrier line clipped to the tree's box, and its crossings with the tree's edges in
    // order along it; empty when the line misses the box.
    std::list<lPOINT> line_crossings(const lPOLY_EDGE& e) const;
    // inner lies inside outer. When the boundaries touch, no start point of an outer edge may
    // lie inside or on inner, nor any of the n points dividing the edge into n + 1 parts inside.
    static bool contains(const pkPOLY_PG& outer, const pkPOLY_PG& inner, uint32_t n);
    // The ring meets itself (lPOLY::has_crossings); g_intersection_point is reset first.
    bool has_crossings(bool vertex_contact) const;
    // The boundary comes within `limit` of (x, y).
    bool point_within(int32_t x, int32_t y, uint32_t limit) const;
    // Every edge start and midpoint of each lies within the tolerance (raised to 5 when below 6)
    // of the other's boundary, and the boxes agree within it (polysets/pkPOLY_interaction.cpp).
    static bool matches_within(const pkPOLY_PG& a, uint32_t tolerance, const pkPOLY_PG& b);
    // Proximity (polysets/proximity.cpp). The point queries set g_query_point and reset the
    // nearest-query record first; the pair is {boundary point, query point}.
    uint32_t distance_to_point(int32_t x, int32_t y) const;
    END_PTS closest_pair_to_point(int32_t x, int32_t y) const;
    lPOINT closest_boundary_point(int32_t x, int32_t y) const;
    // The closest pair of this ring's edges and the other's (this ring's point first); invalid
    // points when either has no edges.
    END_PTS closest_points(const pkPOLY_PG& other) const;
    // The closest pair of non-adjacent edges facing each other across the outside of the ring
    // (a notch or gap narrower than the limit); invalid when none.
    END_PTS closest_self_points(uint32_t limit) const;
    // fn on the edges whose leaf boxes meet the box, left before right; true at the first true.
    bool any_edge_in_box(const lRECT& box, const std::function<bool(const lpEDGE_PTR&)>& fn) const;
    // An edge of the same kind whose ends match the edge's within the tolerance on both axes (in
    // either order) and, for arcs, whose midpoint lies within the tolerance of the edge's.
    bool has_matching_edge(uint32_t tolerance, const lPOLY_EDGE& edge) const;
};

// The free forms the hole-tree entries use: `root` may be null (counts 0, no boundary).
int edge_tree_point_test(const BBNODE* root, const dPOINT& q, int on_edge);
int edge_tree_crossing_count(const BBNODE* root, const dPOINT& q);
// The point test of a hole-tree entry (its root and polygon), boundary counting as inside.
bool hole_entry_contains_point(const BOX_TREE_ENTRY& entry, int32_t x, int32_t y);

class BOX_TREE;
// The winding count, adding to `on_boundary` the number of edges passing within pip_tolerance
// of the point; those edges still count by their crossing right of the point (none for a
// vertical one) and a point on a vertex gets no vertex rule. The _holes form walks every hole
// tree of a hole quadtree whose box can matter.
int boundary_count_walk(const BBNODE* root, const dPOINT& q, int& on_boundary);
int boundary_count_walk_holes(BOX_TREE& holes, const dPOINT& q, int& on_boundary);
// The winding count of the edge walker's inside tests: no boundary band; a crossing less than
// pip_tolerance left of the point still counts; a ray through a vertex counts at the edge that
// arrives there when the next non-horizontal edge goes on in the same vertical direction, and at
// the edge that leaves it only when that edge follows g_published_walker_edge, which is straight
// and starts at the ray's height.
int own_edge_walk(const BBNODE* root, const dPOINT& q);
int own_edge_walk_holes(BOX_TREE& holes, const dPOINT& q);
// The edge of its own piece that the edge walker of the set operations publishes for its inside
// tests (poly null: none). Process-wide, user-interface thread only.
extern lpEDGE_PTR g_published_walker_edge;
