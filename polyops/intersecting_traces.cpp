#include "polyops/intersecting_traces.h"

#include "geometry/BOX_TREE.h"
#include "geometry/edge_intersection.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace {

// A pass of splits that never ends would mean that rounded crossing points keep moving; real
// layers settle in two or three passes.
constexpr int k_max_split_passes = 64;

// Arc pieces shorter than this (rounded) become their chords.
constexpr double k_shortest_arc_piece = 6.0;

bool on_circle(lPOINT p, const EDGE& circle) {
    const int64_t dx = int64_t(p.x) - circle.edge.centre.x;
    const int64_t dy = int64_t(p.y) - circle.edge.centre.y;
    const int64_t r = circle.edge.radius;
    return dx * dx + dy * dy == r * r;
}

std::vector<lPOINT> meeting_points(const EDGE& a, const EDGE& b) {
    return edge_meeting_points(a.edge, b.edge);
}

// Whether c crosses q at a point that is not one of q's ends (full circles: see the header).
bool crosses(const EDGE& q, const EDGE& c) {
    const std::vector<lPOINT> points = meeting_points(q, c);
    if (points.empty())
        return false;
    for (lPOINT p : points)
        if (!q.has_end(p))
            return true;
    if (c.is_circle())
        return !on_circle(q.start_point(), c) && !on_circle(q.end_point(), c);
    if (q.is_circle())
        return !on_circle(c.start_point(), q) && !on_circle(c.end_point(), q);
    return false;
}

// Clockwise angle from the arc's start to the point, in [0, 2 pi): the sweep of the arc from
// its start to the point.
double clockwise_angle(const EDGE& arc, lPOINT p) {
    lARC to_p = arc.as_arc();
    to_p.end = p - to_p.centre;
    to_p.update_quadrants();
    return to_p.start == to_p.end ? 0.0 : to_p.sweep_angle();
}

double position_along(const EDGE& e, lPOINT p) {
    if (e.is_arc())
        return clockwise_angle(e, p);
    const lPOINT s = e.start_point();
    return std::hypot(double(p.x) - s.x, double(p.y) - s.y);
}

// The piece of e from a to b (absolute points on e, in e's direction).
EDGE piece_of(const EDGE& e, lPOINT a, lPOINT b) {
    if (!e.is_arc())
        return EDGE::straight(END_PTS(a, b), e.region, e.item);
    lARC arc = e.as_arc();
    const uint8_t from_ccw = arc.quadrants & ARC_FROM_CCW;
    arc.start = a - arc.centre;
    arc.end = b - arc.centre;
    arc.update_quadrants();
    arc.quadrants |= from_ccw;
    EDGE out = EDGE::arc(arc, e.region, e.item);
    if (std::lround(out.length()) < k_shortest_arc_piece)
        return EDGE::straight(END_PTS(a, b), e.region, e.item);
    return out;
}

// BOX_TREE entries hold EDGE pointers into a list that outlives the tree.
void build_tree(BOX_TREE& tree, std::list<EDGE>& edges) {
    lRECT bounds;
    for (const EDGE& e : edges)
        bounds.include(e.box());
    tree.init(bounds, uint32_t(edges.size()));
    for (EDGE& e : edges)
        if (!e.is_invalid())
            tree.insert({nullptr, &e, e.box()});
}

} // namespace

bool split_edge_at_crossings(const EDGE& e, const EDGE& c, std::list<EDGE>& pieces) {
    if (e.is_circle() && c.is_circle() &&
        std::abs(double(e.edge.centre.x) - c.edge.centre.x) <= 2.0 &&
        std::abs(double(e.edge.centre.y) - c.edge.centre.y) <= 2.0)
        return false;
    std::vector<lPOINT> inside;
    for (lPOINT p : meeting_points(e, c))
        if (!e.has_end(p))
            inside.push_back(p);
    if (inside.empty())
        return false;
    if (inside.size() == 2 && position_along(e, inside[1]) < position_along(e, inside[0]))
        std::swap(inside[0], inside[1]);
    if (inside.size() == 1 && e.is_circle()) {
        // Two half circles, from the point to the opposite one and back.
        const lPOINT p = inside[0];
        const lPOINT opposite = e.edge.centre + e.edge.centre - p;
        pieces.push_back(piece_of(e, p, opposite));
        pieces.push_back(piece_of(e, opposite, p));
        return true;
    }
    lPOINT from = e.start_point();
    for (lPOINT p : inside) {
        pieces.push_back(piece_of(e, from, p));
        from = p;
    }
    pieces.push_back(piece_of(e, from, e.end_point()));
    return true;
}

