// Self-crossing split: the edge split at a polygon's own crossings, the directed-edge walk that
// takes the cut ring apart into loops, the recursive split into simple pieces and the clean-up
// of a group into valid groups.

#include "polyops/self_crossing_split.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_intersection.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DUPLICATE_VERTICES.h"
#include "polyops/group_polygons.h"
#include "polyops/junction_loops.h"
#include "polyops/set_operations.h"
#include "polysets/BBNODE.h"
#include "polysets/edge_contacts.h"
#include "polysets/pkPOLY.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

bool point_less(const lPOINT& a, const lPOINT& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

int64_t squared_distance(lPOINT a, lPOINT b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The pieces of edge e cut at the points (its own ends already removed), in order along e.
void cut_edge(const lPOLY_EDGE& e, std::vector<lPOINT>& points, EDGE_CHAIN& out) {
    const lPOINT s = e.start_point();
    points.push_back(s);
    points.push_back(e.end_point());
    // Stored arcs lie within one quadrant, so the chord from the start grows along the edge.
    std::sort(points.begin(), points.end(), [s](const lPOINT& a, const lPOINT& b) {
        const int64_t da = squared_distance(a, s), db = squared_distance(b, s);
        return da != db ? da < db : point_less(a, b);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        lPOLY_EDGE piece = e;
        piece.move_end(0, points[k]);
        piece.move_end(1, points[k + 1]);
        out.append_edge(piece);
    }
}

// One way out of a repeated vertex: the polygon's edge at pos, walked forwards or backwards.
struct DIRECTED_EDGE {
    int32_t pos = 0;
    bool reversed = false;
};

class DIRECTED_EDGE_ARRAY {
public:
    explicit DIRECTED_EDGE_ARRAY(const lPOLY& poly) : poly_(poly) {}

    lPOINT start_of(const DIRECTED_EDGE& d) const {
        return d.reversed ? poly_.vertex_point(poly_.next_vertex_index(d.pos))
                          : poly_.vertex_point(d.pos);
    }
    lPOLY_EDGE edge_of(const DIRECTED_EDGE& d) const {
        lPOLY_EDGE e = poly_.get_edge(d.pos);
        if (d.reversed)
            e.reverse();
        return e;
    }
    uint32_t exit_angle(const DIRECTED_EDGE& d) const {
        const lPOLY_EDGE e = edge_of(d);
        const lPOINT t = e.tangent_at(e.start_point());
        return pseudo_angle(t.x, t.y);
    }
    // Start point, then pos, then the forward direction first: a total order.
    bool less(const DIRECTED_EDGE& a, const DIRECTED_EDGE& b) const {
        const lPOINT pa = start_of(a), pb = start_of(b);
        if (pa != pb)
            return point_less(pa, pb);
        if (a.pos != b.pos)
            return a.pos < b.pos;
        return !a.reversed && b.reversed;
    }
    void sort() {
        std::sort(items.begin(), items.end(),
                  [this](const DIRECTED_EDGE& a, const DIRECTED_EDGE& b) { return less(a, b); });
    }
    // The first entry starting at p, or items.size().
    size_t first_at(lPOINT p) const {
        auto it = std::lower_bound(
            items.begin(), items.end(), p,
            [this](const DIRECTED_EDGE& d, const lPOINT& q) { return point_less(start_of(d), q); });
        return it != items.end() && start_of(*it) == p ? size_t(it - items.begin()) : items.size();
    }
    DIRECTED_EDGE take(size_t index) {
        const DIRECTED_EDGE d = items[index];
        items.erase(items.begin() + std::ptrdiff_t(index));
        return d;
    }
    void remove(const DIRECTED_EDGE& d) {
        auto it = std::lower_bound(
            items.begin(), items.end(), d,
            [this](const DIRECTED_EDGE& a, const DIRECTED_EDGE& b) { return less(a, b); });
        if (it != items.end() && it->pos == d.pos && it->reversed == d.reversed)
            items.erase(it);
    }

    std::vector<DIRECTED_EDGE> items;

private:
    const lPOLY& poly_;
};

} // namespace

bool split_at_self_crossings(lPOLY& poly, uint32_t mode) {
    (void)mode; // the pieces are written back in ring order; no re-linking is needed
    if (poly.count < 3 || poly.is_degenerate())
        return false;
    END_SNAP_TOLERANCE_SCOPE snap(0.65);
    const std::unique_ptr<BBNODE> tree = build_edge_tree(poly);
    EDGE_CHAIN pieces;
    bool split = false;
    std::vector<lPOINT> points;
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOLY_EDGE e = poly.get_edge(i);
        points.clear();
        BBNODE::any_leaf_in_box(tree.get(), e.bounding_box(), [&](const lpEDGE_PTR& other) {
            if (other.index == i)
                return false;
            const END_PTS m = intersect_edges_rounded(e, poly.get_edge(other.index));
            for (const lPOINT& p : {m.p1, m.p2})
                if (!p.is_invalid() && p != e.start_point() && p != e.end_point())
                    points.push_back(p);
            return false;
        });
        if (points.empty()) {
            pieces.append_edge(e);
            continue;
        }
        split = true;
        cut_edge(e, points, pieces);
    }
    if (!split)
        return false;
    lPOLY rebuilt;
    rebuilt.load_edge_chain(pieces, false);
    rebuilt.normalize(6, 3);
    lPOLY* const keep_next = poly.next;
    poly.take_contents(rebuilt);
    poly.next = keep_next;
    poly.flags &= ~uint32_t(POLY_NOT_OWNED);
    return true;
}

std::list<lPOLY> split_at_crossings(const lPOLY& poly) {
    std::list<lPOLY> out;
    lPOLY copy(poly);
    copy.next = nullptr;
    if (split_at_self_crossings(copy, 0))
        out.push_back(std::move(copy));
    return out;
}

namespace {

// The repeated vertex that comes first in the ring, or the invalid point.
lPOINT first_repeated_vertex(const lPOLY& poly) {
    const DUPLICATE_VERTICES<POINT_AND_POS> table(poly);
    const POINT_AND_POS* first = nullptr;
    for (const POINT_AND_POS& v : table)
        if (!first || v.position < first->position)
            first = &v;
    return first ? first->point : lPOINT::invalid();
}

} // namespace

bool first_self_crossing(const lPOLYGROUP& group, lPOINT& where) {
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        if (p->count < 3)
            continue;
        lPOINT found = first_repeated_vertex(*p);
        if (found.is_invalid()) {
            // Crossings become vertices the cut ring passes twice.
            const std::list<lPOLY> cut = split_at_crossings(*p);
            if (!cut.empty())
                found = first_repeated_vertex(cut.front());
        }
        if (!found.is_invalid()) {
            where = found;
            return true;
        }
    }
    return false;
}

