#include "polysets/edge_contacts.h"

#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"
#include "geometry/edge_intersection.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/orientation.h"
#include "polysets/sorted_runs.h"

#include <algorithm>
#include <cmath>
#include <vector>

lPOINT g_intersection_point = lPOINT::invalid();

namespace {

// A value no winding count takes, marking a point on the boundary.
constexpr int ON_EDGE = 0x40000000;

// lRECT::is_disjoint, inlined for the walks below (most of their node pairs end at it).
inline bool boxes_apart(const lRECT& a, const lRECT& b) {
    return a.xmin > b.xmax || a.xmax < b.xmin || a.ymin > b.ymax || a.ymax < b.ymin;
}

// Calls fn(edge of a, edge of b) for the leaf pairs whose boxes meet, a's left subtree before
// its right, until fn answers true.
template <class FN> bool dual_walk(const BBNODE* a, const BBNODE* b, FN& fn) {
    if (!a || !b || boxes_apart(a->box, b->box))
        return false;
    if (!a->is_leaf())
        return dual_walk(a->left.get(), b, fn) || dual_walk(a->right.get(), b, fn);
    if (!b->is_leaf())
        return dual_walk(a, b->left.get(), fn) || dual_walk(a, b->right.get(), fn);
    if (a->edge.poly == b->edge.poly && a->edge.index == b->edge.index)
        return false;
    return fn(a->edge, b->edge);
}

// The same for a tree against itself: every two different leaves whose boxes meet, `pair`
// called once for each (it answers for both ways round, as dual_walk(node, node, fn) would
// call fn), until it answers true. Each pair of subtrees is gone through once where dual_walk
// goes through it twice.
template <class PAIR> bool self_walk(const BBNODE* node, PAIR& pair) {
    if (!node || node->is_leaf())
        return false;
    return self_walk(node->left.get(), pair) || self_walk(node->right.get(), pair) ||
           dual_walk(node->left.get(), node->right.get(), pair);
}

// A leaf of a small tree read by self_sweep: its box, its edge, the word index of the edge's
// next vertex, the two vertices' points and whether the edge's vertex is an arc's (a straight
// edge, as get_edge reads it, is the segment between the two points, the first its start); the
// edge as get_edge reads it, once it is asked for (edge_of).
struct SWEEP_LEAF {
    lRECT box;
    lpEDGE_PTR ptr;
    int32_t next;
    lPOINT start, end;
    bool arc;
    bool read = false;
    lPOLY_EDGE edge;
};

const lPOLY_EDGE& edge_of(SWEEP_LEAF& leaf) {
    if (!leaf.read) {
        leaf.edge = leaf.ptr.get_edge();
        leaf.read = true;
    }
    return leaf.edge;
}

// A leaf's box in the sweep's order, with the leaf's place in the list.
struct SWEEP_BOX {
    int32_t xmin, ymin, xmax, ymax;
    uint32_t leaf;
};

// The leaves a tree may have for self_sweep; a larger one goes through self_walk (the sweep's
// pairs met along x grow with the square of the edges for a ring of long parallel edges).
constexpr size_t k_sweep_leaves = 512;

// The edges a ring may have for ring_sweep: its leaves are read from the ring itself, where
// self_walk would need the ring's tree built first, and up to some thousands of edges the sweep
// costs less than building and walking the tree (a large outline's union, checked for crossing
// itself); past this the tree is built and walked, as the square above bounds the sweep.
constexpr size_t k_ring_sweep_edges = 2048;

enum class SWEEP { CLEAR, MET, TOO_LARGE };

// The sweep's arrays, kept on each thread and sized once to their most (a tree with more leaves,
// or a deeper one, is left to self_walk; the leaves grow to k_ring_sweep_edges for the first ring
// that needs them), written in place.
struct SWEEP_WORK {
    std::vector<const BBNODE*> stack;
    std::vector<SWEEP_LEAF> leaves;
    std::vector<uint64_t> keys, spare_keys;
    std::vector<uint32_t> run_starts;
    std::vector<SWEEP_BOX> boxes;
};

SWEEP_WORK& sweep_work() {
    thread_local SWEEP_WORK work;
    if (work.stack.empty()) {
        work.stack.resize(2 * k_sweep_leaves);
        work.leaves.resize(k_sweep_leaves);
        work.keys.reserve(k_sweep_leaves);
        work.spare_keys.reserve(k_sweep_leaves);
    }
    return work;
}

// A leaf of the sweep's list for the edge of `poly` at word index `index` (its box apart).
void fill_sweep_leaf(SWEEP_LEAF& leaf, const lPOLY* poly, int32_t index) {
    leaf.ptr = lpEDGE_PTR{poly, index};
    leaf.next = poly->next_vertex_index(index);
    leaf.start = poly->vertex_point(index);
    leaf.end = poly->vertex_point(leaf.next);
    leaf.arc = poly->is_arc_vertex(index);
    leaf.read = false;
}

// Keys from this many on are sorted by their runs (sort_leaf_keys).
constexpr size_t k_run_sorted_keys = 40;

// Sorts the sweep's keys (all different). The leaves come in their ring's order, along which
// their low x rise and fall in a few runs (a ring about a hole: two or three): each run is taken
// in order, a falling one reversed, and the runs are merged pairwise, pass by pass, through a
// second array; keys of more than a few runs are sorted from scratch. For k_run_sorted_keys keys
// or more (fewer are sorted from scratch by the caller).
void sort_leaf_keys(SWEEP_WORK& work) {
    std::vector<uint64_t>& keys = work.keys;
    const size_t n = keys.size();
    constexpr size_t k_most_runs = 8;
    std::vector<uint32_t>& starts = work.run_starts;
    starts.clear();
    uint64_t* const k = keys.data();
    for (size_t i = 0; i < n;) {
        if (starts.size() == k_most_runs) {
            std::sort(keys.begin(), keys.end());
            return;
        }
        starts.push_back(uint32_t(i));
        size_t j = i + 1;
        if (j < n && k[j] < k[i]) {
            while (j + 1 < n && k[j + 1] < k[j])
                ++j;
            ++j;
            std::reverse(k + i, k + j);
        } else {
            while (j < n && k[j] > k[j - 1])
                ++j;
        }
        i = j;
    }
    merge_sorted_runs(keys, work.spare_keys, starts);
}

// The sweep over the first n leaves of the list (their boxes set): `pair` for every two different
// leaves whose boxes meet, until it answers true.
template <class PAIR> SWEEP sweep_listed_leaves(SWEEP_WORK& work, size_t n, PAIR& pair) {
    std::vector<SWEEP_LEAF>& leaves = work.leaves;
    std::vector<uint64_t>& keys = work.keys;
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = uint64_t(uint32_t(leaves[i].box.xmin) ^ 0x80000000u) << 32 | i;
    if (n < k_run_sorted_keys)
        std::sort(keys.begin(), keys.end());
    else
        sort_leaf_keys(work);
    std::vector<SWEEP_BOX>& boxes = work.boxes;
    boxes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t k = uint32_t(keys[i]);
        const lRECT& b = leaves[k].box;
        boxes[i] = {b.xmin, b.ymin, b.xmax, b.ymax, k};
    }
    for (size_t i = 0; i < n; ++i) {
        const SWEEP_BOX p = boxes[i];
        for (size_t j = i + 1; j < n && boxes[j].xmin <= p.xmax; ++j) {
            const SWEEP_BOX& q = boxes[j];
            if (q.ymin > p.ymax || q.ymax < p.ymin)
                continue;
            SWEEP_LEAF &a = leaves[p.leaf], &b = leaves[q.leaf];
            if (a.ptr.poly == b.ptr.poly && a.ptr.index == b.ptr.index)
                continue;
            if (pair(a, b))
                return SWEEP::MET;
        }
    }
    return SWEEP::CLEAR;
}

// self_walk's pairs for a small tree, found by a sweep in x over its leaves' boxes: every two
// different leaves whose boxes meet (as boxes_apart tells), `pair` called once for each with
// the two leaves read, until it answers true. The same pairs as self_walk's (two leaves' boxes
// meet wherever their ancestors' do), in another order: a ring of a few dozen edges meets its
// consecutive pairs alone, and the walk went through some ten node pairs for each along the
// halves' shared ends, reading both edges again.
template <class PAIR> SWEEP self_sweep(const BBNODE* root, PAIR& pair) {
    SWEEP_WORK& work = sweep_work();
    std::vector<const BBNODE*>& stack = work.stack;
    std::vector<SWEEP_LEAF>& leaves = work.leaves;
    size_t held = 0, n = 0;
    if (root)
        stack[held++] = root;
    while (held > 0) {
        const BBNODE* node = stack[--held];
        if (!node->is_leaf()) {
            if (held + 2 > stack.size())
                return SWEEP::TOO_LARGE;
            if (node->right)
                stack[held++] = node->right.get();
            if (node->left)
                stack[held++] = node->left.get();
            continue;
        }
        if (n == k_sweep_leaves)
            return SWEEP::TOO_LARGE;
        SWEEP_LEAF& leaf = leaves[n++];
        leaf.box = node->box;
        fill_sweep_leaf(leaf, node->edge.poly, node->edge.index);
    }
    return sweep_listed_leaves(work, n, pair);
}

