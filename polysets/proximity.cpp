/*
 * Finds nearest distances and closest point pairs between points, edges, box trees of polygon
 * edges and quadtrees of holes, and reports edge pairs that lie within a spacing limit. The
 * closest searches are branch and bound: the distance between two boxes is a lower bound for
 * whatever they hold, so a subtree is dropped once its box is no nearer than the best pair so far.
 * The point queries and the accumulating searches share one global record, g_nearest_distance and
 * g_closest_pair, which they only tighten, so it has to be reset before a fresh query. The tree
 * pair searches work on a CLOSEST_PAIR_STATE instead, seeded from the record and written back
 * where results accumulate. Polygon queries run the outline before the holes, so that the
 * outline's distance already prunes the hole search.
 */
#include "polysets/proximity.h"

#include "foundation/round_to_int.h"
#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/edge_distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

using NODE = BOX_TREE::NODE;

// An invalid point gives NO_DISTANCE, the starting value of the minimum searches, so such a pair
// never replaces a found one. The differences are taken in 64 bits because two far apart
// coordinates can overflow 32.
uint32_t pair_length(const END_PTS& p) {
    if (p.p1.is_invalid() || p.p2.is_invalid())
        return NO_DISTANCE;
    return hypot_rounded(int64_t(p.p2.x) - p.p1.x, int64_t(p.p2.y) - p.p1.y);
}

// The children of an inner node, the one whose box is nearer to the box first (left on a tie);
// either may be null.
std::pair<const BBNODE*, const BBNODE*> nearer_child_first(const BBNODE* n, const lRECT& box) {
    const BBNODE* l = n->left.get();
    const BBNODE* r = n->right.get();
    // Nothing is swapped when a child is missing, so the first of the pair can be null while the
    // second is not. Callers have to test both.
    if (l && r && box_distance(r->box, box) < box_distance(l->box, box))
        std::swap(l, r);
    return {l, r};
}

lPOLY_EDGE straight_edge(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    e.flags = 0;
    return e;
}

// The true distance of two edges rounded, with their closest pair in `pair`, a's point first
// (the edge computation puts a straight edge's point first when a is the arc). The rounded
// pair's own length may differ from the distance by one unit.
uint32_t edge_pair(const lPOLY_EDGE& a, const lPOLY_EDGE& b, END_PTS& pair) {
    const uint32_t d = edge_distance(a, b);
    // edge_distance leaves its closest pair in the global g_edge_pair, so it is copied before
    // another edge computation can overwrite it.
    pair = g_edge_pair;
    if (a.is_arc() && !b.is_arc())
        std::swap(pair.p1, pair.p2);
    return pair.p1.is_invalid() || pair.p2.is_invalid() ? NO_DISTANCE : d;
}

void measure_edges(const lPOLY_EDGE& a, const lPOLY_EDGE& b, CLOSEST_PAIR_STATE& s) {
    END_PTS p;
    const uint32_t d = edge_pair(a, b, p);
    // The strict comparison keeps the first of several equally near pairs, which makes the
    // visiting order part of the result.
    if (d < s.distance) {
        s.distance = d;
        s.pair = p;
    }
}

// The point query of one tree against the record.
void point_query(const BBNODE* n) {
    while (n && g_nearest_distance != 0) {
        // This test runs again for the farther child after the nearer one was searched, and by
        // then the record may have shrunk enough to drop it.
        if (n->box.distance_to_point(g_query_point.x, g_query_point.y) >= g_nearest_distance)
            return;
        if (n->is_leaf()) {
            END_PTS p;
            // The point on the edge comes first in the pair and the query point second; callers
            // that return p1 as the boundary point rely on this.
            const uint32_t d = point_edge_distance(g_query_point, n->edge.get_edge(), &p);
            if (d < g_nearest_distance) {
                g_nearest_distance = d;
                g_closest_pair = p;
            }
            return;
        }
        const BBNODE* l = n->left.get();
        const BBNODE* r = n->right.get();
        if (!l || !r) {
            // With one child missing the walk goes straight on into the other; with both missing n
            // becomes null and the loop ends.
            n = l ? l : r;
            continue;
        }
        const uint32_t dl = l->box.distance_to_point(g_query_point.x, g_query_point.y);
        const uint32_t dr = r->box.distance_to_point(g_query_point.x, g_query_point.y);
        if (dr < dl)
            std::swap(l, r);
        point_query(l);
        n = r;
    }
}