std::list<lPOLY> split_crossing_loops(const lPOLY& poly) {
    std::list<lPOLY> result;
    const DUPLICATE_VERTICES<POINT_AND_POS> table(poly);
    if (table.empty())
        return result;
    DIRECTED_EDGE_ARRAY array(poly);
    for (const POINT_AND_POS& v : table) {
        array.items.push_back({v.position, false});
        array.items.push_back({poly.prev_vertex_index(v.position), true});
    }
    array.sort();
    // Each walk takes at least one entry out, and no walk passes an edge twice.
    const size_t edge_limit = size_t(poly.count) + 2;
    while (!array.items.empty()) {
        size_t start_index = array.items.size() - 1;
        for (size_t k = 0; k < array.items.size(); ++k)
            if (!poly.turns_clockwise_at(poly.next_vertex_index(array.items[k].pos))) {
                start_index = k;
                break;
            }
        DIRECTED_EDGE current = array.take(start_index);
        const lPOINT start = array.start_of(current);
        EDGE_CHAIN walk;
        JUNCTIONS junctions(walk, true);
        for (size_t steps = 0; steps < edge_limit; ++steps) {
            const lPOLY_EDGE e = array.edge_of(current);
            walk.append_edge(e);
            // An edge is walked once: its other direction may start no later walk.
            array.remove({current.pos, !current.reversed});
            const lPOINT end = e.end_point();
            if (end == start)
                break;
            DIRECTED_EDGE natural{current.reversed ? poly.prev_vertex_index(current.pos)
                                                   : poly.next_vertex_index(current.pos),
                                  current.reversed};
            const size_t first = array.first_at(end);
            if (first == array.items.size()) {
                current = natural;
                continue;
            }
            // Leave by the exit met first when sweeping clockwise from the way back: the
            // sharpest left turn. The way back is the arriving edge's tangent at the junction.
            lPOLY_EDGE back_edge = e;
            back_edge.reverse();
            const lPOINT bt = back_edge.tangent_at(end);
            const uint32_t back = pseudo_angle(bt.x, bt.y);
            size_t best = first;
            bool found = false;
            uint32_t best_d = 0;
            for (size_t k = first; k < array.items.size() && array.start_of(array.items[k]) == end;
                 ++k) {
                if (array.items[k].pos == current.pos)
                    continue;
                const uint32_t d = back - array.exit_angle(array.items[k]);
                if (!found || d < best_d) {
                    best = k;
                    best_d = d;
                    found = true;
                }
                if (d == 0)
                    break;
            }
            current = array.take(best);
            junctions.visit(end);
        }
        for (lPOLY& loop : junctions.loops)
            result.push_back(std::move(loop));
        lPOLY last = polygon_from_loop(walk, &start);
        if (!last.is_degenerate())
            result.push_back(std::move(last));
    }
    return result;
}

std::list<lPOLY> split_self_intersections(const lPOLY& poly, uint32_t tolerance) {
    std::list<lPOLY> out;
    if (!poly.has_crossings(false))
        return out;
    lPOLY p(poly);
    p.next = nullptr;
    if (p.is_degenerate())
        return out;
    tidy(p, tolerance);
    out = split_crossing_loops(p);
    if (out.empty())
        out.push_back(std::move(p));
    return out;
}