// self_sweep over the leaves build_edge_tree would give the ring (its edges in order, an open
// ring's closing edge left out, each leaf's box its ends' box), read from the ring without the
// tree: the same leaves in the same order, so the same pairs.
template <class PAIR> SWEEP ring_sweep(const lPOLY& ring, PAIR& pair) {
    if (!ring.coords || ring.used == 0)
        return SWEEP::CLEAR;
    if (size_t(ring.count) > k_ring_sweep_edges)
        return SWEEP::TOO_LARGE;
    SWEEP_WORK& work = sweep_work();
    std::vector<SWEEP_LEAF>& leaves = work.leaves;
    if (leaves.size() < size_t(ring.count))
        leaves.resize(k_ring_sweep_edges);
    const size_t room = leaves.size();
    // One pass over the vertices: each leaf finished at the vertex after its own.
    const int32_t* const w = ring.coords;
    size_t n = 0;
    for (int32_t i = 0; i < ring.used;) {
        const bool arc = w[i] == ARC_MARKER;
        const int32_t* v = w + (arc ? i + 5 : i);
        const lPOINT p{v[0], v[1]};
        if (n > 0) {
            SWEEP_LEAF& prev = leaves[n - 1];
            prev.next = i;
            prev.end = p;
        }
        if (n == room)
            return SWEEP::TOO_LARGE;
        SWEEP_LEAF& leaf = leaves[n++];
        leaf.ptr = lpEDGE_PTR{&ring, i};
        leaf.start = p;
        leaf.arc = arc;
        leaf.read = false;
        i += arc ? 7 : 2;
    }
    leaves[n - 1].next = 0;
    leaves[n - 1].end = leaves[0].start;
    if (ring.is_open())
        --n;
    for (size_t k = 0; k < n; ++k) {
        SWEEP_LEAF& leaf = leaves[k];
        leaf.box = lRECT{std::min(leaf.start.x, leaf.end.x), std::min(leaf.start.y, leaf.end.y),
                         std::max(leaf.start.x, leaf.end.x), std::max(leaf.start.y, leaf.end.y)};
    }
    return sweep_listed_leaves(work, n, pair);
}

// The reach of an arc edge's readings from its centre: the least and greatest of its radius and
// its ends' distances from the centre (its rounded end radii lie within half a unit of these).
struct ARC_REACH {
    double lo, hi;
};
ARC_REACH arc_reach(const lPOLY_EDGE& e) {
    const lPOINT a = e.start_point() - e.centre, b = e.end_point() - e.centre;
    const double ra = std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
    const double rb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y);
    return {std::min({double(e.radius), ra, rb}), std::max({double(e.radius), ra, rb})};
}

// The greatest distance of the segment's points from p (at an end) and the least.
double far_from(const lPOINT& p, const lPOINT& s1, const lPOINT& s2) {
    const double ax = double(s1.x) - p.x, ay = double(s1.y) - p.y;
    const double bx = double(s2.x) - p.x, by = double(s2.y) - p.y;
    return std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
}
double near_to(const lPOINT& p, const lPOINT& s1, const lPOINT& s2) {
    const dPOINT c = closest_dpoint_on_segment(END_PTS(s1, s2), p.x, p.y);
    return std::hypot(c.x - p.x, c.y - p.y);
}

// Whether both ends of p-q lie more than 1.5 units from the line through a and b (not one
// point), on one side of it: then every point of the segment p-q lies that far from every point
// of a-b. In doubles: the rounding of the cross products is far below the margin's half unit.
bool beside_line(const lPOINT& a, const lPOINT& b, const lPOINT& p, const lPOINT& q) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double c1 = dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x);
    const double c2 = dx * (double(q.y) - a.y) - dy * (double(q.x) - a.x);
    const double m = 1.5 * std::sqrt(dx * dx + dy * dy);
    return (c1 > m && c2 > m) || (c1 < -m && c2 < -m);
}

// Whether two segments (neither a point) lie more than 1.5 units apart, one wholly beside the
// other's line: the edge intersection of two segments takes its points from their crossing and
// from ends within a unit of the other segment, and finds none.
bool segments_clear(const lPOLY_EDGE& x, const lPOLY_EDGE& y) {
    if (x.start == x.end || y.start == y.end)
        return false;
    return beside_line(x.start, x.end, y.start, y.end) ||
           beside_line(y.start, y.end, x.start, x.end);
}

// Whether the edge intersection cannot find a meeting of the two edges: two segments beside
// each other (segments_clear), or where one is an arc, the other lies wholly clear of the arc's
// band of radii: more than 2.5 units beyond its reach or inside it everywhere (a segment), or
// the two arcs' bands that far apart or one that far inside the other. The intersection's points
// of a segment and an arc come from ends within a unit of the other edge and from the segment's
// line met by circles at the arc's radius or its ends' rounded radii, within the segment's box;
// those of two arcs from ends within 1.2 of the other's radius (or of it less one) and from their
// circles' meeting points at those radii, within 0.04: each lies within the bands. False for a
// degenerate edge (a point, answered apart). Most pairs the walks below meet with their boxes
// meeting are such pairs: a trace beside a pad, the far sides of a ring.
bool edges_clear(const lPOLY_EDGE& x, const lPOLY_EDGE& y) {
    constexpr double margin = 2.5;
    if (!x.is_arc() && !y.is_arc())
        return segments_clear(x, y);
    if (x.is_degenerate() || y.is_degenerate() || (x.is_arc() && x.radius <= 0) ||
        (y.is_arc() && y.radius <= 0))
        return false;
    if (x.is_arc() != y.is_arc()) {
        const lPOLY_EDGE& arc = x.is_arc() ? x : y;
        const lPOLY_EDGE& seg = x.is_arc() ? y : x;
        const ARC_REACH r = arc_reach(arc);
        const lPOINT s1 = seg.start_point(), s2 = seg.end_point();
        return near_to(arc.centre, s1, s2) > r.hi + margin ||
               far_from(arc.centre, s1, s2) < r.lo - margin - 1.0;
    }
    const ARC_REACH rx = arc_reach(x), ry = arc_reach(y);
    const double dx = double(x.centre.x) - y.centre.x, dy = double(x.centre.y) - y.centre.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > rx.hi + ry.hi + 2 * margin)
        return true;
    // One wholly inside the other's inner reach, less one for the radii read a unit less.
    return d + rx.hi + margin < ry.lo - 1.0 - margin || d + ry.hi + margin < rx.lo - 1.0 - margin;
}

// Whether the edges x and y meet (told apart by edges_clear first), their first rounded meeting
// point kept in g_intersection_point where they do.
inline bool edges_meet_noting_point(const lPOLY_EDGE& x, const lPOLY_EDGE& y) {
    if (edges_clear(x, y))
        return false;
    const END_PTS m = intersect_edges_rounded(x, y);
    if (m.p1.is_invalid())
        return false;
    g_intersection_point = m.p1;
    return true;
}

END_PTS absolute_ends(const lPOLY_EDGE& e) {
    return {e.start_point(), e.end_point()};
}

// How many of the two edges have p as an end point; 3 for an absent point.
int end_count(const lPOINT& p, const END_PTS& ea, const END_PTS& eb) {
    if (p.is_invalid())
        return 3;
    return (ea.which_end(p) ? 1 : 0) + (eb.which_end(p) ? 1 : 0);
}

// How many of the two points equal an end of the edge.
int ends_hit(const END_PTS& points, const END_PTS& edge) {
    int n = 0;
    for (const lPOINT& p : {points.p1, points.p2})
        if (!p.is_invalid() && edge.which_end(p))
            ++n;
    return n;
}

bool is_end_of_either(const lPOINT& p, const END_PTS& ea, const END_PTS& eb) {
    return ea.which_end(p) || eb.which_end(p);
}

// The three points are not in line: the two farthest apart (Chebyshev) define the line, and the
// third lies more than 3.0 from it.
bool off_line(const lPOINT& p, const lPOINT& c1, const lPOINT& c2) {
    const lPOINT pts[3] = {p, c1, c2};
    int64_t best = -1;
    int bi = 0, bj = 1;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const int64_t s = std::max(std::llabs(int64_t(pts[i].x) - pts[j].x),
                                       std::llabs(int64_t(pts[i].y) - pts[j].y));
            if (s > best) {
                best = s;
                bi = i;
                bj = j;
            }
        }
    const lPOINT& third = pts[3 - bi - bj];
    if (pts[bi] == pts[bj])
        return false;
    return END_PTS(pts[bi], pts[bj]).distance_to_point_real(third) > 3.0 &&
           LINE_ABC(pts[bi], pts[bj]).distance_to(third.x, third.y) > 3.0;
}

