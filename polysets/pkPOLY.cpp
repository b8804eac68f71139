#include "polysets/pkPOLY.h"

#include "geometry/lPOLYGROUP.h"

pkPOLY::pkPOLY() = default;

pkPOLY::pkPOLY(std::unique_ptr<lPOLYGROUP> g) : group(std::move(g)) {}

pkPOLY::~pkPOLY() {
    free_index();
    if (borrowed_group)
        (void)group.release();
}

lPOINT pkPOLY_PG::first_point() const {
    const BBNODE* n = root.get();
    if (!n)
        return lPOINT::invalid();
    while (!n->is_leaf())
        n = n->left ? n->left.get() : n->right.get();
    return n->edge.end_point();
}

void pkPOLY_PG::destroy_with_polygon() {
    root.reset();
    delete poly;
    poly = nullptr;
}

void pkPOLY::ensure_index(bool flag) {
    if (outline_index || !group)
        return;
    group->orient(flag);
    build_index();
}

void pkPOLY::build_index() {
    if (!group)
        return;
    if (!group->polygons || group->polygons->is_degenerate()) {
        free_index();
        group.reset();
        return;
    }
    free_index();
    outline_index = std::make_unique<pkPOLY_PG>(*group->polygons);
    build_hole_tree();
}

void pkPOLY::build_hole_tree() {
    if (hole_tree) {
        hole_tree->free_edge_trees();
        hole_tree.reset();
    }
    if (!group || !group->holes())
        return;
    uint32_t n = 0;
    for (const lPOLY* h = group->holes(); h; h = h->next)
        ++n;
    hole_tree = new_hole_tree(n);
    for (lPOLY* h = group->holes(); h; h = h->next) {
        BOX_TREE_ENTRY e;
        e.root = build_edge_tree(*h).release();
        e.item = h;
        e.box = h->box;
        hole_tree->insert(e);
    }
}

std::unique_ptr<BOX_TREE> pkPOLY::new_hole_tree(uint32_t expected_count) const {
    auto tree = std::make_unique<BOX_TREE>();
    tree->init(outline_box(), expected_count);
    return tree;
}

void pkPOLY::free_index() {
    outline_index.reset();
    if (hole_tree) {
        hole_tree->free_edge_trees();
        hole_tree.reset();
    }
}

void pkPOLY::assign(std::unique_ptr<lPOLYGROUP> g) {
    free_index();
    group = std::move(g);
    if (group)
        group->orient(true);
    build_index();
}

void pkPOLY::translate(lPOINT offset) {
    ensure_index(true);
    if (!group)
        return;
    group->polygons->translate(offset);
    BBNODE::translate(outline_index->root.get(), offset);
    if (!hole_tree)
        return;
    // The hole tree's quadrants move with the holes: rebuilding places every entry again.
    std::vector<BOX_TREE_ENTRY> entries;
    hole_tree->visit_all([&](BOX_TREE_ENTRY& e) { entries.push_back(e); });
    lRECT bounds = hole_tree->header.bounds;
    bounds.xmin += offset.x;
    bounds.xmax += offset.x;
    bounds.ymin += offset.y;
    bounds.ymax += offset.y;
    hole_tree->init(bounds, uint32_t(entries.size()));
    for (BOX_TREE_ENTRY& e : entries) {
        static_cast<lPOLY*>(e.item)->translate(offset);
        BBNODE::translate(static_cast<BBNODE*>(e.root), offset);
        e.box = static_cast<lPOLY*>(e.item)->box;
        hole_tree->insert(e);
    }
}

bool pkPOLY::any_edge_in_box(const lRECT& box, const std::function<bool(const lpEDGE_PTR&)>& fn) {
    ensure_index(true);
    if (!group)
        return false;
    if (BBNODE::any_leaf_in_box(outline_index->root.get(), box, fn))
        return true;
    if (!hole_tree)
        return false;
    return hole_tree->any_entry(
        [&](BOX_TREE_ENTRY& e) {
            return BBNODE::any_leaf_in_box(static_cast<const BBNODE*>(e.root), box, fn);
        },
        box);
}

bool pkPOLY::any_polygon(const std::function<bool(lPOLY*, bool)>& fn, const lRECT& box) {
    if (!group || !group->polygons)
        return false;
    ensure_index(true);
    if (!group)
        return false;
    if (!group->polygons->box.is_disjoint(box) && fn(group->polygons, false))
        return true;
    if (!hole_tree)
        return false;
    return hole_tree->any_entry(
        [&](BOX_TREE_ENTRY& e) { return fn(static_cast<lPOLY*>(e.item), true); }, box);
}