void split_into_simple_pieces(std::list<lPOLY>& out, lPOLY& poly, int32_t& depth) {
    std::list<lPOLY> pieces = split_self_intersections(poly, 10);
    if (pieces.empty()) {
        lPOLY moved;
        moved.take_contents(poly);
        out.push_back(std::move(moved));
        return;
    }
    --depth;
    for (lPOLY& piece : pieces) {
        if (depth <= 0) {
            out.push_back(std::move(piece));
            continue;
        }
        if (piece.is_thin(5, 4))
            continue;
        int32_t d = depth;
        split_into_simple_pieces(out, piece, d);
    }
}

std::list<lPOLY> split_into_simple(const lPOLY& poly) {
    std::list<lPOLY> out;
    lPOLY copy(poly);
    copy.next = nullptr;
    int32_t depth = SIMPLE_PIECES_DEPTH;
    split_into_simple_pieces(out, copy, depth);
    out.remove_if([](const lPOLY& p) { return p.is_degenerate(); });
    return out;
}

namespace {

double group_area(const lPOLYGROUP& g) {
    return std::abs(g.area());
}

// The area of a and b in common (copies of both are intersected).
double common_area(const lPOLYGROUP& a, const lPOLYGROUP& b) {
    pkPOLY pa(std::make_unique<lPOLYGROUP>(a));
    pkPOLY pb(std::make_unique<lPOLYGROUP>(b));
    lPOLYGROUP_CHAIN common;
    intersect_groups(pa, common, pb);
    return std::abs(common.area());
}

bool boundaries_meet(const lPOLYGROUP& a, const lPOLYGROUP& b) {
    if (!a.outline() || !b.outline() || a.outline()->box.is_disjoint(b.outline()->box))
        return false;
    const std::unique_ptr<BBNODE> ta = build_group_edge_tree(a);
    const std::unique_ptr<BBNODE> tb = build_group_edge_tree(b);
    return edge_trees_meet(ta.get(), tb.get());
}

} // namespace

lPOLYGROUP_CHAIN clean_up_group(const lPOLYGROUP& group) {
    // The outline's pieces are material, read even-odd among themselves by the grouping; the
    // holes' pieces, read even-odd among themselves too, are cut out of them afterwards. (Taken
    // as groups beside the outline's, a hole lying less than 70 % inside it would have stayed
    // material.)
    lPOLYGROUP_CHAIN chain, holes;
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        lPOLY copy(*p);
        copy.next = nullptr;
        std::list<lPOLY> pieces;
        int32_t depth = SIMPLE_PIECES_DEPTH;
        split_into_simple_pieces(pieces, copy, depth);
        for (lPOLY& piece : pieces)
            if (!piece.is_degenerate())
                (p == group.polygons ? chain : holes)
                    .push_front(new_poly_group(new lPOLY(std::move(piece))));
    }
    if (chain.is_empty()) {
        chain.assign_group(group);
        return chain;
    }
    group_polygons(chain, 5, true);
    if (chain.is_empty())
        return chain;
    lPOLYGROUP_CHAIN result;
    std::unique_ptr<lPOLYGROUP> current(chain.detach_largest());
    while (lPOLYGROUP* taken = chain.pop_front()) {
        std::unique_ptr<lPOLYGROUP> h(taken);
        const double ha = group_area(*h);
        if (!current || ha <= 0 || !boundaries_meet(*current, *h) ||
            common_area(*current, *h) / ha <= 0.7) {
            result.push_front(h.release());
            continue;
        }
        pkPOLY a(std::make_unique<lPOLYGROUP>(*current));
        pkPOLY b(std::move(h));
        std::list<lPOLYGROUP*> pieces;
        const int r = subtract_group(pieces, a, b);
        if (r == 0) {
            // Nothing in common after all: both stay.
            result.push_front(b.group.release());
            continue;
        }
        if (r == 1 || pieces.empty()) {
            // Nothing of the current group is left: the rest goes as it is.
            free_poly_group_list(pieces);
            current.reset();
            continue;
        }
        lPOLYGROUP_CHAIN rest;
        rest.push_list_values(pieces);
        current.reset(rest.detach_largest());
        result.splice_front(rest.head);
        rest.head = nullptr;
    }
    if (current)
        result.push_front(current.release());
    // Loops split at one junction may touch there, so an outline and its holes can meet at
    // two points: the engine's union of the groups takes such a group apart into valid ones.
    result.orient(true);
    lPOLYGROUP_CHAIN united(combine_groups(result.head, nullptr, SET_CLEAN_OUTLINE));
    if (!holes.is_empty()) {
        holes.orient(true);
        lPOLYGROUP_CHAIN cut(combine_groups(holes.head, nullptr, SET_UNION));
        united = lPOLYGROUP_CHAIN(combine_groups(united.head, cut.head, SET_DIFFERENCE));
    }
    // Groups whose outline encloses nothing hold no area.
    united.remove_if_fn([](lPOLYGROUP* g) {
        const lPOLY* o = g->outline();
        return !o || o->count < 2 || o->is_degenerate();
    });
    return united;
}