std::unique_ptr<BBNODE> tree_of(const lPOLY& p) {
    return build_edge_tree(p);
}

// The first vertex of a group's outline lies inside the other group (holes excluded).
bool first_vertex_inside(const lPOLYGROUP& a, const lPOLYGROUP& b) {
    if (!a.polygons || !b.polygons)
        return false;
    const lPOINT v = a.polygons->vertex_point(0);
    return b.contains_point(v.x, v.y);
}

lRECT group_box(const lPOLYGROUP& g) {
    return g.polygons ? g.polygons->box : lRECT::empty();
}

bool edge_meets_box(const lPOLY_EDGE& e, const lRECT& r) {
    return r.contains(e.start_point()) || r.contains(e.end_point()) || edge_intersects_box(e, r);
}

bool any_edge_meets_box(const lPOLY& p, const lRECT& r) {
    bool hit = false;
    const BBNODE* root = nullptr;
    std::unique_ptr<BBNODE> tree = tree_of(p);
    root = tree.get();
    std::function<bool(const BBNODE*)> search = [&](const BBNODE* n) {
        if (!n || n->box.is_disjoint(r))
            return false;
        if (n->is_leaf())
            return edge_meets_box(n->edge.get_edge(), r);
        return search(n->left.get()) || search(n->right.get());
    };
    hit = search(root);
    return hit;
}

// The first meeting of a segment with the tree's edges, its ends counting.
bool tree_meets_segment(const pkPOLY_PG& t, const END_PTS& s) {
    lPOLY_EDGE e;
    e.start = s.p1;
    e.end = s.p2;
    return !t.first_edge_hit(e, true).is_invalid();
}

bool boxes_near(const lRECT& a, const lRECT& b, uint32_t tolerance) {
    return END_PTS(a.min_corner(), a.max_corner())
        .is_near(END_PTS(b.min_corner(), b.max_corner()), int32_t(tolerance));
}

// Every edge start and midpoint of the polygon lies within the tolerance of the tree.
bool vertices_within_tree(const lPOLY& p, const BBNODE* tree, uint32_t tolerance) {
    bool ok = true;
    p.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        if (!ok)
            return;
        ok = edge_tree_point_within(tree, e.start_point(), tolerance) &&
             edge_tree_point_within(tree, e.mid_point(), tolerance);
    });
    return ok;
}

} // namespace

int lpEDGE_PTR::adjacency(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
    if (!a.poly || a.poly != b.poly)
        return 0;
    if (a.index == b.index)
        return 1;
    if (a.poly->next_vertex_index(b.index) == a.index)
        return 2;
    if (a.poly->next_vertex_index(a.index) == b.index)
        return 3;
    return 0;
}

namespace {

// Calls fn(leaf) for the leaves of the tree whose boxes meet the box (root's included), left
// before right, until fn answers true: the walk of a tree against one box, without a call for
// each node. A child's box is read before it is gone down to; the right children passed over
// wait on a stack of the walk's own, and where that is full (a deep chain's tree) the left child
// is walked by a call of its own.
template <class FN> bool leaves_meeting(const BBNODE* node, const lRECT& box, FN& fn) {
    if (!node || boxes_apart(node->box, box))
        return false;
    constexpr int k_depth = 40;
    const BBNODE* waiting[k_depth];
    int top = 0;
    for (;;) {
        if (node->is_leaf()) {
            if (fn(node))
                return true;
        } else {
            const BBNODE* l = node->left.get();
            const BBNODE* r = node->right.get();
            const bool in_l = l && !boxes_apart(l->box, box);
            const bool in_r = r && !boxes_apart(r->box, box);
            if (in_l && in_r) {
                if (top < k_depth) {
                    waiting[top++] = r;
                    node = l;
                    continue;
                }
                if (leaves_meeting(l, box, fn))
                    return true;
                node = r;
                continue;
            }
            if (in_l || in_r) {
                node = in_l ? l : r;
                continue;
            }
        }
        if (top == 0)
            return false;
        node = waiting[--top];
    }
}

// The edges of b listed for a walk against a's leaves: at most this many are scanned for each
// leaf of a, more are searched in b's tree.
constexpr int k_scanned_leaves = 32;

} // namespace

bool edge_trees_meet(const BBNODE* a, const BBNODE* b) {
    // dual_walk(a, b) goes down a to its leaves first, b kept whole, and then down b against
    // each leaf: it meets the leaves of a whose boxes meet b's box in a's order, and for each the
    // leaves of b whose boxes meet the leaf's, in b's order. The same pairs are met here in the
    // same order: the leaves of b whose boxes meet the two boxes' overlap (every leaf of b that
    // meets a leaf of a does) are listed once, at a's second leaf, and scanned for each later
    // leaf of a where they are few.
    if (!a || !b || boxes_apart(a->box, b->box))
        return false;
    const lRECT overlap{std::max(a->box.xmin, b->box.xmin), std::max(a->box.ymin, b->box.ymin),
                        std::min(a->box.xmax, b->box.xmax), std::min(a->box.ymax, b->box.ymax)};
    const BBNODE* listed[k_scanned_leaves];
    int count = -2; // -2 before a's first leaf, -1 not listed yet, k_scanned_leaves + 1 too many
    auto list = [&](const BBNODE* n) {
        if (count == k_scanned_leaves) {
            count = k_scanned_leaves + 1;
            return true;
        }
        listed[count++] = n;
        return false;
    };
    const BBNODE* na = nullptr;
    lPOLY_EDGE x;
    bool built = false;
    auto meets_leaf = [&](const BBNODE* nb) {
        if (na->edge.poly == nb->edge.poly && na->edge.index == nb->edge.index)
            return false;
        if (!built) {
            x = na->edge.get_edge();
            built = true;
        }
        return edges_meet_noting_point(x, nb->edge.get_edge());
    };
    auto leaf_of_a = [&](const BBNODE* n) {
        na = n;
        built = false;
        // Most walks meet one leaf of a, or stop at the first: the list is made at the second.
        if (count == -2) {
            count = -1;
            return leaves_meeting(b, n->box, meets_leaf);
        }
        if (count == -1) {
            count = 0;
            leaves_meeting(b, overlap, list);
        }
        if (count > k_scanned_leaves)
            return leaves_meeting(b, n->box, meets_leaf);
        for (int k = 0; k < count; ++k)
            if (!boxes_apart(listed[k]->box, n->box) && meets_leaf(listed[k]))
                return true;
        return false;
    };
    return leaves_meeting(a, b->box, leaf_of_a);
}

namespace {

// A leaf of a ring's edge tree as small_rings_meet reads it from the ring: the edge's word index
// and the box of its ends.
using RING_LEAF = SMALL_RING_LEAVES::LEAF;

// The leaves build_edge_tree would give the ring, in its order (an open ring's closing edge left
// out), with the box around them (its root's box); their count, or -1 when there are more than
// `most`.
int ring_leaves(const lPOLY& ring, RING_LEAF* leaves, int most, lRECT& around) {
    if (!ring.coords || ring.used == 0)
        return 0;
    // One pass over the vertices: each leaf's box from its start and the vertex after it, the box
    // around them kept in locals.
    const int32_t* const w = ring.coords;
    const bool arc0 = w[0] == ARC_MARKER;
    const lPOINT first{w[arc0 ? 5 : 0], w[arc0 ? 6 : 1]};
    int32_t xmin = first.x, ymin = first.y, xmax = first.x, ymax = first.y;
    leaves[0].index = 0;
    lPOINT last = first;
    int n = 1;
    for (int32_t i = arc0 ? 7 : 2; i < ring.used;) {
        const bool arc = w[i] == ARC_MARKER;
        const int32_t* v = w + (arc ? i + 5 : i);
        const lPOINT p{v[0], v[1]};
        leaves[n - 1].box = lRECT{std::min(last.x, p.x), std::min(last.y, p.y),
                                  std::max(last.x, p.x), std::max(last.y, p.y)};
        xmin = std::min(xmin, p.x);
        ymin = std::min(ymin, p.y);
        xmax = std::max(xmax, p.x);
        ymax = std::max(ymax, p.y);
        if (n == most + 1)
            return -1;
        leaves[n++].index = i;
        last = p;
        i += arc ? 7 : 2;
    }
    around = lRECT{xmin, ymin, xmax, ymax};
    leaves[n - 1].box = lRECT{std::min(last.x, first.x), std::min(last.y, first.y),
                              std::max(last.x, first.x), std::max(last.y, first.y)};
    // An open ring's closing edge is no leaf: the box around is the other leaves'.
    if (ring.is_open()) {
        --n;
        if (n > 0) {
            around = leaves[0].box;
            for (int k = 1; k < n; ++k) {
                const lRECT& b = leaves[k].box;
                around = lRECT{std::min(around.xmin, b.xmin), std::min(around.ymin, b.ymin),
                               std::max(around.xmax, b.xmax), std::max(around.ymax, b.ymax)};
            }
        }
    }
    return n > most ? -1 : n;
}

} // namespace

