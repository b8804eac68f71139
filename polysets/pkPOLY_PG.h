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
    // on_edge when the point lies within pip_tolerance of an edge, else the winding count.
    int point_test(int32_t x, int32_t y, int on_edge) const;
    int point_test_dpoint(const dPOINT& q, int on_edge) const;
    // Inside or on the boundary; false outside the root box.
    bool contains_point(int32_t x, int32_t y) const;
    bool contains_dpoint(const dPOINT& q) const;
    // Inside and not on the boundary.
    bool strictly_contains_dpoint(const dPOINT& q) const;
};

// The free forms the hole-tree entries use: `root` may be null (counts 0, no boundary).
int edge_tree_point_test(const BBNODE* root, const dPOINT& q, int on_edge);
int edge_tree_crossing_count(const BBNODE* root, const dPOINT& q);
// The point test of a hole-tree entry (its root and polygon), boundary counting as inside.
bool hole_entry_contains_point(const BOX_TREE_ENTRY& entry, int32_t x, int32_t y);