template <typename Fn> void children_3_to_0(const NODE& n, Fn&& fn) {
    if (!n.children)
        return;
    for (int q = 3; q >= 0; --q)
        if ((*n.children)[q])
            fn(*(*n.children)[q]);
}

void hole_point_query_node(const NODE& n, bool is_root) {
    if (g_nearest_distance == 0)
        return;
    // The root's own box is not tested, for the same reason as in node_too_far. Below it the tests
    // narrow from the quadrant to the box around the node's entries and then to the single hole's
    // box.
    if (!is_root && n.box.distance_to_point(g_query_point.x, g_query_point.y) >= g_nearest_distance)
        return;
    if (!n.entries.empty() &&
        n.entries_box.distance_to_point(g_query_point.x, g_query_point.y) < g_nearest_distance) {
        for (const BOX_TREE_ENTRY& e : n.entries) {
            const auto* root = static_cast<const BBNODE*>(e.root);
            if (root &&
                root->box.distance_to_point(g_query_point.x, g_query_point.y) < g_nearest_distance)
                point_query(root);
        }
    }
    children_3_to_0(n, [](const NODE& c) { hole_point_query_node(c, false); });
}

// Whether a hole quadtree node lies too far from the box to hold a better pair. Entries below the
// root lie inside their node's quadrant box; the root is never skipped, because entries outside
// the tree's bounds stay there.
bool node_too_far(const NODE& n, bool is_root, const lRECT& box, uint32_t best) {
    return !is_root && box_distance(n.box, box) >= best;
}

// The tree against every hole of the node and its children, on the record.
void tree_vs_hole_node(const BBNODE* tree, const NODE& n, bool is_root, bool holes_first) {
    if (g_nearest_distance == 0 || node_too_far(n, is_root, tree->box, g_nearest_distance))
        return;
    if (!n.entries.empty() && box_distance(n.entries_box, tree->box) < g_nearest_distance) {
        for (const BOX_TREE_ENTRY& e : n.entries) {
            if (g_nearest_distance == 0)
                return;
            // Each hole starts from the current record and writes back before the next one, so a
            // near hole immediately tightens the bound for the rest.
            CLOSEST_PAIR_STATE s = CLOSEST_PAIR_STATE::from_record();
            // The argument order decides whose point becomes p1 of the pair. It is turned round
            // when the holes belong to the first polygon, so that p1 stays on that polygon.
            if (holes_first) {
                edge_tree_closest_pair(static_cast<const BBNODE*>(e.root), tree, s);
            } else {
                edge_tree_closest_pair(tree, static_cast<const BBNODE*>(e.root), s);
            }
            s.write_back();
        }
    }
    children_3_to_0(n, [&](const NODE& c) { tree_vs_hole_node(tree, c, false, holes_first); });
}

// Joins the boxes of the entries rather than the quadrant boxes, because an entry kept at the root
// may reach outside the tree's bounds. The lambda is held in a std::function so that it can call
// itself.
lRECT hole_tree_box(const BOX_TREE& t) {
    lRECT b;
    std::function<void(const NODE&)> grow = [&](const NODE& n) {
        if (!n.entries.empty())
            b.include(n.entries_box);
        children_3_to_0(n, grow);
    };
    if (t.root)
        grow(*t.root);
    return b;
}

// Breaks holes against holes down into one tree_vs_hole_tree search per hole of the first tree.
// Those holes are passed as the tree, so their point comes first in the pair.
void hole_node_vs_holes(const NODE& n, bool is_root, const BOX_TREE& b, const lRECT& b_box) {
    if (g_nearest_distance == 0 || node_too_far(n, is_root, b_box, g_nearest_distance))
        return;
    if (!n.entries.empty() && box_distance(n.entries_box, b_box) < g_nearest_distance) {
        for (const BOX_TREE_ENTRY& e : n.entries) {
            const auto* root = static_cast<const BBNODE*>(e.root);
            if (root && box_distance(root->box, b_box) < g_nearest_distance)
                tree_vs_hole_tree(root, b, false);
        }
    }
    children_3_to_0(n, [&](const NODE& c) { hole_node_vs_holes(c, false, b, b_box); });
}

// Both trees against each other, pruning pairs whose box distance is not below the best: the
// self search of one ring.
struct SELF_SEARCH {
    const pkPOLY_PG* ring;
    // Starts as the caller's limit and is exclusive: a pair exactly at the limit is not accepted.
    uint32_t best;
    END_PTS pair = END_PTS::invalid();

