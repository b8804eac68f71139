#pragma once
// Edge trees: a balanced binary tree of edge boxes over one polygon (or a group, or a chain of
// groups). A leaf names one edge (the polygon and the word index of its start vertex) and holds
// the edge's box; an inner node has a null edge polygon, at least one child and the union of
// its children's boxes. Built by halving the edge range, right half first; the leftmost leaf is
// edge 0. A tree points into its polygons' coordinate arrays: free it before a polygon changes.
//
// Builders validate the vertex array first (lPOLY::count_vertices_checked) and throw
// KRV_EXCEPTION for a malformed one, so no tree or walk reads past an array. Allocation failure
// throws std::bad_alloc.
//
// Nodes come from a pool of their own (a union of a layer makes and frees a quarter of a million
// a round): freed nodes are taken again first, and the pool's blocks go back to the heap when no
// node is left. The pool is the process's, under a lock of its own: a tree made on one thread may
// be freed on another. A polygon's tree takes all its nodes under one hold of the lock, and a
// node's destructor gives back its whole subtree under one.

#include "geometry/lpEDGE_PTR.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

struct BBNODE {
    std::unique_ptr<BBNODE> left;
    std::unique_ptr<BBNODE> right;
    lRECT box;
    lpEDGE_PTR edge; // edge.poly null for an inner node

    // Frees the subtrees without recursion, their pooled nodes given back under one hold.
    ~BBNODE();

    bool is_leaf() const { return edge.poly != nullptr; }
    static void* operator new(size_t bytes);
    static void operator delete(void* node, size_t bytes) noexcept;
    // The nodes alive in the pool and its blocks (for tests).
    static size_t pooled_nodes();
    static size_t pool_blocks();
    // A new inner node over the two (either may be null; both null gives null).
    static std::unique_ptr<BBNODE> join(std::unique_ptr<BBNODE> left,
                                        std::unique_ptr<BBNODE> right);
    // True for a null node; false at the first leaf for which fn is false, left before right.
    static bool all_leaves(const BBNODE* node, const std::function<bool(const lpEDGE_PTR&)>& fn);
    // True at the first leaf, left before right, whose box meets the box and for which fn is
    // true; subtrees whose boxes miss the box are skipped.
    static bool any_leaf_in_box(const BBNODE* node, const lRECT& box,
                                const std::function<bool(const lpEDGE_PTR&)>& fn);
    // Adds the offset to every box of the subtree.
    static void translate(BBNODE* node, lPOINT offset);
    static size_t leaf_count(const BBNODE* node);
    static int depth(const BBNODE* node);
};

// The edge tree of one polygon: one leaf per edge (an open polyline's closing edge left out);
// null for a polygon without edges.
std::unique_ptr<BBNODE> build_edge_tree(const lPOLY& poly);
// The count of the polygon's vertices (0 without a vertex array), a malformed vertex array
// refused as build_edge_tree refuses it (Malformed polygon vertex array).
int32_t checked_vertex_count(const lPOLY& poly);
// checked_vertex_count, and from the same pass the extreme vertex and whether its point comes
// again (lPOLY::count_vertices_checked_with_extreme, set where the count is above 0).
int32_t checked_vertex_count_with_extreme(const lPOLY& poly, int32_t& extreme, bool& again);
// One tree over every edge of the group: the outline's tree joined with a balanced tree of the
// holes' trees (holes sorted by their boxes).
std::unique_ptr<BBNODE> build_group_edge_tree(const lPOLYGROUP& group);
// The groups' trees joined in chain order onto a running root (a left-deep tree).
std::unique_ptr<BBNODE> build_chain_edge_tree(const lPOLYGROUP_CHAIN& chain);
