/*
 * Turns elements into edge records and fills box trees with edges or whole elements. Both tree
 * builders take two passes, because the tree is initialised with the union of the boxes and the
 * entry count before the first insert. Tree entries carry the addresses of the vector's own
 * elements, so the vector must not be resized, reordered or destroyed while the tree is in use.
 */
#include "database/ELEMENT_EDGE.h"

#include "database/element_items.h"

ELEMENT_EDGE::ELEMENT_EDGE(const DBP& e) : element(e) {
    const int kind = e.region ? e.region->kind : KIND_NONE;
    if (kind == KIND_TRACE && e.item) {
        const END_PTS& s = static_cast<const TRACE_ITEM*>(e.item)->seg;
        start = s.p1;
        end = s.p2;
        return;
    }
    if (kind == KIND_ARC && e.item) {
        arc = static_cast<const ARC_ITEM*>(e.item)->arc;
        start = arc.start_abs();
        end = arc.end_abs();
        flags = ELEMENT_EDGE_ARC;
        return;
    }
    // Elements without a region or item end up here too. The invalid start is what bounding_box()
    // tests to return an empty box.
    start = end = lPOINT::invalid();
    arc.start = arc.end = arc.centre = lPOINT::invalid();
    arc.radius = INVALID_COORD;
}

lRECT ELEMENT_EDGE::bounding_box() const {
    if (is_arc())
        return arc.bounding_box();
    if (start.is_invalid())
        return lRECT::empty();
    return lRECT(END_PTS(start, end));
}

std::vector<ELEMENT_EDGE> make_element_edge_list(const std::vector<DBP>& elements) {
    std::vector<ELEMENT_EDGE> edges;
    edges.reserve(elements.size());
    for (const DBP& e : elements)
        edges.emplace_back(e);
    return edges;
}

void build_edge_box_tree(BOX_TREE& tree, std::vector<ELEMENT_EDGE>& edges) {
    lRECT bounds;
    for (const ELEMENT_EDGE& e : edges)
        bounds.include(e.bounding_box());
    tree.init(bounds, uint32_t(edges.size()));
    for (ELEMENT_EDGE& e : edges)
        tree.insert({nullptr, &e, e.bounding_box()});
}

void build_element_box_tree(BOX_TREE& tree, std::vector<DBP>& elements) {
    std::vector<lRECT> boxes;
    boxes.reserve(elements.size());
    lRECT bounds;
    for (const DBP& e : elements) {
        // One box per element, empty ones included, keeps boxes[i] in step with elements[i] for
        // the second pass.
        boxes.push_back(e.region ? item_extent(e.region->kind, e.item) : lRECT::empty());
        bounds.include(boxes.back());
    }
    tree.init(bounds, uint32_t(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i)
        tree.insert({nullptr, &elements[i], boxes[i]});
}