bool read_small_ring(const lPOLY& ring, SMALL_RING_LEAVES& read) {
    // A vertex takes 2 to 7 words: more words than 7 for each of k_small_ring_edges + 1 vertices
    // make more vertices, and the ring is not small, open or closed; one with more than 2 words
    // for each may be either, and is counted before its leaves are read (a large ring read up to
    // its limit costs more than its count), one with fewer is read at once.
    if (ring.coords && ring.used > 2 * (k_small_ring_edges + 1) &&
        (ring.used > 7 * (k_small_ring_edges + 1) || !is_small_ring(ring))) {
        read.count = -1;
        return false;
    }
    read.count = ring_leaves(ring, read.leaves, k_small_ring_edges, read.box);
    return read.count >= 0;
}

int small_rings_meet(const lPOLY& a, const lPOLY& b) {
    SMALL_RING_LEAVES ra, rb;
    if (!read_small_ring(a, ra) || !read_small_ring(b, rb))
        return -1;
    return small_rings_meet(a, ra, b, rb);
}

int small_rings_meet(const lPOLY& a, SMALL_RING_LEAVES& read_a, const lPOLY& b,
                     SMALL_RING_LEAVES& read_b) {
    const RING_LEAF* const la = read_a.leaves;
    RING_LEAF* const lb = read_b.leaves;
    const int na = read_a.count, nb = read_b.count;
    const lRECT &box_a = read_a.box, &box_b = read_b.box;
    if (na == 0 || nb == 0 || boxes_apart(box_a, box_b))
        return 0;
    // b's leaves that may meet a leaf of a (those meeting a's box), in b's order.
    int listed = 0;
    for (int k = 0; k < nb; ++k)
        if (!boxes_apart(lb[k].box, box_a))
            lb[listed++] = lb[k];
    for (int i = 0; i < na; ++i) {
        const RING_LEAF& p = la[i];
        if (boxes_apart(p.box, box_b))
            continue;
        bool built = false;
        lPOLY_EDGE x;
        for (int k = 0; k < listed; ++k) {
            const RING_LEAF& q = lb[k];
            if (boxes_apart(p.box, q.box) || (&a == &b && p.index == q.index))
                continue;
            if (!built) {
                x = a.get_edge_cw(p.index);
                built = true;
            }
            if (edges_meet_noting_point(x, b.get_edge_cw(q.index)))
                return 1;
        }
    }
    return 0;
}

namespace {

// A straight edge of a small ring as read from its leaf: the leaf's box and the edge's ends
// (plain numbers, so that an array of them is left unset until written).
struct STRAIGHT_LEAF {
    const lRECT* box;
    int32_t start_x, start_y, end_x, end_y;
};

// The straight edge of leaf k of the ring whose words are w, from its leaves as read.
[[gnu::always_inline]] inline STRAIGHT_LEAF
straight_leaf(const int32_t* w, const SMALL_RING_LEAVES& read, int k, bool open) {
    const RING_LEAF& leaf = read.leaves[k];
    // An open ring's leaves stop short of its last vertex, which is listed after them.
    const int next = k + 1 < read.count || open ? k + 1 : 0;
    const int32_t j = read.leaves[next].index;
    const int32_t* const e = w + (w[j] == ARC_MARKER ? j + 5 : j);
    return STRAIGHT_LEAF{&leaf.box, w[leaf.index], w[leaf.index + 1], e[0], e[1]};
}

// The ring's straight edges whose boxes meet `box`, from its leaves as read (before a test uses
// them up); their count.
int straight_leaves(const lPOLY& ring, const SMALL_RING_LEAVES& read, const lRECT& box,
                    STRAIGHT_LEAF* out) {
    const int32_t* const w = ring.coords;
    const bool open = ring.is_open();
    int n = 0;
    for (int k = 0; k < read.count; ++k) {
        const RING_LEAF& leaf = read.leaves[k];
        if (w[leaf.index] == ARC_MARKER || boxes_apart(leaf.box, box))
            continue;
        out[n++] = straight_leaf(w, read, k, open);
    }
    return n;
}

// Whether the two straight edges cross at a point inside both.
bool straight_cross(const STRAIGHT_LEAF& p, const STRAIGHT_LEAF& q) {
    auto side = [](const STRAIGHT_LEAF& l, int32_t x, int32_t y) {
        return point_side_of_line(lPOINT{x, y}, lPOINT{l.start_x, l.start_y},
                                  lPOINT{l.end_x, l.end_y});
    };
    return side(p, q.start_x, q.start_y) * side(p, q.end_x, q.end_y) < 0 &&
           side(q, p.start_x, p.start_y) * side(q, p.end_x, p.end_y) < 0;
}

// Whether the straight edge p crosses one of the listed ones.
bool crosses_listed(const STRAIGHT_LEAF& p, const STRAIGHT_LEAF* listed, int n) {
    for (int k = 0; k < n; ++k)
        if (!boxes_apart(*p.box, *listed[k].box) && straight_cross(p, listed[k]))
            return true;
    return false;
}

// Whether a straight edge of each ring crosses one of the other's at a point inside both, each
// one's ends strictly on the two sides of the other's line. Such a pair is never told clear by
// edges_clear, and the edge intersection finds their crossing (the exact crossing's parameters
// lie strictly inside both segments, and every answer made from it is a point): the rings meet.
// b's straight edges near a are listed, and a's read one by one against them.
bool straight_edges_cross(const lPOLY& a, const SMALL_RING_LEAVES& read_a, const lPOLY& b,
                          const SMALL_RING_LEAVES& read_b) {
    STRAIGHT_LEAF listed[k_small_ring_edges];
    const int nb = straight_leaves(b, read_b, read_a.box, listed);
    if (nb == 0)
        return false;
    const int32_t* const w = a.coords;
    const bool open = a.is_open();
    for (int k = 0; k < read_a.count; ++k) {
        const RING_LEAF& leaf = read_a.leaves[k];
        if (w[leaf.index] == ARC_MARKER || boxes_apart(leaf.box, read_b.box))
            continue;
        if (crosses_listed(straight_leaf(w, read_a, k, open), listed, nb))
            return true;
    }
    return false;
}

} // namespace

int small_rings_meet_at_all(const lPOLY& a, SMALL_RING_LEAVES& read_a, const lPOLY& b,
                            SMALL_RING_LEAVES& read_b) {
    if (&a != &b && read_a.count > 0 && read_b.count > 0 && !boxes_apart(read_a.box, read_b.box) &&
        straight_edges_cross(a, read_a, b, read_b))
        return 1;
    return small_rings_meet(a, read_a, b, read_b);
}

bool is_small_ring(const lPOLY& ring) {
    if (!ring.coords)
        return true;
    const int32_t* const w = ring.coords;
    int n = 0;
    for (int32_t i = 0; i < ring.used; i += w[i] == ARC_MARKER ? 7 : 2)
        if (++n > k_small_ring_edges + 1)
            return false;
    return (ring.is_open() && n > 0 ? n - 1 : n) <= k_small_ring_edges;
}

int small_ring_meets_tree(const lPOLY& ring, const BBNODE* tree, bool ring_first) {
    thread_local SMALL_RING_LEAVES kept;
    if (!read_small_ring(ring, kept))
        return -1;
    return small_ring_meets_tree(ring, kept, tree, ring_first);
}

int small_ring_meets_tree(const lPOLY& ring, SMALL_RING_LEAVES& read, const BBNODE* tree,
                          bool ring_first) {
    RING_LEAF* const leaves = read.leaves;
    const lRECT& box = read.box;
    const int n = read.count;
    if (n == 0 || !tree || boxes_apart(box, tree->box))
        return 0;
    // The ring's leaves that may meet one of the tree's (those meeting its box), in order.
    int listed = 0;
    for (int k = 0; k < n; ++k)
        if (!boxes_apart(leaves[k].box, tree->box))
            leaves[listed++] = leaves[k];
    if (ring_first) {
        // For each of the ring's leaves, the tree's leaves meeting its box in the tree's order.
        for (int i = 0; i < listed; ++i) {
            const RING_LEAF& p = leaves[i];
            bool built = false;
            lPOLY_EDGE x;
            auto meets_leaf = [&](const BBNODE* nb) {
                if (nb->edge.poly == &ring && nb->edge.index == p.index)
                    return false;
                if (!built) {
                    x = ring.get_edge_cw(p.index);
                    built = true;
                }
                return edges_meet_noting_point(x, nb->edge.get_edge());
            };
            if (leaves_meeting(tree, p.box, meets_leaf))
                return 1;
        }
        return 0;
    }
    // For each of the tree's leaves meeting the ring's box, the ring's leaves meeting its box.
    auto leaf_of_tree = [&](const BBNODE* na) {
        bool built = false;
        lPOLY_EDGE x;
        for (int k = 0; k < listed; ++k) {
            const RING_LEAF& q = leaves[k];
            if (boxes_apart(na->box, q.box) ||
                (na->edge.poly == &ring && na->edge.index == q.index))
                continue;
            if (!built) {
                x = na->edge.get_edge();
                built = true;
            }
            if (edges_meet_noting_point(x, ring.get_edge_cw(q.index)))
                return true;
        }
        return false;
    };
    return leaves_meeting(tree, box, leaf_of_tree) ? 1 : 0;
}

