#include "polysets/BBNODE.h"

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <algorithm>
#include <tuple>

std::unique_ptr<BBNODE> BBNODE::join(std::unique_ptr<BBNODE> left, std::unique_ptr<BBNODE> right) {
    if (!left && !right)
        return nullptr;
    auto n = std::make_unique<BBNODE>();
    if (left && right) {
        n->box = left->box;
        n->box.include(right->box);
    } else {
        n->box = left ? left->box : right->box;
    }
    n->left = std::move(left);
    n->right = std::move(right);
    return n;
}

bool BBNODE::all_leaves(const BBNODE* node, const std::function<bool(const lpEDGE_PTR&)>& fn) {
    if (!node)
        return true;
    if (node->is_leaf())
        return fn(node->edge);
    return all_leaves(node->left.get(), fn) && all_leaves(node->right.get(), fn);
}

bool BBNODE::any_leaf_in_box(const BBNODE* node, const lRECT& box,
                             const std::function<bool(const lpEDGE_PTR&)>& fn) {
    if (!node || node->box.is_disjoint(box))
        return false;
    if (node->is_leaf())
        return fn(node->edge);
    return any_leaf_in_box(node->left.get(), box, fn) ||
           any_leaf_in_box(node->right.get(), box, fn);
}

void BBNODE::translate(BBNODE* node, lPOINT offset) {
    if (!node)
        return;
    node->box.xmin += offset.x;
    node->box.xmax += offset.x;
    node->box.ymin += offset.y;
    node->box.ymax += offset.y;
    translate(node->left.get(), offset);
    translate(node->right.get(), offset);
}

size_t BBNODE::leaf_count(const BBNODE* node) {
    if (!node)
        return 0;
    if (node->is_leaf())
        return 1;
    return leaf_count(node->left.get()) + leaf_count(node->right.get());
}

int BBNODE::depth(const BBNODE* node) {
    if (!node || node->is_leaf())
        return 0;
    return 1 + std::max(depth(node->left.get()), depth(node->right.get()));
}

std::unique_ptr<BBNODE> build_edge_tree_range(const std::vector<int32_t>& table, uint32_t lo,
                                              uint32_t hi, const lPOLY& poly) {
    if (lo > hi)
        return nullptr;
    if (lo == hi) {
        auto leaf = std::make_unique<BBNODE>();
        leaf->edge = lpEDGE_PTR{&poly, table[lo]};
        // A stored arc piece spans one quadrant, so its ends bound it; an arc that does not
        // (a record made elsewhere) still gets its whole box.
        const END_PTS ends = poly.edge_end_points(table[lo]);
        leaf->box = lRECT{std::min(ends.p1.x, ends.p2.x), std::min(ends.p1.y, ends.p2.y),
                          std::max(ends.p1.x, ends.p2.x), std::max(ends.p1.y, ends.p2.y)};
        if (poly.is_arc_vertex(table[lo]))
            leaf->box.include(poly.get_edge(table[lo]).bounding_box());
        return leaf;
    }
    const uint32_t mid = lo + (hi - lo) / 2;
    std::unique_ptr<BBNODE> right = build_edge_tree_range(table, mid + 1, hi, poly);
    std::unique_ptr<BBNODE> left = build_edge_tree_range(table, lo, mid, poly);
    return BBNODE::join(std::move(left), std::move(right));
}

std::unique_ptr<BBNODE> build_edge_tree(const lPOLY& poly) {
    if (!poly.coords || poly.used == 0)
        return nullptr;
    const int32_t vertices = lPOLY::count_vertices_checked(poly.coords, poly.used);
    if (vertices < 0)
        throw_error("Malformed polygon vertex array (%d words): no edge index built.",
                    int(poly.used));
    std::vector<int32_t> table;
    table.reserve(size_t(vertices));
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i))
        table.push_back(i);
    size_t edges = table.size();
    if (poly.is_open() && edges > 0)
        --edges;
    if (edges == 0)
        return nullptr;
    return build_edge_tree_range(table, 0, uint32_t(edges - 1), poly);
}

namespace {

std::unique_ptr<BBNODE> build_polygon_array_tree(std::vector<std::unique_ptr<BBNODE>>& trees,
                                                 size_t lo, size_t hi) {
    if (lo > hi)
        return nullptr;
    if (lo == hi)
        return std::move(trees[lo]);
    const size_t mid = lo + (hi - lo) / 2;
    std::unique_ptr<BBNODE> right = build_polygon_array_tree(trees, mid + 1, hi);
    std::unique_ptr<BBNODE> left = build_polygon_array_tree(trees, lo, mid);
    return BBNODE::join(std::move(left), std::move(right));
}

} // namespace

std::unique_ptr<BBNODE> build_group_edge_tree(const lPOLYGROUP& group) {
    if (!group.polygons)
        return nullptr;
    std::unique_ptr<BBNODE> outline = build_edge_tree(*group.polygons);
    std::vector<const lPOLY*> holes;
    for (const lPOLY* h = group.holes(); h; h = h->next)
        holes.push_back(h);
    if (holes.empty())
        return outline;
    std::stable_sort(holes.begin(), holes.end(), [](const lPOLY* a, const lPOLY* b) {
        return std::tie(a->box.xmin, a->box.ymin, a->box.xmax, a->box.ymax) <
               std::tie(b->box.xmin, b->box.ymin, b->box.xmax, b->box.ymax);
    });
    std::vector<std::unique_ptr<BBNODE>> trees;
    for (const lPOLY* h : holes)
        trees.push_back(build_edge_tree(*h));
    std::unique_ptr<BBNODE> hole_tree = build_polygon_array_tree(trees, 0, trees.size() - 1);
    return BBNODE::join(std::move(outline), std::move(hole_tree));
}

std::unique_ptr<BBNODE> build_chain_edge_tree(const lPOLYGROUP_CHAIN& chain) {
    std::unique_ptr<BBNODE> root;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        std::unique_ptr<BBNODE> t = build_group_edge_tree(*g);
        root = root ? BBNODE::join(std::move(root), std::move(t)) : std::move(t);
    }
    return root;
}