    // Neighbouring edges share a vertex and would give a useless distance of 0. The second test
    // catches the closing corner: in a closed ring of 4 edges, a = 0 and b = 3 match because the
    // vertex after 3 is 0. In an open chain that wrap is no real corner, so the pair counts as
    // separate.
    bool adjacent(const lpEDGE_PTR& a, const lpEDGE_PTR& b) const {
        const lPOLY& p = *a.poly;
        if (p.next_vertex_index(a.index) == b.index && !(p.is_open() && b.index == 0))
            return true;
        return p.next_vertex_index(b.index) == a.index && !(p.is_open() && a.index == 0);
    }

    // Whether the segment meets an edge of the ring away from its two ends.
    bool segment_meets_ring(const END_PTS& seg) const {
        const lPOLY_EDGE s = straight_edge(seg.p1, seg.p2);
        lRECT box(std::min(seg.p1.x, seg.p2.x), std::min(seg.p1.y, seg.p2.y),
                  std::max(seg.p1.x, seg.p2.x), std::max(seg.p1.y, seg.p2.y));
        return ring->any_edge_in_box(box, [&](const lpEDGE_PTR& e) {
            const END_PTS m = intersect_edges(s, e.get_edge());
            for (const lPOINT& q : {m.p1, m.p2}) {
                if (q.is_invalid())
                    continue;
                // The segment begins and ends on the ring, so it meets the ring there in any case.
                // Only an intersection more than one unit from both ends shows that another part
                // of the ring lies between.
                if (q.distance(seg.p1.x, seg.p1.y) > 1.0 && q.distance(seg.p2.x, seg.p2.y) > 1.0)
                    return true;
            }
            return false;
        });
    }

    void test(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
        // search offers each leaf pair in both orders; the index test lets through just the one
        // with the lower index first, and also rejects an edge paired with itself.
        if (a.index >= b.index || adjacent(a, b))
            return;
        const lPOLY_EDGE ea = a.get_edge(), eb = b.get_edge();
        if (!edge_covers_point(ea.start_point(), eb) || !edge_covers_point(ea.end_point(), eb))
            return;
        END_PTS p;
        const uint32_t d = edge_pair(ea, eb, p);
        // The plain distance check comes before the ring tests below, which are costlier since
        // they look at the whole ring.
        if (d >= best)
            return;
        // Summing in double avoids integer overflow and keeps half units: x values 3 and 4 give
        // 3.5.
        const dPOINT mid((double(p.p1.x) + p.p2.x) / 2, (double(p.p1.y) + p.p2.y) / 2);
        if (ring->point_test_dpoint(mid, 1) != 0)
            return;
        if (segment_meets_ring(p))
            return;
        const lPOINT m{round_to_int(mid.x), round_to_int(mid.y)};
        // Drops pairs whose middle is nearly on the ring. Ends at (0,0) and (8,0) have their
        // middle at (4,0), only 4 from either edge, so the pair is rejected; a gap of 10 can pass.
        // The call overwrites the global record, which does no harm here because the search keeps
        // its own best and pair.
        if (ring->distance_to_point(m.x, m.y) < 5)
            return;
        best = d;
        pair = p;
    }

    void search(const BBNODE* a, const BBNODE* b) {
        if (!a || !b || best == 0)
            return;
        // A subtree against itself splits into left with left, right with right and left with
        // right, so each pair of different leaves is met once.
        if (a == b) {
            if (a->is_leaf())
                return;
            search(a->left.get(), a->left.get());
            search(a->right.get(), a->right.get());
            search(a->left.get(), a->right.get());
            return;
        }
        if (box_distance(a->box, b->box) >= best)
            return;
        if (a->is_leaf() && b->is_leaf()) {
            test(a->edge, b->edge);
            // Descending may have exchanged the two sides, so the leaves are tried both ways and
            // test picks the order it accepts.
            test(b->edge, a->edge);
            return;
        }
        // Descend the inner node with the larger box, nearer child first.
        const bool split_a =
            !a->is_leaf() &&
            (b->is_leaf() ||
             double(a->box.xmax) - a->box.xmin + double(a->box.ymax) - a->box.ymin >=
                 double(b->box.xmax) - b->box.xmin + double(b->box.ymax) - b->box.ymin);
        // The smaller box stays whole while the larger one is split, which separates the boxes
        // sooner and lets the distance test prune. A leaf can't be split, so the other side is
        // taken whatever its size.
        const BBNODE* other = split_a ? b : a;
        const auto [l, r] = nearer_child_first(split_a ? a : b, other->box);
        search(l, other);
        search(r, other);
    }
};

} // namespace