bool edge_trees_cross(const BBNODE* a, const BBNODE* b) {
    auto fn = [](const lpEDGE_PTR& ea, const lpEDGE_PTR& eb) {
        const lPOLY_EDGE x = ea.get_edge(), y = eb.get_edge();
        const END_PTS m = intersect_edges_rounded(x, y);
        return !m.p1.is_invalid() && edge_pair_crosses(m, x, y);
    };
    return dual_walk(a, b, fn);
}

int edge_contact_class(const BBNODE* a, const BBNODE* b) {
    int cls = 0;
    auto fn = [&](const lpEDGE_PTR& ea, const lpEDGE_PTR& eb) {
        const lPOLY_EDGE x = ea.get_edge(), y = eb.get_edge();
        const END_PTS m = intersect_edges_rounded(x, y);
        if (m.p1.is_invalid())
            return false;
        if (edge_pair_crosses(m, x, y)) {
            cls = 3;
            return true;
        }
        const END_PTS ex = absolute_ends(x), ey = absolute_ends(y);
        const bool vertex =
            end_count(m.p1, ex, ey) == 2 && (m.p2.is_invalid() || end_count(m.p2, ex, ey) == 2);
        cls = vertex ? 1 : 2;
        return false;
    };
    dual_walk(a, b, fn);
    return cls;
}

namespace {

// Whether the four coordinate differences each lie within 2^30 either way: a product of two such
// and a sum or difference of two products then fit 64 bits.
inline bool small_offsets(int64_t a, int64_t b, int64_t c, int64_t d) {
    constexpr int64_t h = int64_t(1) << 30;
    constexpr uint64_t w = uint64_t(1) << 31;
    return (uint64_t(a + h) <= w) & (uint64_t(b + h) <= w) & (uint64_t(c + h) <= w) &
           (uint64_t(d + h) <= w);
}

// Whether the far end p of one segment lies clear of the segment from v to c, as the edge
// intersection's near ends count (within 1.0 of it between the perpendiculars through its
// ends): outside those perpendiculars, or more than about 1.4 from its line (twice the square of
// the distance 1.0, for a margin no rounding reaches). `cross` is the cross product of c - v
// and p - v, the distance times the segment's length.
bool far_end_clear(const lPOINT& p, const lPOINT& v, const lPOINT& c, __int128 cross) {
    const int64_t ex = int64_t(c.x) - v.x, ey = int64_t(c.y) - v.y;
    const int64_t fx = int64_t(p.x) - v.x, fy = int64_t(p.y) - v.y;
    __int128 len2_exact;
    if (small_offsets(ex, ey, fx, fy)) {
        // The offsets within 2^30 either way: the dot products (p - c being (p - v) - (c - v))
        // and the squared length are exact in 64 bits.
        const int64_t d1 = fx * ex + fy * ey;
        const int64_t d2 = (fx - ex) * ex + (fy - ey) * ey;
        if (d1 < 0 || d2 > 0)
            return true;
        len2_exact = ex * ex + ey * ey;
    } else {
        const __int128 dx = ex, dy = ey;
        const __int128 d1 = __int128(fx) * dx + __int128(fy) * dy;
        const __int128 d2 = (__int128(p.x) - c.x) * dx + (__int128(p.y) - c.y) * dy;
        if (d1 < 0 || d2 > 0)
            return true;
        len2_exact = dx * dx + dy * dy;
    }
    const long double len2 = (long double)len2_exact;
    const long double k = (long double)cross;
    return k * k > 2 * len2;
}

// A segment and an arc of at most a half turn that share one end v, the segment leaving v on
// the far side of the line through the arc's centre and v (the side the arc's sweep does not
// reach), with the segment's far end not a near end of the arc (outside its sweep or clear of
// its band) and the arc's far end clear of the segment: the edge intersection answers their
// joint alone, or nothing. Its near ends are then v alone (deviation 0). Every point v + t d of
// the segment's line with t > 0 (d the segment from v) lies on that far side: its cross product
// with the arc's end direction at v is t times that of d, and the sweep's test of the
// intersection's points (a circle's meeting points with the line at any of the radii tried, or
// the foot of the centre's perpendicular) fails for each of them; the points with t <= 0 lie
// outside the segment's box but for v itself. So the only point kept lies at v (within the
// doubles' rounding, kept far below a unit by the angle's margin below), and the answer is v or
// none. False when any of this is not so (the caller then intersects the pair).
bool segment_arc_meet_at_joint_only(const lPOLY_EDGE& seg, const lPOLY_EDGE& arc_edge) {
    if (arc_edge.radius <= 0 || seg.start == seg.end)
        return false;
    const lARC arc = edge_clockwise_arc(arc_edge, arc_edge.flags);
    if (arc.is_full_circle() || arc.start == arc.end)
        return false;
    const lPOINT A = arc.start_abs(), B = arc.end_abs();
    lPOINT v, a;
    if (seg.start == A || seg.start == B) {
        v = seg.start;
        a = seg.end;
    } else if (seg.end == A || seg.end == B) {
        v = seg.end;
        a = seg.start;
    } else {
        return false;
    }
    const lPOINT c = v == A ? B : A;
    if (a == A || a == B)
        return false;
    // Less than a half turn, or exactly a half turn (the ends' directions opposite): the sweep
    // then lies on the arc's side of the line through the centre and either end.
    const __int128 se = __int128(arc.start.x) * arc.end.y - __int128(arc.end.x) * arc.start.y;
    if (se > 0 ||
        (se == 0 && __int128(arc.start.x) * arc.end.x + __int128(arc.start.y) * arc.end.y >= 0))
        return false;
    // The far side: for v the arc's start, cross(start, d) > 0; for its end, cross(d, end) > 0.
    // At an angle of at least 1/64 between d and the line through the centre and v (the square
    // of the cross product against that of the lengths' product, in doubles: a margin their
    // rounding does not reach): the intersection's points, of doubles within a millionth of a
    // unit of the line, and the sweep's test, in doubles, cannot carry a point farther than a
    // small fraction of a unit from v across the line.
    const lPOINT r = v == A ? arc.start : arc.end;
    const int64_t dx = int64_t(a.x) - v.x, dy = int64_t(a.y) - v.y;
    const __int128 cross =
        v == A ? __int128(r.x) * dy - __int128(r.y) * dx : __int128(r.y) * dx - __int128(r.x) * dy;
    if (cross <= 0)
        return false;
    const double fx = double(dx), fy = double(dy), rx = r.x, ry = r.y;
    const double k = rx * fy - ry * fx;
    if (k * k * 4096 < (rx * rx + ry * ry) * (fx * fx + fy * fy))
        return false;
    // The segment's far end is no near end of the arc: well clear of its band of radii, or
    // outside its sweep (the test the intersection's near ends make).
    const double ax = double(a.x) - arc.centre.x, ay = double(a.y) - arc.centre.y;
    const double ra = std::sqrt(ax * ax + ay * ay);
    if (!(ra > arc.radius + 1.0 || ra < arc.radius - 2.0) && arc.arc_covers_point(a.x, a.y))
        return false;
    // The arc's far end is no near end of the segment (the intersection's tolerance is 0.7).
    const int64_t cx = int64_t(c.x) - v.x, cy = int64_t(c.y) - v.y;
    return far_end_clear(c, v, a, __int128(dx) * cy - __int128(dy) * cx);
}

// Two straight edges that follow one another (one's end the other's start, their other ends
// apart), not in line, with neither far end near the other edge: the edge intersection answers
// their joint alone. Its near ends are then the joint only (deviation 0); the lines cross at the
// joint, each segment's ends straddle the other's line, and the crossing rounds to the joint.
// False when any of this is not so (the caller then intersects the pair). From x's ends and y's.
bool segments_meet_at_joint_only(const lPOINT& x_start, const lPOINT& x_end, const lPOINT& y_start,
                                 const lPOINT& y_end) {
    lPOINT a, v, c;
    if (x_end == y_start && x_start != y_end) {
        a = x_start;
        v = x_end;
        c = y_end;
    } else if (x_start == y_end && x_end != y_start) {
        a = x_end;
        v = x_start;
        c = y_start;
    } else {
        return false;
    }
    if (a == v || c == v)
        return false;
    const int64_t cx = int64_t(c.x) - v.x, cy = int64_t(c.y) - v.y;
    const int64_t ax = int64_t(a.x) - v.x, ay = int64_t(a.y) - v.y;
    if (small_offsets(cx, cy, ax, ay)) {
        const int64_t cross = cx * ay - cy * ax;
        // An angle at the joint wider than a right angle (most joints of a ring): each far end
        // lies behind the perpendicular through v of the other edge, the first test either
        // far_end_clear makes (both read this dot product).
        if (cx * ax + cy * ay < 0)
            return cross != 0;
        return cross != 0 && far_end_clear(a, v, c, cross) && far_end_clear(c, v, a, cross);
    }
    const __int128 cross = __int128(cx) * ay - __int128(cy) * ax;
    return cross != 0 && far_end_clear(a, v, c, cross) && far_end_clear(c, v, a, cross);
}

// Two arcs of one circle that follow one another along a ring (the leaves p and q, their edges
// read) and meet at their joint alone as the edge intersection answers them, either way round:
// sharing both ends (its answer is the two ends, each an end of both), or one, with every end on
// the circle exactly, each arc under a half turn, each far end outside the other's sweep and the
// three ends at least two units apart. The intersection then answers the joint, once or twice, or
// nothing: no far end is a near end of the other arc (an end on an arc's circle counts only within
// its sweep, lARC::arc_covers_point), neither arc lies within the other, and of the ends within
// the other's sweep only the joint is left; the units between the ends keep the intersection's
// angles, in doubles, on the side of the exact test (the radius under 2^25). False when any of
// this is not so (the caller then intersects the pair). Out of line: the sweep's loop keeps its
// registers for the common pairs.
[[gnu::noinline]] bool arcs_meet_at_joint_only(const SWEEP_LEAF& p, const SWEEP_LEAF& q) {
    const lPOLY_EDGE &x = p.edge, &y = q.edge;
    const lPOINT &xs = p.start, &xe = p.end, &ys = q.start, &ye = q.end;
    if (x.centre != y.centre || x.radius != y.radius || x.radius <= 0 ||
        x.radius >= (int32_t(1) << 25))
        return false;
    if ((xs == ys && xe == ye) || (xs == ye && xe == ys))
        return true;
    const int64_t r2 = int64_t(x.radius) * x.radius;
    auto on_circle = [&](const lPOINT& v) {
        const int64_t dx = int64_t(v.x) - x.centre.x, dy = int64_t(v.y) - x.centre.y;
        return dx * dx + dy * dy == r2;
    };
    if (!on_circle(xs) || !on_circle(xe) || !on_circle(ys) || !on_circle(ye))
        return false;
    lPOINT j, far_x, far_y;
    if (xe == ys || xe == ye) {
        j = xe;
        far_x = xs;
        far_y = xe == ys ? ye : ys;
    } else if (xs == ys || xs == ye) {
        j = xs;
        far_x = xe;
        far_y = xs == ys ? ye : ys;
    } else {
        return false;
    }
    auto apart = [](const lPOINT& a, const lPOINT& b) {
        return std::llabs(int64_t(a.x) - b.x) >= 2 || std::llabs(int64_t(a.y) - b.y) >= 2;
    };
    if (!apart(j, far_x) || !apart(j, far_y) || !apart(far_x, far_y))
        return false;
    const lARC ax = edge_clockwise_arc(x, x.flags), ay = edge_clockwise_arc(y, y.flags);
    if (ax.is_full_circle() || ay.is_full_circle() || cross_sign(ax.start, ax.end) >= 0 ||
        cross_sign(ay.start, ay.end) >= 0)
        return false;
    return !ax.arc_covers_point(far_y.x, far_y.y) && !ay.arc_covers_point(far_x.x, far_x.y);
}

// The same for any two edges: a segment and an arc are told by segment_arc_meet_at_joint_only,
// two arcs not at all (false).
bool meet_at_joint_only(const lPOLY_EDGE& x, const lPOLY_EDGE& y) {
    if (x.is_arc() != y.is_arc())
        return x.is_arc() ? segment_arc_meet_at_joint_only(y, x)
                          : segment_arc_meet_at_joint_only(x, y);
    if (x.is_arc())
        return false;
    return segments_meet_at_joint_only(x.start, x.end, y.start, y.end);
}

} // namespace

