/*
 * Finds where polygon boundaries meet by walking their bounding-box trees in pairs and
 * intersecting the edges of leaves whose boxes touch. Each finite meeting point goes through
 * `add_crossing`, which settles the two edge references and picks the list the record lands in.
 * The edge trees are built on demand by `ensure_index`, so the collectors call it before they read
 * a tree. Records go to the caller's view, and nothing here merges records of the same point.
 */
#include "polyops/set_crossings.h"

#include "geometry/edge_intersection.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/BBNODE.h"
#include "polysets/pkPOLY.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The larger axis offset, so limits are squares: offsets (0.25, 0.25) count as within 0.3 although
// the straight distance is about 0.35.
double chebyshev(double x, double y, lPOINT p) {
    return std::max(std::fabs(x - p.x), std::fabs(y - p.y));
}

lpEDGE_PTR previous_edge(const lpEDGE_PTR& e) {
    return {e.poly, e.poly->prev_vertex_index(e.index)};
}

lpEDGE_PTR following_edge(const lpEDGE_PTR& e) {
    return {e.poly, e.poly->next_vertex_index(e.index)};
}

bool same_ref(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
    return a.poly == b.poly && a.index == b.index;
}

using EDGE_PAIR_FN = std::function<void(const lpEDGE_PTR&, const lpEDGE_PTR&)>;

// Both trees descended together: pairs of nodes whose boxes meet, the inner node split.
void descend_pair(const BBNODE* x, const BBNODE* y, const EDGE_PAIR_FN& fn) {
    // Disjoint boxes prune the whole subtree pair. The argument order survives the descent, so
    // `fn` always gets the first tree's edge first.
    if (!x || !y || x->box.is_disjoint(y->box))
        return;
    if (x->is_leaf() && y->is_leaf()) {
        fn(x->edge, y->edge);
    } else if (!x->is_leaf()) {
        descend_pair(x->left.get(), y, fn);
        descend_pair(x->right.get(), y, fn);
    } else {
        descend_pair(x, y->left.get(), fn);
        descend_pair(x, y->right.get(), fn);
    }
}

// The edge trees of a group's polygons: the outline's and every hole's.
std::vector<const BBNODE*> polygon_trees(pkPOLY& set) {
    std::vector<const BBNODE*> trees;
    // Without a group or outline index the list stays empty, so the collectors' loops do nothing
    // and they return false.
    if (!set.group || !set.outline_index)
        return trees;
    trees.push_back(set.outline_index->root.get());
    if (set.hole_tree) {
        set.hole_tree->visit_all(
            [&](BOX_TREE_ENTRY& e) { trees.push_back(static_cast<const BBNODE*>(e.root)); });
    }
    return trees;
}

void intersect_pair(CROSSING_VIEW& side0, const lpEDGE_PTR& own, const lpEDGE_PTR& other) {
    EDGE_MEETING meeting;
    const dEND_PTS m = intersect_edges_real(own.poly->get_edge(own.index),
                                            other.poly->get_edge(other.index), meeting);
    // A non-finite first point means no meeting; the second is looked at only after a finite
    // first.
    if (!std::isfinite(m.p1.x))
        return;
    add_crossing(side0, own, other, m.p1.x, m.p1.y, meeting.answer_flags);
    if (std::isfinite(m.p2.x))
        add_crossing(side0, own, other, m.p2.x, m.p2.y, meeting.answer_flags);
}

} // namespace

void add_crossing(CROSSING_VIEW& side0, lpEDGE_PTR own, lpEDGE_PTR other, double x, double y,
                  uint8_t answer_flags) {
    EDGE_CROSSING r;
    r.x = x;
    r.y = y;
    // A point at a vertex is thereby named by the edge that ends there, which lets the coincidence
    // test below look at end points only.
    if (chebyshev(x, y, own.start_point()) <= 0.3) {
        own = previous_edge(own);
        r.flags |= CROSSING_PREFERRED;
    }
    if (chebyshev(x, y, other.start_point()) <= 0.3) {
        other = previous_edge(other);
        r.flags |= CROSSING_PREFERRED;
    }
    if (answer_flags & EDGE_ANSWER_FROM_ENDS)
        r.flags |= CROSSING_FROM_END;
    if (answer_flags & EDGE_ANSWER_UNEVEN_ARC)
        r.flags |= CROSSING_RADII_DIFFER;
    // Must follow both moves: where edge i ends and edge i+1 of the same ring starts, the second
    // reference moves back to i, and the ordinary ring vertex is dropped.
    if (same_ref(own, other))
        return;
    r.edge = own;
    r.other = other;
    // Wider than the 0.3 start limit: a point 0.8 before the end counts as at the end, one 0.8
    // after the start stays on its edge.
    const bool own_ends = chebyshev(x, y, own.end_point()) <= 1.0;
    const bool other_ends = chebyshev(x, y, other.end_point()) <= 1.0;
    bool coincident = false;
    // At an end the boundary continues on the following edge, so that one is compared. With
    // neither end near, the record is a proper crossing.
    if (own_ends && other_ends) {
        const lpEDGE_PTR own_next = following_edge(own), other_next = following_edge(other);
        coincident =
            edges_run_together(own_next, other_next) ||
            (edges_run_against(own, other_next, true) && edges_run_against(other, own_next, true));
    } else if (own_ends) {
        coincident = edges_run_together(following_edge(own), other);
    } else if (other_ends) {
        coincident = edges_run_together(own, following_edge(other));
    }
    (coincident ? side0.events : side0.crossings).push_back(r);
}

bool collect_crossings(pkPOLY& a, pkPOLY& b, CROSSING_VIEW& side0) {
    side0.crossings.clear();
    side0.events.clear();
    a.ensure_index(true);
    b.ensure_index(true);
    const EDGE_PAIR_FN file = [&](const lpEDGE_PTR& own, const lpEDGE_PTR& other) {
        intersect_pair(side0, own, other);
    };
    for (const BBNODE* ta : polygon_trees(a))
        for (const BBNODE* tb : polygon_trees(b))
            descend_pair(ta, tb, file);
    return !side0.crossings.empty() || !side0.events.empty();
}

bool collect_self_crossings(pkPOLY& group, CROSSING_VIEW& side0) {
    side0.crossings.clear();
    side0.events.clear();
    group.ensure_index(true);
    const std::vector<const BBNODE*> trees = polygon_trees(group);
    const EDGE_PAIR_FN file = [&](const lpEDGE_PTR& own, const lpEDGE_PTR& other) {
        intersect_pair(side0, own, other);
    };
    const EDGE_PAIR_FN file_once = [&](const lpEDGE_PTR& own, const lpEDGE_PTR& other) {
        // A tree descended against itself yields both orders of a pair and each edge with itself;
        // for edges 0 and 5 only (5, 0) passes.
        if (own.index > other.index)
            intersect_pair(side0, own, other);
    };
    for (size_t i = 0; i < trees.size(); ++i) {
        descend_pair(trees[i], trees[i], file_once);
        // Starting at i + 1 takes each pair of polygons once, so no index test is needed here.
        for (size_t j = i + 1; j < trees.size(); ++j)
            descend_pair(trees[i], trees[j], file);
    }
    return !side0.crossings.empty() || !side0.events.empty();
}
