#pragma once
// Two light containers of indexed polygon groups: a list of records, and a quadtree whose entries
// are records with their outline boxes, chiefly to find the group that contains a point.
//
// `make_pkpoly_list` and `pkPOLY_QT::from_chain` make records (copies of the chain's groups,
// indexed with outlines counter-clockwise) that their container owns; `pkPOLY_QT::from_list`
// files the caller's records without taking them. Not thread-safe; allocation failure throws
// std::bad_alloc.

#include "geometry/BOX_TREE.h"
#include "polysets/pkPOLY.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class lPOLYGROUP_CHAIN;

using PKPOLY_LIST = std::list<std::unique_ptr<pkPOLY>>;

// One indexed copy per group, in chain order; a group whose outline is degenerate gives a record
// with a null group.
PKPOLY_LIST make_pkpoly_list(const lPOLYGROUP_CHAIN& chain);
// Frees every record; the list ends empty.
void free_pkpoly_list(PKPOLY_LIST& list);

// The quadtree of indexed groups: BOX_TREE entries {unused, pkPOLY record, outline box}.
class pkPOLY_QT : public BOX_TREE {
public:
    // Depth 7, no bounds, no nodes, no records.
    void init_header();
    // Owned indexed copies of the chain's groups, filed by their outline boxes.
    void from_chain(const lPOLYGROUP_CHAIN& chain);
    // The listed records (not copied, not taken) filed in list order.
    void from_list(const PKPOLY_LIST& list);
    // Frees the records this tree owns and drops every entry.
    void clear();
    // Frees the chain's groups, then moves every record's group to the chain's head (the
    // records keep no group).
    void take_groups(lPOLYGROUP_CHAIN& chain);
    // The first record in walk order (a node's own entries head to tail, then children 3..0)
    // whose group contains the point, the boundary counting; null when none.
    pkPOLY* containing_point(int32_t x, int32_t y);
    // Offers the entries of the subtree whose boxes meet `box` to fn (the cursor set to each),
    // a node's own entries first, then children 3..0; true at the first true.
    bool walk_in_box(NODE* node, const lRECT& box, const std::function<bool(pkPOLY&)>& fn,
                     bool is_root = true);

private:
    void file(pkPOLY& record);
    std::vector<std::unique_ptr<pkPOLY>> owned_;
};

// The tangent direction of an arc at the point whose offset from its centre is (dx, dy):
// rotated by +90 degrees for a counter-clockwise arc, by -90 degrees otherwise. `arc_vertex`
// points at the arc vertex record (its marker word).
lPOINT arc_tangent_at(const int32_t* arc_vertex, int32_t dx, int32_t dy);