namespace {

// Whether the contact of the pair counts for edge_trees_intersect (x and y their edges), the
// joint of two consecutive edges passed over below.
struct CONTACT_COUNTS {
    bool vertex_contact;

    bool operator()(const lpEDGE_PTR& ea, const lpEDGE_PTR& eb, const lPOLY_EDGE& x,
                    const lPOLY_EDGE& y) const {
        if (vertex_contact) {
            const lRECT bx = x.bounding_box(), by = y.bounding_box();
            if (bx.width() < 2 && bx.height() < 2 && by.width() < 2 && by.height() < 2)
                return false;
        }
        const END_PTS m = intersect_edges_rounded(x, y);
        if (m.p1.is_invalid())
            return false;
        const END_PTS ex = absolute_ends(x), ey = absolute_ends(y);
        const int k1 = end_count(m.p1, ex, ey), k2 = end_count(m.p2, ex, ey);
        const bool arcs = ea.poly->is_arc_vertex(ea.index) || eb.poly->is_arc_vertex(eb.index);
        lPOINT counted = m.p1;
        if (vertex_contact) {
            if (k1 + k2 == 4 && !arcs)
                counted = m.p1;
            else if (k1 == 2) {
                if (k2 > 1)
                    return false;
                counted = m.p2;
            }
        } else if (lpEDGE_PTR::adjacency(ea, eb) != 0 && k1 == 2) {
            if (m.p2.is_invalid() || (k2 == 2 && arcs))
                return false;
            counted = m.p2;
        }
        g_intersection_point = counted;
        return true;
    }
};

// The joint of two consecutive edges is passed over in either mode; where it is their only
// meeting (the common case of a ring checked against itself) the intersection is spared, as it
// is for two edges that do not follow one another and lie clear of each other's arc band (they
// cannot meet). The answer is the same either way round.
bool joint_only(const lpEDGE_PTR& ea, const lpEDGE_PTR& eb, const lPOLY_EDGE& x,
                const lPOLY_EDGE& y) {
    return lpEDGE_PTR::adjacency(ea, eb) != 0 ? meet_at_joint_only(x, y) : edges_clear(x, y);
}

// A pair of a tree's leaves against itself, tried both ways round, for the sweep: two straight
// edges that follow one another (most pairs of a ring) told from their ends, the edges not read;
// an edge read once for all its pairs. Whether two leaves follow one another (their
// lpEDGE_PTR::adjacency) is read from the next vertices read with the leaves, for joint_only's
// test as well.
struct LEAVES_BOTH_WAYS {
    CONTACT_COUNTS counts;

    bool operator()(SWEEP_LEAF& p, SWEEP_LEAF& q) const {
        const bool adjacent =
            p.ptr.poly == q.ptr.poly && (q.next == p.ptr.index || p.next == q.ptr.index);
        if (adjacent && !p.arc && !q.arc &&
            segments_meet_at_joint_only(p.start, p.end, q.start, q.end))
            return false;
        const lPOLY_EDGE &x = edge_of(p), &y = edge_of(q);
        return !(adjacent ? meet_at_joint_only(x, y) : edges_clear(x, y)) &&
               !(adjacent && p.arc && q.arc && arcs_meet_at_joint_only(p, q)) &&
               (counts(p.ptr, q.ptr, x, y) || counts(q.ptr, p.ptr, y, x));
    }
};

} // namespace

bool edge_trees_intersect(const BBNODE* a, const BBNODE* b, bool vertex_contact) {
    const CONTACT_COUNTS counts{vertex_contact};
    auto fn = [&](const lpEDGE_PTR& ea, const lpEDGE_PTR& eb) {
        const lPOLY_EDGE x = ea.get_edge(), y = eb.get_edge();
        return !joint_only(ea, eb, x, y) && counts(ea, eb, x, y);
    };
    // A tree against itself (a ring or group checked for crossing itself) meets nothing in
    // most calls: that answer comes from the cheaper search, each pair read once and tried both
    // ways round (a sweep over a small tree's leaves, the walk of a larger one's halves). Where
    // it finds a meeting, the full walk below gives the same first meeting point as always.
    if (a == b) {
        auto both_ways = [&](const lpEDGE_PTR& ea, const lpEDGE_PTR& eb) {
            const lPOLY_EDGE x = ea.get_edge(), y = eb.get_edge();
            return !joint_only(ea, eb, x, y) && (counts(ea, eb, x, y) || counts(eb, ea, y, x));
        };
        LEAVES_BOTH_WAYS leaves_both_ways{counts};
        const SWEEP swept = self_sweep(a, leaves_both_ways);
        if (swept == SWEEP::CLEAR || (swept == SWEEP::TOO_LARGE && !self_walk(a, both_ways)))
            return false;
    }
    return dual_walk(a, b, fn);
}

bool ring_clear_of_itself(const lPOLY& ring, bool vertex_contact) {
    LEAVES_BOTH_WAYS leaves_both_ways{CONTACT_COUNTS{vertex_contact}};
    return ring_sweep(ring, leaves_both_ways) == SWEEP::CLEAR;
}