void break_intersecting_traces(std::list<EDGE>& result, DBP_LIST& elements) {
    result.clear();
    std::list<EDGE> edges;
    for (const DBP& d : elements.items)
        edges.emplace_back(d);

    std::set<const ITEM_LINK*> crossed;
    std::set<const ITEM_LINK*> in_edge_set;
    std::list<EDGE> work;
    {
        BOX_TREE tree;
        build_tree(tree, edges);
        auto add_to_edge_set = [&](const EDGE& e) {
            if (in_edge_set.insert(e.item).second)
                work.push_back(e);
        };
        for (EDGE& e : edges) {
            if (e.is_invalid())
                continue;
            std::vector<const EDGE*> found;
            tree.query(e.box(), [&](BOX_TREE_ENTRY& entry) {
                const auto* c = static_cast<const EDGE*>(entry.item);
                if (c != &e && crosses(e, *c))
                    found.push_back(c);
            });
            if (found.empty())
                continue;
            crossed.insert(e.item);
            add_to_edge_set(e);
            for (const EDGE* c : found)
                add_to_edge_set(*c);
        }
    }
    if (work.empty()) {
        elements.items.clear();
        return;
    }

    for (int pass = 0; pass < k_max_split_passes; ++pass) {
        BOX_TREE tree;
        build_tree(tree, work);
        std::list<EDGE> next;
        bool split = false;
        for (EDGE& e : work) {
            if (crossed.count(e.item)) {
                std::list<EDGE> pieces;
                // The first item that really cuts the edge: a crossing that cannot split it
                // (concentric circles) must not hide one that can.
                tree.any_entry(
                    [&](BOX_TREE_ENTRY& entry) {
                        const auto* c = static_cast<const EDGE*>(entry.item);
                        return c != &e && crosses(e, *c) && split_edge_at_crossings(e, *c, pieces);
                    },
                    e.box());
                if (!pieces.empty()) {
                    next.splice(next.end(), pieces);
                    split = true;
                    continue;
                }
            }
            next.push_back(e);
        }
        work.swap(next);
        if (!split)
            break;
    }

    // Elements whose one edge came through unchanged (crossed only where no cut is possible)
    // are not broken.
    std::map<const ITEM_LINK*, std::vector<const EDGE*>> pieces_of;
    for (const EDGE& e : work)
        if (crossed.count(e.item))
            pieces_of[e.item].push_back(&e);
    std::set<const ITEM_LINK*> broken;
    for (const EDGE& original : edges) {
        const auto it = pieces_of.find(original.item);
        if (it == pieces_of.end())
            continue;
        const EDGE& first = *it->second.front();
        if (it->second.size() > 1 || first.is_arc() != original.is_arc() ||
            first.edge.start != original.edge.start || first.edge.end != original.edge.end)
            broken.insert(original.item);
    }
    DBP_LIST out;
    for (const DBP& d : elements.items)
        if (broken.count(d.item))
            out.items.push_back(d);
    elements.items.swap(out.items);
    for (EDGE& e : work)
        if (broken.count(e.item))
            result.push_back(e);
}

void find_crossing_elements(DBP_LIST& elements, bool at_neither_end) {
    std::list<EDGE> edges;
    for (const DBP& d : elements.items)
        edges.emplace_back(d);
    BOX_TREE tree;
    build_tree(tree, edges);
    elements.items.clear();
    for (EDGE& q : edges) {
        if (q.is_invalid())
            continue;
        const bool hit = tree.any_entry(
            [&](BOX_TREE_ENTRY& entry) {
                const auto* c = static_cast<const EDGE*>(entry.item);
                if (c == &q || c->item == q.item)
                    return false;
                for (lPOINT p : meeting_points(q, *c))
                    if (!q.has_end(p) && !(at_neither_end && c->has_end(p)))
                        return true;
                return false;
            },
            q.box());
        if (hit)
            elements.items.push_back(q.element());
    }
}
