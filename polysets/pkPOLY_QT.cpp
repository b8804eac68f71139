#include "polysets/pkPOLY_QT.h"

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

namespace {

std::unique_ptr<pkPOLY> indexed_copy(const lPOLYGROUP& g) {
    auto record = std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(g));
    record->ensure_index(true);
    return record;
}

} // namespace

PKPOLY_LIST make_pkpoly_list(const lPOLYGROUP_CHAIN& chain) {
    PKPOLY_LIST list;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        list.push_back(indexed_copy(*g));
    return list;
}

void free_pkpoly_list(PKPOLY_LIST& list) {
    list.clear();
}

void pkPOLY_QT::init_header() {
    BOX_TREE::init_header();
    drop_root();
    owned_.clear();
}

void pkPOLY_QT::file(pkPOLY& record) {
    BOX_TREE_ENTRY e;
    e.item = &record;
    e.box = record.outline_box();
    insert(e);
}

void pkPOLY_QT::from_chain(const lPOLYGROUP_CHAIN& chain) {
    init_header();
    lRECT bounds;
    uint32_t n = 0;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next, ++n)
        if (g->polygons)
            bounds.include(g->polygons->box);
    init(bounds, n);
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        owned_.push_back(indexed_copy(*g));
        file(*owned_.back());
    }
}

void pkPOLY_QT::from_list(const PKPOLY_LIST& list) {
    init_header();
    lRECT bounds;
    for (const auto& r : list)
        bounds.include(r->outline_box());
    init(bounds, uint32_t(list.size()));
    for (const auto& r : list)
        file(*r);
}

void pkPOLY_QT::clear() {
    drop_root();
    owned_.clear();
}

void pkPOLY_QT::take_groups(lPOLYGROUP_CHAIN& chain) {
    free_poly_group_chain(chain.head);
    chain.head = nullptr;
    visit_all([&](BOX_TREE_ENTRY& e) {
        pkPOLY& r = *static_cast<pkPOLY*>(e.item);
        if (!r.group)
            return;
        r.free_index();
        lPOLYGROUP* g = r.group.release();
        g->next = chain.head;
        chain.head = g;
    });
}

bool pkPOLY_QT::walk_in_box(NODE* node, const lRECT& box, const std::function<bool(pkPOLY&)>& fn,
                            bool is_root) {
    // The root is never pruned: entries outside the bounds stay there.
    if (!node || (!is_root && node->box.is_disjoint(box)))
        return false;
    if (!node->entries_box.is_disjoint(box))
        for (BOX_TREE_ENTRY& e : node->entries) {
            if (e.box.is_disjoint(box))
                continue;
            cursor = &e;
            if (fn(*static_cast<pkPOLY*>(e.item)))
                return true;
        }
    if (node->children)
        for (int q = 3; q >= 0; --q)
            if (walk_in_box((*node->children)[size_t(q)].get(), box, fn, false))
                return true;
    return false;
}

pkPOLY* pkPOLY_QT::containing_point(int32_t x, int32_t y) {
    pkPOLY* result = nullptr;
    walk_in_box(root.get(), lRECT::of_point({x, y}), [&](pkPOLY& r) {
        if (!r.group || !r.contains_point(x, y))
            return false;
        result = &r;
        return true;
    });
    return result;
}

lPOINT arc_tangent_at(const int32_t* arc_vertex, int32_t dx, int32_t dy) {
    if (arc_vertex[4] & ARC_VERTEX_CCW)
        return {-dy, dx};
    return {dy, -dx};
}
