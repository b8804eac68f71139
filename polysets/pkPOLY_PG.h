#pragma once
// pkPOLY_PG: one polygon with its edge tree. The tree is owned; the polygon is not (it must
// outlive the tree and keep its array while the tree exists). A hole entry of a hole tree
// (BOX_TREE_ENTRY {root, item, box}) carries the same pair; hole_entry_view gives it this form.
//
// The point tests answer with the edge-tree walks (polyops/pip_walks.cpp): a point within
// pip_tolerance of an edge is on the boundary. Not thread-safe.

#include "polysets/BBNODE.h"

#include <memory>

struct BOX_TREE_ENTRY;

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