// Puts the point on the edge first in the pair and p second, in both branches. The pair is
// optional, and the nearest-distance record is not written here.
uint32_t point_edge_distance(const lPOINT& p, const lPOLY_EDGE& e, END_PTS* pair) {
    if (e.is_arc()) {
        // The conversion is done on a copy, so the caller's edge keeps its own direction.
        lPOLY_EDGE cw = e;
        cw.to_clockwise_form();
        const uint32_t d = point_to_arc(p, cw);
        // The arc computation leaves the query point first, so the two are exchanged to match the
        // straight case.
        if (pair)
            *pair = {g_edge_pair.p2, g_edge_pair.p1};
        return d;
    }
    const dPOINT f = closest_dpoint_on_segment(END_PTS(e.start, e.end), p.x, p.y);
    if (pair)
        *pair = {lPOINT(round_to_int(f.x), round_to_int(f.y)), p};
    // The length is measured to the unrounded foot, so it can differ from that of the stored pair.
    // With p at (0,0) and the foot at (1.4,1.4) it is taken from 1.98, while the rounded pair
    // (1,1) is only 1.41 away.
    return round_length(std::hypot(f.x - p.x, f.y - p.y));
}

// Taking over the record's distance as the starting bound means the search looks only for
// something strictly nearer than what is already known.
CLOSEST_PAIR_STATE CLOSEST_PAIR_STATE::from_record() {
    return {g_closest_pair, g_nearest_distance};
}

void CLOSEST_PAIR_STATE::write_back() const {
    // On an equal distance the record keeps its earlier pair.
    if (distance < g_nearest_distance) {
        g_nearest_distance = distance;
        g_closest_pair = pair;
    }
}

// Boxes that are not disjoint give 0, so overlapping subtrees are never pruned until the best
// distance itself is 0.
uint32_t box_distance(const lRECT& a, const lRECT& b) {
    if (!a.is_disjoint(b))
        return 0;
    return pair_length(a.closest_points(b));
}

// Neither sets the query point nor resets the record: g_query_point, g_nearest_distance and
// g_closest_pair must be set before the call. A null root leaves the record as it was.
void edge_tree_point_query(const BBNODE* root) {
    TRANSFORM_STATE saved;
    point_query(root);
}

void hole_tree_point_query(const BOX_TREE& holes) {
    TRANSFORM_STATE saved;
    if (holes.root)
        hole_point_query_node(*holes.root, true);
}

// On entry s.distance is an exclusive upper bound, and s is left unchanged if nothing nearer
// exists. The first point of the pair always lies on a's tree, so every recursive call keeps the
// order of the arguments.
void edge_tree_closest_pair(const BBNODE* a, const BBNODE* b, CLOSEST_PAIR_STATE& s) {
    while (a && b && s.distance != 0) {
        if (s.distance <= box_distance(a->box, b->box))
            return;
        if (a->is_leaf() && b->is_leaf()) {
            measure_edges(a->edge.get_edge(), b->edge.get_edge(), s);
            return;
        }
        if (a->is_leaf() || b->is_leaf()) {
            // Only the inner side can be split. The nearer child is searched by recursion and the
            // farther one by the next turn of the loop, where the tightened bound is checked
            // against it first.
            const bool a_leaf = a->is_leaf();
            const BBNODE* leaf = a_leaf ? a : b;
            const auto [l, r] = nearer_child_first(a_leaf ? b : a, leaf->box);
            if (l)
                a_leaf ? edge_tree_closest_pair(leaf, l, s) : edge_tree_closest_pair(l, leaf, s);
            if (!r)
                return;
            (a_leaf ? b : a) = r;
            continue;
        }
        // Splitting both sides gives up to four child pairs; n counts those with both children
        // present, and only these are sorted and visited.
        std::array<std::pair<uint32_t, std::pair<const BBNODE*, const BBNODE*>>, 4> pairs;
        int n = 0;
        for (const BBNODE* x : {a->left.get(), a->right.get()})
            for (const BBNODE* y : {b->left.get(), b->right.get()})
                if (x && y)
                    pairs[size_t(n++)] = {box_distance(x->box, y->box), {x, y}};
        // Visiting the nearest boxes first lowers the bound early. With box distances 0, 7, 3 and
        // 12 the order is 0, 3, 7, 12, and if the first pair yields an edge distance of 2, the
        // other three return at once. The stable sort keeps left before right on ties, so equal
        // cases give a repeatable pair.
        std::stable_sort(pairs.begin(), pairs.begin() + n,
                         [](const auto& u, const auto& v) { return u.first < v.first; });
        for (int k = 0; k < n; ++k)
            edge_tree_closest_pair(pairs[size_t(k)].second.first, pairs[size_t(k)].second.second,
                                   s);
        return;
    }
}

