#pragma once
// Proximity searches over edge trees: distances and closest pairs between rings, indexed groups,
// edges and points, and the limit traversals of the spacing checks. Every search is
// branch-and-bound: a node (or node pair) is entered only when its box distance is below the best
// distance so far (or within the limit), nearer subtrees first, and a search stops as soon as the
// best distance is 0.
//
// Distances are rounded (half away from zero) and unsigned; NO_DISTANCE (0xFFFFFFFF) means none.
// Box distances, squared lengths and sums of coordinates are formed in 64 bits or doubles, so
// coordinates up to the +/-1e9 limit never overflow.
//
// The nearest-query record (g_nearest_distance, g_closest_pair, g_query_point in
// geometry/distance.h) is process-wide: the single-call searches reset it themselves, the
// accumulate forms start from it and write a better result back. Pairs are ordered: for two
// rings or groups the first point lies on the first one; for a point query the pair is
// {boundary point, query point}. Every search saves the current coordinate transform and puts it
// back, also when an exception passes. User-interface thread only; not reentrant.

#include "geometry/distance.h"
#include "geometry/lPOLY_EDGE.h"
#include "polysets/pkPOLY.h"

#include <cstdint>
#include <functional>

class lPOLY;

// The best pair of one search and its rounded distance.
struct CLOSEST_PAIR_STATE {
    END_PTS pair = END_PTS::invalid();
    uint32_t distance = NO_DISTANCE;

    // A copy of the nearest-query record.
    static CLOSEST_PAIR_STATE from_record();
    // Writes the state into the record when it is better than the record.
    void write_back() const;
};

// The true distance of a point from an edge, rounded (the arc's stored radius taken), with the
// pair {edge point, p} when asked.
uint32_t point_edge_distance(const lPOINT& p, const lPOLY_EDGE& e, END_PTS* pair = nullptr);
// The rounded distance of two boxes (0 when they touch or overlap).
uint32_t box_distance(const lRECT& a, const lRECT& b);

// The nearest edge of the tree to g_query_point: lowers g_nearest_distance and sets
// g_closest_pair when an edge is nearer than the record.
void edge_tree_point_query(const BBNODE* root);
// The same over every hole tree of a hole quadtree.
void hole_tree_point_query(const BOX_TREE& holes);

// The closest pair of the edges of two trees, improving the state (A's point first).
void edge_tree_closest_pair(const BBNODE* a, const BBNODE* b, CLOSEST_PAIR_STATE& state);
// One edge (clockwise form) against a tree, improving the state (the edge's point first).
void edge_vs_tree_closest(const lPOLY_EDGE& edge, const BBNODE* tree, CLOSEST_PAIR_STATE& state);
// One tree pair, starting from the nearest-query record and written back to it.
void edge_trees_distance_accumulate(const BBNODE* a, const BBNODE* b);
// A tree against every hole tree of a hole quadtree (record in, record out); with b_first the
// pairs are written with the hole's point first.
void tree_vs_hole_tree(const BBNODE* tree, const BOX_TREE& holes, bool holes_first = false);
// Every hole of one quadtree against every hole of the other (record in, record out).
void hole_tree_vs_hole_tree(const BOX_TREE& a, const BOX_TREE& b);
// The closest pair between the polygons of two chains (lPOLY linked through next): temporary
// edge trees, the pair into g_closest_pair and its distance into g_nearest_distance (NO_DISTANCE
// for none), which is also returned.
uint32_t poly_chain_distance(const lPOLY* a, const lPOLY* b);

// 0 when the edge meets the box's boundary or starts inside it; otherwise the least rounded
// distance of the edge from the box's four sides.
uint32_t edge_to_box_distance(const lRECT& box, const lPOLY_EDGE& edge);

// The search object of pkPOLY::closest_points_to_edge over the hole trees: `callback` measures
// its edge against one hole tree on its state and answers the state's distance.
struct CLOSEST_TO_EDGE_PG {
    lPOLY_EDGE edge; // clockwise form
    const BBNODE* best_item = nullptr;
    uint32_t best_distance = NO_DISTANCE;
    CLOSEST_PAIR_STATE* state = nullptr;

    uint32_t callback(const BBNODE* tree);
};
// True when the edge's distance from the box is below the object's best distance.
bool edge_near_box(const CLOSEST_TO_EDGE_PG& search, const lRECT& box);

// The pair callback of the limit traversals: two edges in either order.
using EDGE_PAIR_CALLBACK = std::function<void(const lpEDGE_PTR&, const lpEDGE_PTR&)>;
// Every leaf pair of two trees whose box distance is within the limit (pairs at exactly the limit
// included), each once, a's edge first.
void spacing_pair_traversal(const BBNODE* a, const BBNODE* b, uint32_t limit,
                            const EDGE_PAIR_CALLBACK& fn);
// Every pair of distinct leaves of one tree within the limit, each once, in either order.
void spacing_self_traversal(const BBNODE* tree, uint32_t limit, const EDGE_PAIR_CALLBACK& fn);
// Every leaf of the tree within the limit of the edge's box, as (e, leaf).
void spacing_edge_vs_tree(const BBNODE* tree, const lpEDGE_PTR& e, uint32_t limit,
                          const EDGE_PAIR_CALLBACK& fn);

// Depth first, left before right, over the nodes whose point-to-box distance is below the limit:
// fn(polygon, edge index, point) at each such leaf; true at the first true.
bool edge_tree_find_near_point(const BBNODE* tree, const lPOINT& p, uint32_t limit,
                               const std::function<bool(const lPOLY*, int32_t, lPOINT)>& fn);