bool edge_pair_crosses(const END_PTS& m, const lPOLY_EDGE& a_in, const lPOLY_EDGE& b_in) {
    if (m.p1.is_invalid())
        return false;
    const bool two = !m.p2.is_invalid();
    if (!a_in.is_arc() && !b_in.is_arc()) {
        if (two)
            return false;
        return !is_end_of_either(m.p1, absolute_ends(a_in), absolute_ends(b_in));
    }
    // The arc first.
    const bool swap = !a_in.is_arc();
    const lPOLY_EDGE& a = swap ? b_in : a_in;
    const lPOLY_EDGE& b = swap ? a_in : b_in;
    const END_PTS ea = absolute_ends(a), eb = absolute_ends(b);
    const lARC arc = edge_clockwise_arc(a, a.flags);
    if (!b.is_arc()) {
        if (!two) {
            if (is_end_of_either(m.p1, ea, eb))
                return false;
            if (eb.same_side(ea.p1, ea.p2)) {
                const int s1 = arc.compare_radius(eb.p1.x, eb.p1.y);
                const int s2 = arc.compare_radius(eb.p2.x, eb.p2.y);
                return s1 != 0 && s2 != 0 && s1 != s2;
            }
            return true;
        }
        const int na = ends_hit(m, ea), nb = ends_hit(m, eb);
        if (na == 2 || na + nb == 2)
            return false;
        return sagitta_error(lRECT(m), double(arc.radius)) > 9.0;
    }
    if (two) {
        const int na = ends_hit(m, ea), nb = ends_hit(m, eb);
        return !(na == 2 || na + nb == 2);
    }
    if (is_end_of_either(m.p1, ea, eb))
        return false;
    return off_line(m.p1, a.centre, b.centre);
}

bool segment_edge_crosses(const lPOLY_EDGE& e, const END_PTS& s) {
    lPOLY_EDGE seg;
    seg.start = s.p1;
    seg.end = s.p2;
    const END_PTS m = intersect_edges_rounded(e, seg);
    if (m.p1.is_invalid())
        return false;
    const END_PTS ee = absolute_ends(e);
    const bool e1 = is_end_of_either(m.p1, ee, s);
    if (m.p2.is_invalid())
        return !e1;
    return !(e1 && is_end_of_either(m.p2, ee, s));
}

double sagitta_error(const lRECT& box, double r) {
    const double c2 =
        double(box.width()) * double(box.width()) + double(box.height()) * double(box.height());
    const double h = r * r - c2 / 4;
    return std::fabs(r - std::sqrt(std::max(0.0, h)));
}

bool edge_tree_point_within(const BBNODE* root, const lPOINT& p, uint32_t limit) {
    lRECT probe = lRECT::of_point(p);
    probe.inflate(int32_t(std::min<uint32_t>(limit, 0x3FFFFFFF)));
    std::function<bool(const BBNODE*)> search = [&](const BBNODE* n) {
        if (!n || n->box.is_disjoint(probe))
            return false;
        if (n->is_leaf())
            return distance_to_edge(p, n->edge.get_edge()) <= limit;
        return search(n->left.get()) || search(n->right.get());
    };
    return search(root);
}

// ---------------------------------------------------------------------------------------------
// Single-edge queries

lPOINT pkPOLY_PG::first_edge_hit(const lPOLY_EDGE& e, bool ends_count) const {
    const lRECT box = e.bounding_box();
    const END_PTS ee = absolute_ends(e);
    lPOINT found = lPOINT::invalid();
    std::function<bool(const BBNODE*)> search = [&](const BBNODE* n) {
        if (!n || n->box.is_disjoint(box))
            return false;
        if (!n->is_leaf())
            return search(n->left.get()) || search(n->right.get());
        const END_PTS m = intersect_edges_rounded(e, n->edge.get_edge());
        lPOINT p = m.p1;
        if (!ends_count && !p.is_invalid() && ee.which_end(p))
            p = m.p2;
        if (p.is_invalid() || (!ends_count && ee.which_end(p)))
            return false;
        found = p;
        return true;
    };
    if (search(root.get()))
        g_intersection_point = found;
    return found;
}

void pkPOLY_PG::edge_hits(const lPOLY_EDGE& e, std::set<EDGE_HIT>& out) const {
    const lRECT box = e.bounding_box();
    std::function<void(const BBNODE*)> search = [&](const BBNODE* n) {
        if (!n || n->box.is_disjoint(box))
            return;
        if (!n->is_leaf()) {
            search(n->left.get());
            search(n->right.get());
            return;
        }
        const END_PTS m = intersect_edges_rounded(e, n->edge.get_edge());
        for (const lPOINT& p : {m.p1, m.p2})
            if (!p.is_invalid())
                out.insert({n->edge, p});
    };
    search(root.get());
}