// The single edge plays the part of the first tree, so its point is p1 of the pair. As in
// edge_tree_closest_pair, s.distance is an exclusive bound on entry.
void edge_vs_tree_closest(const lPOLY_EDGE& edge, const BBNODE* tree, CLOSEST_PAIR_STATE& s) {
    const lRECT box = edge.bounding_box();
    while (tree && s.distance != 0) {
        if (s.distance <= box_distance(box, tree->box))
            return;
        if (tree->is_leaf()) {
            measure_edges(edge, tree->edge.get_edge(), s);
            return;
        }
        const auto [l, r] = nearer_child_first(tree, box);
        if (l)
            edge_vs_tree_closest(edge, l, s);
        tree = r;
    }
}

// Adds to the record instead of restarting it, so several calls in a row leave the minimum over
// all of them.
void edge_trees_distance_accumulate(const BBNODE* a, const BBNODE* b) {
    TRANSFORM_STATE saved;
    CLOSEST_PAIR_STATE s = CLOSEST_PAIR_STATE::from_record();
    edge_tree_closest_pair(a, b, s);
    s.write_back();
}

void tree_vs_hole_tree(const BBNODE* tree, const BOX_TREE& holes, bool holes_first) {
    if (!tree || !holes.root)
        return;
    TRANSFORM_STATE saved;
    tree_vs_hole_node(tree, *holes.root, true, holes_first);
}

void hole_tree_vs_hole_tree(const BOX_TREE& a, const BOX_TREE& b) {
    if (!a.root || !b.root)
        return;
    TRANSFORM_STATE saved;
    // The box around all holes of b is worked out once here and then used to skip nodes and holes
    // of a.
    hole_node_vs_holes(*a.root, true, b, hole_tree_box(b));
}

// Builds one temporary tree per chain by joining the ring trees one after another: three rings
// give join(join(t1, t2), t3). A null chain yields a null tree, and the search then leaves s at
// its initial value.
uint32_t poly_chain_distance(const lPOLY* a, const lPOLY* b) {
    TRANSFORM_STATE saved;
    auto chain_tree = [](const lPOLY* head) {
        std::unique_ptr<BBNODE> root;
        for (const lPOLY* p = head; p; p = p->next) {
            std::unique_ptr<BBNODE> t = build_edge_tree(*p);
            root = root ? BBNODE::join(std::move(root), std::move(t)) : std::move(t);
        }
        return root;
    };
    const std::unique_ptr<BBNODE> ta = chain_tree(a), tb = chain_tree(b);
    CLOSEST_PAIR_STATE s;
    edge_tree_closest_pair(ta.get(), tb.get(), s);
    // Overwrites the record without comparing, so an earlier nearer result is lost. The pair holds
    // plain points and stays usable after the temporary trees are freed.
    g_closest_pair = s.pair;
    g_nearest_distance = s.distance;
    return s.distance;
}

