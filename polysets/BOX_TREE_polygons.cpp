/*
 * Fills a box tree with copies of polygons, each entry holding the copy as its item and the copy's
 * edge tree as its root, and finds the entry that contains a point. Both builders drop the old
 * root and set the tree's box before they insert. The point queries narrow the candidates by box
 * and leave the exact test to hole_entry_contains_point. Entries hold plain pointers, so
 * clear_with_polygons frees them while the tree can still be walked.
 */
#include "geometry/BOX_TREE.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/hole_tree_routines.h"
#include "polysets/pkPOLY_PG.h"

#include <memory>

namespace {

void insert_copy(BOX_TREE& tree, const lPOLY& p) {
    auto copy = std::make_unique<lPOLY>(p);
    copy->next = nullptr;
    BOX_TREE_ENTRY e;
    // The copy stays in its unique_ptr until its edge tree exists, so an exception while that tree
    // is built still frees it.
    e.root = build_edge_tree(*copy).release();
    e.box = copy->box;
    e.item = copy.release();
    tree.insert(e);
}

} // namespace

void BOX_TREE::from_polygon_list(const std::list<lPOLY*>& polygons) {
    init_header();
    drop_root();
    if (polygons.empty())
        return;
    lRECT box;
    for (const lPOLY* p : polygons)
        box.include(p->box);
    init(box, uint32_t(polygons.size()));
    for (const lPOLY* p : polygons)
        insert_copy(*this, *p);
}

void BOX_TREE::from_group_polygons(const lPOLYGROUP& group) {
    init_header();
    drop_root();
    if (!group.polygons)
        return;
    uint32_t n = 0;
    for (const lPOLY* p = group.polygons; p; p = p->next)
        ++n;
    // The outline comes first in a group and encloses the holes, so its box serves for the whole
    // tree.
    init(group.polygons->box, n);
    for (const lPOLY* p = group.polygons; p; p = p->next)
        insert_copy(*this, *p);
}

void BOX_TREE::clear_with_polygons() {
    visit_all([](BOX_TREE_ENTRY& e) {
        delete static_cast<BBNODE*>(e.root);
        e.root = nullptr;
        delete static_cast<lPOLY*>(e.item);
        e.item = nullptr;
    });
    drop_root();
}

void BOX_TREE::free_edge_trees() {
    visit_all([](BOX_TREE_ENTRY& e) {
        delete static_cast<BBNODE*>(e.root);
        // Nulled so that a later clear_with_polygons does not free the edge tree twice.
        e.root = nullptr;
    });
}

BOX_TREE_ENTRY* BOX_TREE::find_containing(int32_t x, int32_t y) {
    BOX_TREE_ENTRY* found = nullptr;
    any_entry(
        [&](BOX_TREE_ENTRY& e) {
            if (!hole_entry_contains_point(e, x, y))
                return false;
            found = &e;
            return true;
        },
        lRECT(x, y, x, y));
    return found;
}

BOX_TREE_ENTRY* BOX_TREE::smallest_containing(int32_t x, int32_t y) {
    SMALLEST_CONTAINING routine{x, y, nullptr};
    // There is no early stop: a smaller polygon may come after the first hit.
    query(lRECT(x, y, x, y), [&](BOX_TREE_ENTRY& e) { routine.callback(e); });
    return routine.best;
}

namespace {

double box_area(const lRECT& b) {
    // Each extent in 32 bits, as the record keeps it.
    return double(int32_t(uint32_t(b.xmax) - uint32_t(b.xmin))) *
           double(int32_t(uint32_t(b.ymax) - uint32_t(b.ymin)));
}

} // namespace

void SMALLEST_CONTAINING::callback(BOX_TREE_ENTRY& candidate) {
    if (!hole_entry_contains_point(candidate, x, y))
        return;
    // Box areas are compared, not polygon areas; on a tie the candidate met first stays.
    if (!best || box_area(best->box) > box_area(candidate.box))
        best = &candidate;
}

bool CONTANINS_A_HOLE::callback(BOX_TREE_ENTRY& hole) const {
    const auto* poly = static_cast<const lPOLY*>(hole.item);
    if (!outline || !poly || poly->count < 1)
        return false;
    const lPOINT p = poly->vertex_point(0);
    return outline->contains_point(p.x, p.y);
}

void MOVE_MARKED::callback(const BOX_TREE_ENTRY& entry) {
    entries.push_back(entry);
    box.include(entry.box);
}

bool hole_tree_any(BOX_TREE::NODE* node, const lRECT& box,
                   const std::function<bool(BOX_TREE_ENTRY&)>& fn) {
    if (!node || node->box.is_disjoint(box))
        return false;
    if (node->children) {
        // A query box inside one quadrant is searched in that child only. In a node of 0..100 on
        // both axes, 60..70 takes one child, while 40..60 crosses the centre and takes all four.
        const int q = quadrant_of_rect_in_rect(box, node->box);
        if (q >= 0) {
            if (hole_tree_any((*node->children)[q].get(), box, fn))
                return true;
        } else {
            for (int k = 3; k >= 0; --k)
                if (hole_tree_any((*node->children)[k].get(), box, fn))
                    return true;
        }
    }
    for (BOX_TREE_ENTRY& e : node->entries)
        if (!e.box.is_disjoint(box) && fn(e))
            return true;
    return false;
}