std::list<lPOINT> pkPOLY_PG::line_crossings(const lPOLY_EDGE& e) const {
    std::list<lPOINT> out;
    if (!root)
        return out;
    const END_PTS clipped = LINE_ABC(e.start_point(), e.end_point()).clip_to_box(root->box);
    if (clipped.p1.is_invalid() || clipped.p2.is_invalid())
        return out;
    lPOLY_EDGE line;
    line.start = clipped.p1;
    line.end = clipped.p2;
    std::set<EDGE_HIT> hits;
    edge_hits(line, hits);
    std::vector<lPOINT> pts;
    for (const EDGE_HIT& h : hits)
        pts.push_back(h.point);
    const dPOINT o(clipped.p1), d = dPOINT(clipped.p2) - o;
    std::stable_sort(pts.begin(), pts.end(), [&](const lPOINT& a, const lPOINT& b) {
        return (a.x - o.x) * d.x + (a.y - o.y) * d.y < (b.x - o.x) * d.x + (b.y - o.y) * d.y;
    });
    out.assign(pts.begin(), pts.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Containment on trees

bool pkPOLY_PG::contains(const pkPOLY_PG& outer, const pkPOLY_PG& inner, uint32_t n) {
    if (!outer.root || !inner.root || !outer.poly || !inner.poly ||
        !inner.poly->box.is_inside(outer.poly->box))
        return false;
    const int cls = edge_contact_class(outer, inner);
    if (cls == 0)
        return outer.contains_point(inner.first_point().x, inner.first_point().y);
    if (cls == 3)
        return false;
    // The boundaries touch: the outer boundary must not enter the inner polygon.
    return outer.all_edges([&](const lpEDGE_PTR& ep) {
        const lPOLY_EDGE e = ep.poly->get_edge(ep.index);
        if (inner.contains_point(e.start_point().x, e.start_point().y))
            return false;
        for (uint32_t k = 1; k <= n; ++k) {
            const dPOINT q = e.point_at(double(k) / double(n + 1));
            if (inner.strictly_contains_dpoint(q))
                return false;
        }
        return true;
    });
}

int classify_polygon_against(const pkPOLY_PG& p, const pkPOLY_PG& q) {
    if (!p.poly || !q.poly || !p.root || !q.root || p.poly->box.is_disjoint(q.poly->box))
        return 2;
    const int cls = edge_contact_class(p, q);
    if (cls == 0) {
        // Re-test over the vertices until two answers agree.
        int seen[2] = {0, 0};
        int answer = 2;
        int32_t i = 0;
        for (int32_t k = 0; k < p.poly->count; ++k) {
            const lPOINT v = p.poly->vertex_point(i);
            const int r = q.crossing_count(v.x, v.y) != 0 ? 0 : 1;
            answer = r == 0 ? 0 : 2;
            if (++seen[r] == 2)
                break;
            i = p.poly->next_vertex_index(i);
        }
        return answer;
    }
    if (cls == 3)
        return 5;
    int inside = 0, outside = 0, on = 0;
    int32_t i = 0;
    for (int32_t k = 0; k < p.poly->count; ++k) {
        const lPOINT v = p.poly->vertex_point(i);
        const int r = q.point_test(v.x, v.y, ON_EDGE);
        if (r == ON_EDGE)
            ++on;
        else if (r != 0)
            ++inside;
        else
            ++outside;
        i = p.poly->next_vertex_index(i);
    }
    if (inside == 0 && outside == 0)
        return (p.poly->count == q.poly->count && p.poly->box == q.poly->box) ? 4 : 1;
    if (outside == 0)
        return 1;
    if (inside == 0)
        return 3;
    return 5;
}

bool polygon_inside(const pkPOLY_PG& p, const pkPOLY_PG& q, bool strict) {
    if (&p == &q || p.root.get() == q.root.get() || !p.poly || !q.poly ||
        !q.poly->box.is_inside(p.poly->box))
        return false;
    if (strict && p.poly->box == q.poly->box)
        return false;
    switch (classify_polygon_against(q, p)) {
    case 0:
        return true;
    case 1:
        return !strict;
    case 5: {
        if (strict)
            return false;
        double in = 0, out = 0;
        q.all_edges([&](const lpEDGE_PTR& ep) {
            const lPOLY_EDGE e = ep.poly->get_edge(ep.index);
            const double len = e.length();
            const bool a = p.point_test(e.start_point().x, e.start_point().y, ON_EDGE) != 0;
            const bool b = p.point_test(e.end_point().x, e.end_point().y, ON_EDGE) != 0;
            if (a && b)
                in += len;
            else if (!a && !b)
                out += len;
            else {
                in += len / 2;
                out += len / 2;
            }
            return true;
        });
        return in >= out;
    }
    default:
        return false;
    }
}

bool pkPOLY_PG::has_crossings(bool vertex_contact) const {
    g_intersection_point = lPOINT::invalid();
    return edge_trees_intersect(root.get(), root.get(), vertex_contact);
}

bool pkPOLY_PG::point_within(int32_t x, int32_t y, uint32_t limit) const {
    return edge_tree_point_within(root.get(), {x, y}, limit);
}

// ---------------------------------------------------------------------------------------------
// Pair predicates

namespace {

// Whether the test holds at the quarter points of every edge of the tree (and at each edge's
// start when asked).
template <class TEST> bool holds_along_edges(const pkPOLY_PG& t, bool with_starts, TEST test) {
    return t.all_edges([&](const lpEDGE_PTR& ep) {
        const lPOLY_EDGE e = ep.poly->get_edge(ep.index);
        if (with_starts && !test(dPOINT(e.start_point())))
            return false;
        for (const double along : {0.25, 0.5, 0.75})
            if (!test(e.point_at(along)))
                return false;
        return true;
    });
}

} // namespace

bool lPOLY::contains_polygon(const lPOLY& b) const {
    if (this == &b || is_degenerate() || b.is_degenerate() || !b.box.is_inside(box))
        return false;
    lPOLY ca(*this), cb(b);
    const pkPOLY_PG ta(ca), tb(cb);
    // Not the loose nesting of polygon_inside, which takes a polygon whose boundary crosses this
    // one's as inside when most of its length is: b must lie wholly inside or on this boundary.
    const int cls = classify_polygon_against(tb, ta);
    if (cls == 0)
        return true;
    if (cls != 1 && cls != 4)
        return false;
    // Touching from inside (every vertex of b inside or on this boundary). Class 4 (as many
    // vertices as this one, all on its boundary, and the same box) is the same polygon unless
    // some of b runs inside (a circle touching the sides of its square).
    const auto outside_or_on_a = [&](const dPOINT& q) { return !ta.strictly_contains_dpoint(q); };
    if (cls == 4 && holds_along_edges(tb, false, outside_or_on_a))
        return false;
    // b's edges must not leave this polygon between their ends (an edge from one point of the
    // boundary to another can bridge a notch), nor this boundary pass into b.
    return holds_along_edges(tb, false, [&](const dPOINT& q) { return ta.contains_dpoint(q); }) &&
           holds_along_edges(ta, true,
                             [&](const dPOINT& q) { return !tb.strictly_contains_dpoint(q); });
}

bool polygons_cross(const lPOLY& a, const lPOLY& b) {
    if (a.box.is_disjoint(b.box))
        return false;
    return edge_contact_class(tree_of(a).get(), tree_of(b).get()) == 3;
}

bool lPOLY::overlaps(const lPOLY& b) const {
    if (box.interiors_disjoint(b.box) || is_degenerate() || b.is_degenerate())
        return false;
    const int cls = edge_contact_class(tree_of(*this).get(), tree_of(b).get());
    if (cls >= 2)
        return true;
    const lPOINT va = vertex_point(0), vb = b.vertex_point(0);
    return b.parity_test(va.x, va.y) != 0 || parity_test(vb.x, vb.y) != 0;
}

bool groups_apart(const lPOLYGROUP& a, const lPOLYGROUP& b) {
    if (group_box(a).is_disjoint(group_box(b)))
        return true;
    if (edge_contact_class(build_group_edge_tree(a).get(), build_group_edge_tree(b).get()) != 0)
        return false;
    return !first_vertex_inside(a, b) && !first_vertex_inside(b, a);
}

bool groups_overlap(const lPOLYGROUP& a, const lPOLYGROUP& b) {
    if (group_box(a).is_disjoint(group_box(b)))
        return false;
    if (edge_contact_class(build_group_edge_tree(a).get(), build_group_edge_tree(b).get()) != 0)
        return true;
    return first_vertex_inside(a, b) || first_vertex_inside(b, a);
}

bool polygon_between(const lPOLY& a, const pkPOLY_PG& outer, const pkPOLY_PG* inner) {
    if (!outer.poly || !a.box.is_inside(outer.poly->box))
        return false;
    if (inner && (!inner->poly || !inner->poly->box.is_inside(a.box)))
        return false;
    lPOLY copy(a);
    const pkPOLY_PG ta(copy);
    // One midpoint per edge catches an outer edge lying along the inner boundary and dipping in.
    return pkPOLY_PG::contains(outer, ta, 1) && (!inner || pkPOLY_PG::contains(ta, *inner, 1));
}

bool segment_touches_polygon(const lPOLY& a, const END_PTS& s) {
    if (a.is_degenerate() || s.bounding_box().is_disjoint(a.box))
        return false;
    lPOLY copy(a);
    const pkPOLY_PG t(copy);
    return t.contains_point(s.p1.x, s.p1.y) || t.contains_point(s.p2.x, s.p2.y) ||
           tree_meets_segment(t, s);
}

bool group_touches_segment(const lPOLYGROUP& g, const END_PTS& s) {
    if (!g.polygons || s.bounding_box().is_disjoint(g.polygons->box))
        return false;
    if (g.contains_point(s.p1.x, s.p1.y) || g.contains_point(s.p2.x, s.p2.y))
        return true;
    pkPOLY_PG t;
    t.root = build_group_edge_tree(g);
    t.poly = g.polygons;
    return tree_meets_segment(t, s);
}

bool chain_touches_segment(const lPOLYGROUP_CHAIN& chain, const END_PTS& s) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        if (group_touches_segment(*g, s))
            return true;
    return false;
}

bool polygon_edge_meets_box(const lPOLY& a, const lRECT& r) {
    if (a.is_degenerate() || a.box.is_disjoint(r))
        return false;
    return any_edge_meets_box(a, r);
}

bool group_edge_meets_box(const lPOLYGROUP& g, const lRECT& r) {
    for (const lPOLY* p = g.polygons; p; p = p->next)
        if (!p->box.is_disjoint(r) && polygon_edge_meets_box(*p, r))
            return true;
    return false;
}

bool lPOLY::has_crossings(bool vertex_contact) const {
    g_intersection_point = lPOINT::invalid();
    if (is_degenerate())
        return false;
    const std::unique_ptr<BBNODE> t = build_edge_tree(*this);
    return edge_trees_intersect(t.get(), t.get(), vertex_contact);
}

bool lPOLYGROUP::has_crossings(bool vertex_contact) const {
    g_intersection_point = lPOINT::invalid();
    const std::unique_ptr<BBNODE> t = build_group_edge_tree(*this);
    return edge_trees_intersect(t.get(), t.get(), vertex_contact);
}

bool lPOLYGROUP_CHAIN::has_crossings(bool vertex_contact) const {
    for (const lPOLYGROUP* g = head; g; g = g->next)
        if (g->has_crossings(vertex_contact))
            return true;
    return false;
}

bool polygons_match_within(const lPOLY& a, uint32_t tolerance, const lPOLY& b) {
    tolerance = std::max<uint32_t>(tolerance, 5);
    if (a.is_degenerate() || b.is_degenerate() || !boxes_near(a.box, b.box, tolerance))
        return false;
    const std::unique_ptr<BBNODE> ta = build_edge_tree(a), tb = build_edge_tree(b);
    return vertices_within_tree(b, ta.get(), tolerance) &&
           vertices_within_tree(a, tb.get(), tolerance);
}

bool groups_match_within(const lPOLYGROUP& a, uint32_t tolerance, const lPOLYGROUP& b) {
    tolerance = std::max<uint32_t>(tolerance, 5);
    if (!a.polygons || !b.polygons || !boxes_near(a.polygons->box, b.polygons->box, tolerance))
        return false;
    int ha = 0, hb = 0;
    for (const lPOLY* h = a.holes(); h; h = h->next)
        ++ha;
    for (const lPOLY* h = b.holes(); h; h = h->next)
        ++hb;
    if (ha != hb)
        return false;
    const std::unique_ptr<BBNODE> ta = build_group_edge_tree(a), tb = build_group_edge_tree(b);
    for (const lPOLY* p = a.polygons; p; p = p->next)
        if (!vertices_within_tree(*p, tb.get(), tolerance))
            return false;
    for (const lPOLY* p = b.polygons; p; p = p->next)
        if (!vertices_within_tree(*p, ta.get(), tolerance))
            return false;
    return true;
}