uint32_t edge_to_box_distance(const lRECT& box, const lPOLY_EDGE& edge) {
    lPOLY_EDGE cw = edge;
    if (cw.is_arc())
        cw.to_clockwise_form();
    // The box counts as a filled area. The start point test catches an edge lying wholly inside,
    // which crosses no side and would otherwise get its distance to the frame.
    if (box.contains(cw.start_point().x, cw.start_point().y) || edge_intersects_box(cw, box))
        return 0;
    const lPOINT c[4] = {
        {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
    uint32_t best = NO_DISTANCE;
    for (int k = 0; k < 4; ++k)
        best = std::min(best, edge_distance(cw, straight_edge(c[k], c[(k + 1) % 4])));
    return best;
}

// Returns the best distance of the shared state whether or not this tree improved it, so the
// caller has to compare it with its own best.
uint32_t CLOSEST_TO_EDGE_PG::callback(const BBNODE* tree) {
    edge_vs_tree_closest(edge, tree, *state);
    return state->distance;
}

// Measures the edge itself and not its bounding box, which prunes far more for slanted edges. The
// edge (0,0) to (100,100) has a bounding box covering a box with x 80 to 90 and y 10 to 20, yet
// passes it at about 42, so a best of 40 skips it.
bool edge_near_box(const CLOSEST_TO_EDGE_PG& search, const lRECT& box) {
    return edge_to_box_distance(box, search.edge) < search.best_distance;
}

namespace {

void hole_tree_closest_to_edge(const NODE& n, bool is_root, CLOSEST_TO_EDGE_PG& search,
                               const lRECT& edge_box) {
    if (search.best_distance == 0 || (!is_root && !edge_near_box(search, n.box)))
        return;
    if (!n.entries.empty() && edge_near_box(search, n.entries_box)) {
        for (const BOX_TREE_ENTRY& e : n.entries) {
            const auto* root = static_cast<const BBNODE*>(e.root);
            if (!root || !edge_near_box(search, e.box))
                continue;
            const uint32_t d = search.callback(root);
            if (d < search.best_distance) {
                // best_distance prunes nodes and entries here, while the state's distance prunes
                // inside each hole's tree. Both start equal and have to be kept in step.
                search.best_distance = d;
                search.best_item = root;
            }
        }
    }
    if (!n.children)
        return;
    // The child whose quadrant holds the edge's box first (the first child when it straddles),
    // then the others cyclically.
    const int first = std::max(0, quadrant_of_rect_in_rect(edge_box, n.box));
    for (int k = 0; k < 4; ++k) {
        const auto& c = (*n.children)[size_t((first + k) % 4)];
        if (c)
            hole_tree_closest_to_edge(*c, false, search, edge_box);
    }
}

// The pairs inside one subtree: those inside each child, then those between the two children
// (each pair once). Pairs between subtrees that do not touch are pruned by the pair traversal
// only, so a tree over several rings (a group's) is covered as well as one ring's.
void spacing_inside(const BBNODE* t, uint32_t limit, const EDGE_PAIR_CALLBACK& fn) {
    // A leaf has no pair inside it, so an edge is never reported against itself.
    if (!t || t->is_leaf())
        return;
    spacing_inside(t->left.get(), limit, fn);
    spacing_inside(t->right.get(), limit, fn);
    spacing_pair_traversal(t->left.get(), t->right.get(), limit, fn);
}

} // namespace

namespace {

// The leaves of the tree within the limit of e's box; the callback gets (e, leaf), or (leaf, e)
// with leaf_first.
void edge_vs_tree_within(const BBNODE* node, const lpEDGE_PTR& e, const lRECT& box, uint32_t limit,
                         bool leaf_first, const EDGE_PAIR_CALLBACK& fn) {
    while (node) {
        // Here the limit is inclusive, unlike in the closest searches. Only boxes are compared, so
        // the callback receives candidates and must measure the true distance itself.
        if (box_distance(node->box, box) > limit)
            return;
        if (node->is_leaf()) {
            leaf_first ? fn(node->edge, e) : fn(e, node->edge);
            return;
        }
        edge_vs_tree_within(node->left.get(), e, box, limit, leaf_first, fn);
        node = node->right.get();
    }
}

} // namespace

// If the tree also holds e, the callback gets e paired with itself, since nothing here filters it
// out.
void spacing_edge_vs_tree(const BBNODE* node, const lpEDGE_PTR& e, uint32_t limit,
                          const EDGE_PAIR_CALLBACK& fn) {
    edge_vs_tree_within(node, e, e.get_edge().bounding_box(), limit, false, fn);
}

void spacing_pair_traversal(const BBNODE* a, const BBNODE* b, uint32_t limit,
                            const EDGE_PAIR_CALLBACK& fn) {
    while (a && b) {
        if (box_distance(a->box, b->box) > limit)
            return;
        if (a->is_leaf() && b->is_leaf()) {
            fn(a->edge, b->edge);
            return;
        }
        // A's edge comes first in every pair.
        if (a->is_leaf()) {
            edge_vs_tree_within(b, a->edge, a->box, limit, false, fn);
            return;
        }
        if (b->is_leaf()) {
            edge_vs_tree_within(a, b->edge, b->box, limit, true, fn);
            return;
        }
        // The limit is fixed and every candidate is wanted, so the children need no sorting by
        // distance. The fourth combination, right with right, is handled by the loop.
        spacing_pair_traversal(a->left.get(), b->left.get(), limit, fn);
        spacing_pair_traversal(a->left.get(), b->right.get(), limit, fn);
        spacing_pair_traversal(a->right.get(), b->left.get(), limit, fn);
        a = a->right.get();
        b = b->right.get();
    }
}

// Reports each pair of different edges once at most. Neighbours that share a vertex are included,
// because their boxes are at distance 0.
void spacing_self_traversal(const BBNODE* tree, uint32_t limit, const EDGE_PAIR_CALLBACK& fn) {
    spacing_inside(tree, limit, fn);
}

bool edge_tree_find_near_point(const BBNODE* n, const lPOINT& p, uint32_t limit,
                               const std::function<bool(const lPOLY*, int32_t, lPOINT)>& fn) {
    if (!n || n->box.distance_to_point(p.x, p.y) >= limit)
        return false;
    // The leaf has passed only the box test, with an exclusive limit, so fn has to decide on the
    // exact distance. Its true result ends the whole walk and is handed back; false lets the
    // search go on.
    if (n->is_leaf())
        return fn(n->edge.poly, n->edge.index, p);
    return edge_tree_find_near_point(n->left.get(), p, limit, fn) ||
           edge_tree_find_near_point(n->right.get(), p, limit, fn);
}

// pkPOLY_PG

uint32_t pkPOLY_PG::distance_to_point(int32_t x, int32_t y) const {
    closest_pair_to_point(x, y);
    return g_nearest_distance;
}

END_PTS pkPOLY_PG::closest_pair_to_point(int32_t x, int32_t y) const {
    // The query point and the reset record must be in place before the search, which prunes
    // against them from the first node. With no tree the pair stays invalid and the distance
    // NO_DISTANCE.
    g_query_point = {x, y};
    g_nearest_distance = NO_DISTANCE;
    g_closest_pair = END_PTS::invalid();
    edge_tree_point_query(root.get());
    return g_closest_pair;
}

lPOINT pkPOLY_PG::closest_boundary_point(int32_t x, int32_t y) const {
    return closest_pair_to_point(x, y).p1;
}

END_PTS pkPOLY_PG::closest_points(const pkPOLY_PG& other) const {
    TRANSFORM_STATE saved;
    // Starts from a fresh state and returns the pair directly instead of storing it in the record.
    CLOSEST_PAIR_STATE s;
    edge_tree_closest_pair(root.get(), other.root.get(), s);
    return s.pair;
}

// Returns an invalid pair when no accepted gap is below the limit. The midpoint tests on the way
// replace the query point and the nearest-distance record, so earlier results there do not
// survive.
END_PTS pkPOLY_PG::closest_self_points(uint32_t limit) const {
    PIP_TOLERANCE_SCOPE fine(true);
    TRANSFORM_STATE saved;
    SELF_SEARCH s{this, limit};
    s.search(root.get(), root.get());
    return s.pair;
}

bool pkPOLY_PG::any_edge_in_box(const lRECT& box,
                                const std::function<bool(const lpEDGE_PTR&)>& fn) const {
    return BBNODE::any_leaf_in_box(root.get(), box, fn);
}

bool pkPOLY_PG::has_matching_edge(uint32_t tolerance, const lPOLY_EDGE& edge) const {
    const lPOINT a = edge.start_point(), b = edge.end_point();
    const auto near = [&](lPOINT p, lPOINT q) {
        // The tolerance applies to each axis on its own: with tolerance 2, (10,10) and (12,8)
        // match although they are about 2.8 apart.
        return std::llabs(int64_t(p.x) - q.x) <= int64_t(tolerance) &&
               std::llabs(int64_t(p.y) - q.y) <= int64_t(tolerance);
    };
    lRECT box = edge.bounding_box();
    // A match may lie up to the tolerance outside the edge's box, so the box is widened before the
    // lookup. The cap keeps a huge unsigned tolerance from turning negative in the cast.
    box.inflate(int32_t(std::min<uint32_t>(tolerance, 0x7FFFFFF)));
    return any_edge_in_box(box, [&](const lpEDGE_PTR& e) {
        const lPOLY_EDGE f = e.poly->get_edge(e.index);
        if (f.is_arc() != edge.is_arc())
            return false;
        const lPOINT c = f.start_point(), d = f.end_point();
        // The ring may run the other way along the same edge, so the ends are compared in both
        // directions.
        if (!((near(a, c) && near(b, d)) || (near(a, d) && near(b, c))))
            return false;
        if (!edge.is_arc())
            return true;
        // Two arcs can share both ends and still bulge differently; comparing the midpoints tells
        // them apart.
        const lPOINT m1 = edge.mid_point(), m2 = f.mid_point();
        return m1.distance_rounded(m2.x, m2.y) <= tolerance;
    });
}

// pkPOLY

uint32_t pkPOLY::distance_to_point(int32_t x, int32_t y) {
    g_query_point = {x, y};
    // The record is reset before the early return, so that closest_point_to gets an invalid point,
    // not an old result, when there is no group.
    g_nearest_distance = NO_DISTANCE;
    g_closest_pair = END_PTS::invalid();
    ensure_index(true);
    if (!group)
        return NO_DISTANCE;
    edge_tree_point_query(outline_index->root.get());
    if (hole_tree)
        hole_tree_point_query(*hole_tree);
    return g_nearest_distance;
}

lPOINT pkPOLY::closest_point_to(int32_t x, int32_t y) {
    distance_to_point(x, y);
    return g_closest_pair.p1;
}

uint32_t pkPOLY::distance_to(pkPOLY& other) {
    g_nearest_distance = NO_DISTANCE;
    g_closest_pair = END_PTS::invalid();
    distance_accumulate(*this, other);
    return g_nearest_distance;
}

// Covers the four combinations of outline and holes, each starting from the bound the previous
// ones left in the record. Only boundaries are measured: a polygon lying wholly inside the other
// gets the gap between their edges, not 0. The record isn't reset here, so results can be gathered
// over several polygon pairs.
void pkPOLY::distance_accumulate(pkPOLY& a, pkPOLY& b) {
    a.ensure_index(true);
    b.ensure_index(true);
    if (!a.group || !b.group)
        return;
    const BBNODE* ao = a.outline_index->root.get();
    const BBNODE* bo = b.outline_index->root.get();
    edge_trees_distance_accumulate(ao, bo);
    if (b.hole_tree)
        tree_vs_hole_tree(ao, *b.hole_tree, false);
    // Here b's outline is the tree and a's holes are passed as first, which keeps p1 on a.
    if (a.hole_tree)
        tree_vs_hole_tree(bo, *a.hole_tree, true);
    if (a.hole_tree && b.hole_tree)
        hole_tree_vs_hole_tree(*a.hole_tree, *b.hole_tree);
}

END_PTS pkPOLY::closest_points_to_edge(const lPOLY_EDGE& edge, uint32_t limit) {
    ensure_index(true);
    if (!group)
        return END_PTS::invalid();
    TRANSFORM_STATE saved;
    lPOLY_EDGE cw = edge;
    if (cw.is_arc())
        cw.to_clockwise_form();
    // Seeding the state with the limit makes it an exclusive bound, and the pair stays invalid if
    // nothing nearer is found. The edge's point is p1 of the result.
    CLOSEST_PAIR_STATE s{END_PTS::invalid(), limit};
    edge_vs_tree_closest(cw, outline_index->root.get(), s);
    if (hole_tree && hole_tree->root) {
        CLOSEST_TO_EDGE_PG search;
        search.edge = cw;
        search.state = &s;
        // The limit or the pair found on the outline bounds the hole search (a stale
        // nearest-query record from an earlier search must not prune it).
        search.best_distance = s.distance;
        hole_tree_closest_to_edge(*hole_tree->root, true, search, cw.bounding_box());
    }
    return s.pair;
}

// Measures the gap between the ring and the outline of its own stored box. A ring spanning 10 to
// 90 on both axes in a box of 0 to 100 gives 10; one that touches the box gives 0.
uint32_t lPOLY::box_clearance() const {
    if (!coords || count < 1)
        return 0;
    TRANSFORM_STATE saved;
    const lPOLY frame(box);
    const std::unique_ptr<BBNODE> ring_tree = build_edge_tree(*this);
    const std::unique_ptr<BBNODE> box_tree = build_edge_tree(frame);
    CLOSEST_PAIR_STATE s;
    edge_tree_closest_pair(ring_tree.get(), box_tree.get(), s);
    g_closest_pair = s.pair;
    g_nearest_distance = s.distance;
    // The caller gets 0 when no pair was found, while the record written above keeps NO_DISTANCE.
    return s.distance == NO_DISTANCE ? 0 : s.distance;
}
