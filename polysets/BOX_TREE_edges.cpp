// The edge-tree form of the box tree: the edges of a polygon group filed by their boxes, and the
// edge that passes by a point.

#include "foundation/exceptions.h"
#include "geometry/BOX_TREE.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

namespace {

// The largest distance at which a point counts as lying on an edge.
constexpr double k_point_on_edge_tolerance = 1.0;
constexpr int32_t k_point_on_edge_frame = 1;

} // namespace

void BOX_TREE::from_group_edges(const lPOLYGROUP& group) {
    init_header();
    if (!group.polygons)
        return;
    std::vector<lPOLY_EDGE> edges;
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        if (p->used > 0 && lPOLY::count_vertices_checked(p->coords, p->used) < 0)
            throw_error("Malformed polygon vertex array (%d words): no edge tree built.",
                        int(p->used));
        p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) { edges.push_back(e); });
    }
    init(group.polygons->box, uint32_t(edges.size()));
    // The entries point into the vector, which no longer grows.
    owned_edges_ = std::move(edges);
    for (lPOLY_EDGE& e : owned_edges_) {
        BOX_TREE_ENTRY entry;
        entry.item = &e;
        entry.box = e.bounding_box();
        insert(entry);
    }
}

BOX_TREE_ENTRY* BOX_TREE::edge_at_point(int32_t x, int32_t y) {
    if (owned_edges_.empty())
        return nullptr;
    // The frame is the point grown by the tolerance: an edge that passes within it may have a
    // box that does not hold the point itself (a straight edge 1 unit below it).
    lRECT frame(x, y, x, y);
    frame.inflate(k_point_on_edge_frame);
    BOX_TREE_ENTRY* found = nullptr;
    any_entry(
        [&](BOX_TREE_ENTRY& e) {
            if (!static_cast<const lPOLY_EDGE*>(e.item)->is_near_point(
                    {x, y}, k_point_on_edge_tolerance))
                return false;
            found = &e;
            return true;
        },
        frame);
    return found;
}
