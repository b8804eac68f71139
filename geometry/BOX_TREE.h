#pragma once
// A quadtree of boxed entries. Each entry is stored at the deepest node (within the tree's depth)
// whose quadrant holds its whole box; an entry that straddles a node's centre stays at that node.
// It serves both the hole trees of indexed polygon groups (entries {edge-tree root, polygon, box})
// and the small spatial indexes of the foundation services (edges, elements, points), whose
// entries carry their own pointers in the same two words.
//
// The tree owns its nodes and entry records; the pointers inside the entries are the caller's.
// Walks set `cursor` to the entry they are visiting. Not thread-safe; walks must not insert.

#include "foundation/geometry_types.h"
#include "geometry/QTMAIN.h"
#include "geometry/lPOLY_EDGE.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class lPOLY;
class lPOLYGROUP;

struct BOX_TREE_ENTRY {
    void* root = nullptr; // edge-tree root of a hole entry; free for other users
    void* item = nullptr; // the polygon, edge, element or point record (not owned)
    lRECT box;
};

class BOX_TREE {
public:
    struct NODE {
        std::unique_ptr<std::array<std::unique_ptr<NODE>, 4>> children;
        std::list<BOX_TREE_ENTRY> entries; // newest first
        lRECT entries_box;                 // grown by every entry added
        lRECT box;                         // the quadrant box at the node's creation
    };

    QTMAIN header;
    std::unique_ptr<NODE> root;
    BOX_TREE_ENTRY* cursor = nullptr;
    intptr_t parameter = 0;

    BOX_TREE() { init_header(); }
    // Depth 7, empty bounds, no nodes.
    void init_header();
    // Bounds := box, depth for the expected count; the nodes are dropped.
    void init(const lRECT& bounds, uint32_t expected_count);
    // Adds an entry at the head of its node's list; returns the stored record.
    BOX_TREE_ENTRY& insert(const BOX_TREE_ENTRY& entry);
    size_t count() const { return count_; }
    void drop_root();

    // Every node's own entries head to tail, then children 3..0; true at the first true.
    bool walk_until(const std::function<bool(BOX_TREE_ENTRY&)>& fn);
    // Every entry whose box meets `box` (children 3..0 before a node's own entries).
    void query(const lRECT& box, const std::function<void(BOX_TREE_ENTRY&)>& fn);
    // As query, reading the entry through `cursor`; true at the first true.
    bool any(const std::function<bool()>& fn, const lRECT& box);
    bool any_entry(const std::function<bool(BOX_TREE_ENTRY&)>& fn, const lRECT& box);
    // Removes the entries meeting `box` for which fn answers true; emptied nodes are freed.
    void remove_if(const std::function<bool(BOX_TREE_ENTRY&)>& fn, const lRECT& box);
    // Every entry of the tree: a node's own entries, then children 3..0.
    void visit_all(const std::function<void(BOX_TREE_ENTRY&)>& fn);
    // Offers the entries in order of box distance pruning: fn(entry, rounded distance of its box
    // from p) is called for every entry whose distance is below `best`; fn may lower `best`.
    void find_nearest(const lPOINT& p, uint32_t& best,
                      const std::function<void(BOX_TREE_ENTRY&, uint32_t)>& fn);

    // Hole-tree forms, whose entries are {edge-tree root (a BBNODE, owned by the entry),
    // polygon, polygon box}; defined in polysets/BOX_TREE_polygons.cpp.
    // Copies of the listed polygons, each with its edge tree (the tree owns the copies; free
    // them with clear_with_polygons).
    void from_polygon_list(const std::list<lPOLY*>& polygons);
    // Copies of the group's polygons, outline first, each with its edge tree.
    void from_group_polygons(const lPOLYGROUP& group);
    // Frees every entry's edge tree and deletes its polygon; the nodes go too.
    void clear_with_polygons();
    // Frees every entry's edge tree (entry roots become null); polygons and nodes stay.
    void free_edge_trees();
    // The first entry whose polygon contains the point (boundary counts), or null.
    BOX_TREE_ENTRY* find_containing(int32_t x, int32_t y);
    // Of the entries whose polygons contain the point, the one with the smallest box area (the
    // first visited on equal areas), or null.
    BOX_TREE_ENTRY* smallest_containing(int32_t x, int32_t y);

    // Edge-tree form, whose entries are {null, edge, edge box} with copies of the edges the tree
    // owns itself (dropped with the nodes); defined in polysets/BOX_TREE_edges.cpp.
    // Every edge of every polygon of the group (an open polyline without its closing edge),
    // over the outline's box. A malformed vertex array throws KRV_EXCEPTION, leaving the tree
    // empty.
    void from_group_edges(const lPOLYGROUP& group);
    // An entry whose edge passes within 1 unit of (x, y), or null; always null for a tree that
    // from_group_edges did not fill.
    BOX_TREE_ENTRY* edge_at_point(int32_t x, int32_t y);

private:
    size_t count_ = 0;
    std::vector<lPOLY_EDGE> owned_edges_;
};
