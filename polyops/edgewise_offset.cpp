#include "polyops/edgewise_offset.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/edge_intersection.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/group_chain_repair.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180;

using Edges = std::vector<lPOLY_EDGE>;

double dist(lPOINT a, lPOINT b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

bool valid_point(lPOINT p) {
    return !p.is_invalid() && poly_coord_valid(p.x) && poly_coord_valid(p.y);
}

// Of the (up to two) points, the valid one nearest to `near`.
lPOINT nearest_of(const END_PTS& pts, lPOINT near) {
    lPOINT best = lPOINT::invalid();
    for (const lPOINT& p : {pts.p1, pts.p2})
        if (valid_point(p) && (best.is_invalid() || dist(p, near) < dist(best, near)))
            best = p;
    return best;
}

// The crossing of two edges, the one nearer the first edge's end; invalid when they do not
// meet.
lPOINT edges_meeting_point(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return nearest_of(intersect_edges(a, b), a.end_point());
}

// The arc about `corner` from p to q, counter-clockwise for a move to the right; the chord when
// no integer arc fits.
lPOLY_EDGE joint_arc(lPOINT p, lPOINT q, lPOINT corner, int32_t d) {
    lPOLY_EDGE e = arc_edge_about(corner, p, q, d >= 0);
    e.flags |= EDGE_JOINT_ARC;
    return e;
}

// A copy moved by d; false when it cannot move (an arc turning inside out).
bool moved_copy(const lPOLY_EDGE& e, int32_t d, lPOLY_EDGE& out) {
    out = e;
    return out.offset(d);
}

// The side test of a candidate corner against a moved arc: with u the point relative to the
// centre and r the arc's stored end k (relative), the point passes when (u x r < 0) differs
// from (ccw == k).
bool passes_side_test(const lPOLY_EDGE& arc, lPOINT p, int k) {
    const lPOINT r = k == 1 ? arc.end : arc.start;
    const int64_t ux = int64_t(p.x) - arc.centre.x, uy = int64_t(p.y) - arc.centre.y;
    const bool t = uy * r.x - ux * r.y < 0;
    return t != (arc.is_ccw() == (k == 1));
}

// The carriers of the moved edges intersected, as the sharp corner of a joint wants it: the
// first crossing for two straight edges, else the one nearer the middle of the gap, which must
// lie on a moved arc (within 1.0) or on its side of the arc's end (start for B').
lPOINT offset_meeting_point(const lPOLY_EDGE& am, const lPOLY_EDGE& bm) {
    const END_PTS x = edge_carrier(am).intersect(edge_carrier(bm));
    if ((!am.is_arc() && !bm.is_arc()) || !valid_point(x.p1))
        return valid_point(x.p1) ? x.p1 : lPOINT::invalid();
    lPOINT p = x.p1;
    if (valid_point(x.p2)) {
        const lPOINT a = am.end_point(), b = bm.start_point();
        const lPOINT mid{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
        p = nearest_of(x, mid);
    }
    if (am.is_arc() && !am.is_near_point(p, 1.0) && !passes_side_test(am, p, 1))
        return lPOINT::invalid();
    if (bm.is_arc() && !bm.is_near_point(p, 1.0) && !passes_side_test(bm, p, 0))
        return lPOINT::invalid();
    return p;
}

// Moves the end of the last output edge and the start of the next moved edge to p.
bool cursor_join(lPOLY_EDGE& last, lPOLY_EDGE& next, lPOINT p) {
    if (!valid_point(p))
        return false;
    last.move_end(1, p);
    next.move_end(0, p);
    return true;
}

// The point where the edge meets the circle of radius r about c, nearer `near` and within 1.0
// of the edge; invalid when none.
lPOINT edge_meets_circle(const lPOLY_EDGE& e, lPOINT c, double r, lPOINT near) {
    lPOLY_EDGE circle;
    circle.flags = EDGE_ARC | EDGE_CCW;
    circle.centre = c;
    const int32_t ri = int32_t(std::llround(r));
    circle.start = circle.end = lPOINT{ri, 0};
    circle.radius = ri;
    circle.quadrants = ARC_FULL_CIRCLE;
    const END_PTS x = edge_carrier(e).intersect(edge_carrier(circle));
    lPOINT best = lPOINT::invalid();
    for (const lPOINT& p : {x.p1, x.p2})
        if (valid_point(p) && e.is_near_point(p, 1.0) &&
            (best.is_invalid() || dist(p, near) < dist(best, near)))
            best = p;
    return best;
}

// The source chain of the polygon, in traversal form, with arcs split at the axes, shallow
// arcs flattened and arc pieces merged again.
EDGE_CHAIN source_chain(const lPOLY& poly) {
    EDGE_CHAIN s(poly, false);
    for (lPOLY_EDGE& e : s.edges) {
        e.from_clockwise_form();
        // The centre and the ends make the arc; a stored radius more than a unit off theirs
        // (a damaged vertex array) would move the arc somewhere else entirely.
        if (e.is_arc() && std::llabs(int64_t(e.radius) - e.max_end_radius()) > 1)
            e.fit_radius();
    }
    s.split_arcs();
    s.flatten();
    s.merge_arc_pieces();
    return s;
}

// Throws std::runtime_error, naming the edge, when an edge moved by d would leave the coordinate
// range (for an arc: any point of its circle), before anything is moved.
void require_moves_in_range(const EDGE_CHAIN& s, int32_t d) {
    for (const lPOLY_EDGE& e : s.edges) {
        const lPOINT a = e.start_point(), b = e.end_point();
        bool inside = true;
        if (e.is_arc()) {
            const int64_t r = e.is_ccw() ? int64_t(e.radius) + d : int64_t(e.radius) - d;
            inside = r <= 0 || (poly_coord_valid(e.centre.x - r) && poly_coord_valid(e.centre.x + r) &&
                                poly_coord_valid(e.centre.y - r) && poly_coord_valid(e.centre.y + r));
        } else {
            const double len = dist(a, b);
            const double nx = len > 0 ? (double(b.y) - a.y) / len * d : 0;
            const double ny = len > 0 ? -(double(b.x) - a.x) / len * d : 0;
            for (const lPOINT& p : {a, b})
                inside = inside && poly_coord_valid(std::llround(p.x + nx)) &&
                         poly_coord_valid(std::llround(p.y + ny));
        }
        if (!inside)
            throw std::runtime_error(
                "The edge-wise offset by " + std::to_string(d) + " moves the " +
                (e.is_arc() ? "arc" : "edge") + " from (" + std::to_string(a.x) + ", " +
                std::to_string(a.y) + ") to (" + std::to_string(b.x) + ", " +
                std::to_string(b.y) + ") beyond the coordinate range");
    }
}

// The edge before and after a position of a closed or open chain; end() when there is none.
template <typename It> It before_of(std::list<lPOLY_EDGE>& l, It it, bool open) {
    if (it != l.begin())
        return std::prev(it);
    return open ? l.end() : std::prev(l.end());
}
template <typename It> It after_of(std::list<lPOLY_EDGE>& l, It it, bool open) {
    auto n = std::next(it);
    if (n != l.end())
        return n;
    return open ? l.end() : l.begin();
}

// The carriers of the edges before and after a removed edge intersected; the before edge ends
// and the after edge starts at the crossing when it lies within `limit` of the removed edge.
bool offset_rejoin(lPOLY_EDGE& before, const lPOLY_EDGE& removed, lPOLY_EDGE& after,
                   uint32_t limit) {
    const lPOINT x =
        nearest_of(edge_carrier(before).intersect(edge_carrier(after)), before.end_point());
    if (!valid_point(x) || distance_to_edge(x, removed) > limit)
        return false;
    if (before.compare_positions(before.start_point(), x) > 0 ||
        after.compare_positions(x, after.end_point()) > 0)
        return false;
    before.move_end(1, x);
    after.move_end(0, x);
    return true;
}

// One pass of the inner-corner clean-up; true when the number of edges changed.
bool inner_corner_pass(EDGE_CHAIN& s, int32_t d) {
    const size_t before_count = s.size();
    const uint32_t ad = uint32_t(std::abs(int64_t(d)));
    auto& l = s.edges;
    for (auto a = l.begin(); a != l.end() && s.size() >= 2; ++a) {
        auto b = after_of(l, a, s.open);
        if (b == l.end() || b == a)
            break;
        double angle = 0;
        if (joint_kind(*a, *b, d >= 0, angle) != 2)
            continue;
        // Notch fix: a short edge whose far end projects onto the other edge is cut there.
        if (!a->is_arc() && edge_covers_point(a->start_point(), *b)) {
            const lPOINT p = edge_closest_point(*b, a->start_point().x, a->start_point().y);
            if (dist(a->start_point(), p) < 2.0 * ad) {
                *a = straight_edge(a->start_point(), p);
                b->move_end(0, p);
            }
        } else if (!b->is_arc() && edge_covers_point(b->end_point(), *a)) {
            const lPOINT p = edge_closest_point(*a, b->end_point().x, b->end_point().y);
            if (dist(b->end_point(), p) < 2.0 * ad) {
                a->move_end(1, p);
                *b = straight_edge(p, b->end_point());
            }
        }
        if (angle < 4.0)
            continue;
        if (s.size() < 3) {
            if (!s.open)
                continue;
            const bool a_short = edge_length_rounded(*a) <= int32_t(ad);
            const bool b_short = edge_length_rounded(*b) <= int32_t(ad);
            if (a_short)
                l.erase(a);
            else if (b_short)
                l.erase(b);
            break;
        }
        lPOLY_EDGE am, bm;
        bool remove_a = true;
        if (moved_copy(*a, d, am) && moved_copy(*b, d, bm)) {
            if (edge_length_rounded(*a) >= int32_t(ad) && edge_length_rounded(*b) >= int32_t(ad) &&
                valid_point(edges_meeting_point(am, bm)))
                continue;
            if (edge_length_rounded(bm) <= edge_length_rounded(am))
                remove_a = false;
        }
        if (remove_a) {
            auto q = before_of(l, a, s.open);
            if (q == l.end() || q == b)
                continue;
            if (a->length() < b->length() + q->length() && offset_rejoin(*q, *a, *b, ad)) {
                l.erase(a);
                break;
            }
        } else {
            auto n = after_of(l, b, s.open);
            if (n == l.end() || n == a)
                continue;
            if (b->length() < a->length() + n->length() && offset_rejoin(*a, *b, *n, ad)) {
                l.erase(b);
                break;
            }
        }
    }
    s.remove_degenerate();
    return s.size() != before_count;
}

// The joint between the last output edge (moved A) and the moved B, source edges a and b.
// Appends nothing for B itself; may append a joint arc. False only for an inner joint whose
// moved edges neither meet nor touch (the caller then looks one edge further).
bool join(Edges& out, lPOLY_EDGE& bm, const lPOLY_EDGE& a, const lPOLY_EDGE& b, int32_t d,
          bool round_corners, uint32_t limit) {
    lPOLY_EDGE& am = out.back();
    const lPOINT corner = a.end_point();
    double angle = 0;
    const int kind = joint_kind(a, b, d >= 0, angle);
    const double ad = std::fabs(double(d));
    if (kind == 1) {
        const bool spike = !a.is_arc() && !b.is_arc() && angle > 177.0;
        const lPOINT p = am.end_point(), q = bm.start_point();
        const bool wide = !dpoints_within(dPOINT(p.x, p.y), dPOINT(q.x, q.y), double(limit));
        if (spike || (round_corners && wide)) {
            out.push_back(joint_arc(p, q, corner, d));
            return true;
        }
        if (!cursor_join(am, bm, offset_meeting_point(am, bm)))
            out.push_back(joint_arc(p, q, corner, d));
        return true;
    }
    if (kind == 2) {
        if (cursor_join(am, bm, edges_meeting_point(am, bm)))
            return true;
        lPOINT x;
        if (!edges_touching_point(x, am, bm)) {
            x = nearest_of(edge_carrier(am).intersect(edge_carrier(bm)), am.end_point());
            if (valid_point(x) && !am.is_near_point(x, 1.0) && !bm.is_near_point(x, 1.0))
                x = lPOINT::invalid();
        }
        return cursor_join(am, bm, x);
    }
    if (am.end_point() == bm.start_point())
        return true;
    const double da = std::atan2(double(a.end.y) - a.start.y, double(a.end.x) - a.start.x) / DEG;
    const double db = std::atan2(double(b.start.y) - b.end.y, double(b.start.x) - b.end.x) / DEG;
    const bool reversal = !a.is_arc() && !b.is_arc() && std::fabs(da - db) <= 2.0;
    if (!reversal && cursor_join(am, bm, edges_meeting_point(am, bm)))
        return true;
    const lPOINT p = am.end_point(), q = bm.start_point();
    if (dist(p, q) <= ad)
        return true;
    // B' starts where it meets the circle of radius |d| about the corner (already there after
    // an exact reversal, where it only touches it); else A' ends where it meets it.
    auto on_circle = [&](lPOINT x) { return std::fabs(dist(x, corner) - ad) <= 1.0; };
    bool moved = false;
    const lPOINT qb = on_circle(q) ? q : edge_meets_circle(bm, corner, ad, q);
    if (valid_point(qb)) {
        bm.move_end(0, qb);
        moved = true;
    } else {
        const lPOINT pa = on_circle(p) ? p : edge_meets_circle(am, corner, ad, p);
        if (valid_point(pa)) {
            am.move_end(1, pa);
            moved = true;
        }
    }
    if (moved)
        out.push_back(joint_arc(am.end_point(), bm.start_point(), corner, d));
    return true;
}

// The output of the main pass: the moved edges with the source index of each (NO_SOURCE for
// a joint arc).
struct OUTPUT {
    static constexpr size_t NO_SOURCE = size_t(-1);
    Edges edges;
    std::vector<size_t> source;

    void push(const lPOLY_EDGE& e, size_t from) {
        edges.push_back(e);
        source.push_back(from);
    }
    // The last moved edge, and the joint arc before it.
    void drop_last() {
        edges.pop_back();
        source.pop_back();
        if (!edges.empty() && (edges.back().flags & EDGE_JOINT_ARC)) {
            edges.pop_back();
            source.pop_back();
        }
    }
};

// Walks the joints of the moved edges in order; an inner joint whose moved edges do not meet
// looks one source edge further: A' meeting C' skips B; B' meeting C' drops A'; otherwise the
// shorter of A' and B' goes (B skipped, or A' dropped and the walk stepping back).
Edges main_pass(const Edges& src, const Edges& moved, int32_t d, bool round_corners,
                uint32_t limit) {
    const size_t n = src.size();
    OUTPUT out;
    out.push(moved[0], 0);
    size_t a = 0, b = 1;
    for (size_t guard = 0; b < n && guard < 8 * n + 16; ++guard) {
        lPOLY_EDGE bm = moved[b];
        // Joint arcs join the output through join itself; keep the sources in step.
        const bool joined = join(out.edges, bm, src[a], src[b], d, round_corners, limit);
        out.source.resize(out.edges.size(), OUTPUT::NO_SOURCE);
        if (joined || b + 1 >= n) {
            out.push(bm, b);
            a = b++;
            continue;
        }
        const size_t c = b + 1;
        lPOLY_EDGE cm = moved[c];
        if (cursor_join(out.edges.back(), cm, edges_meeting_point(out.edges.back(), cm))) {
            out.push(cm, c);
            a = c;
            b = c + 1;
            continue;
        }
        const lPOINT y = edges_meeting_point(bm, cm);
        if (valid_point(y)) {
            out.drop_last();
            bm.move_end(1, y);
            cm.move_end(0, y);
            out.push(bm, b);
            out.push(cm, c);
            a = c;
            b = c + 1;
            continue;
        }
        if (edge_length_rounded(out.edges.back()) > edge_length_rounded(bm)) {
            b = c;
            continue;
        }
        out.drop_last();
        if (out.edges.empty()) {
            out.push(bm, b);
            a = b++;
            continue;
        }
        a = out.source.back() == OUTPUT::NO_SOURCE ? a : out.source.back();
    }
    return out.edges;
}

} // namespace

int joint_kind(const lPOLY_EDGE& a, const lPOLY_EDGE& b, bool side, double& angle) {
    angle = 0;
    const lPOINT p = a.end_point();
    if (p != b.start_point())
        return 0;
    const lPOINT u = a.tangent_at(p), v = b.tangent_at(p);
    const double cross = double(u.x) * v.y - double(u.y) * v.x;
    const double dot = double(u.x) * v.x + double(u.y) * v.y;
    angle = std::fabs(std::atan2(cross, dot)) / DEG;
    if (cross == 0 || angle <= 1.0)
        return 0;
    return ((cross < 0) == side) ? 2 : 1;
}

void lPOLY::offset_edgewise(int32_t distance, bool round_corners, uint32_t corner_limit) {
    EDGE_CHAIN s = source_chain(*this);
    require_moves_in_range(s, distance);
    for (int pass = 0; pass < 1000 && inner_corner_pass(s, distance); ++pass) {
    }
    const bool open = is_open();
    if (s.empty()) {
        EDGE_CHAIN none;
        none.open = open;
        assign_edge_chain(none);
        return;
    }
    // Gaps between consecutive edges are bridged.
    auto& l = s.edges;
    if (l.size() > 1)
        for (auto it = l.begin(); it != l.end(); ++it) {
            auto n = std::next(it);
            if (n == l.end()) {
                if (s.open)
                    break;
                n = l.begin();
            }
            if (it->end_point() != n->start_point())
                it = l.insert(std::next(it), straight_edge(it->end_point(), n->start_point()));
        }
    s.split_arcs();
    // Edges that cannot move go; an edge squeezed out between neighbours whose moved copies
    // cross goes too.
    for (auto it = l.begin(); it != l.end() && l.size() >= 3;) {
        lPOLY_EDGE m;
        if (!moved_copy(*it, distance, m)) {
            it = l.erase(it);
            continue;
        }
        auto n = after_of(l, it, s.open);
        auto mm = n == l.end() ? l.end() : after_of(l, n, s.open);
        lPOLY_EDGE mm_moved;
        if (mm != l.end() && mm != it && n != it && moved_copy(*mm, distance, mm_moved) &&
            valid_point(edges_meeting_point(m, mm_moved)) &&
            !valid_point(edges_meeting_point(*it, *mm))) {
            l.erase(n);
            continue;
        }
        ++it;
    }
    const Edges src(l.begin(), l.end());
    Edges out;
    std::vector<lPOLY_EDGE> moved;
    for (const lPOLY_EDGE& e : src) {
        lPOLY_EDGE m;
        if (moved_copy(e, distance, m))
            moved.push_back(m);
    }
    if (moved.size() != src.size() || src.empty()) {
        EDGE_CHAIN none;
        none.open = open;
        assign_edge_chain(none);
        return;
    }
    out = main_pass(src, moved, distance, round_corners, corner_limit);
    if (!s.open && src.size() >= 2 && out.size() >= 2) {
        lPOLY_EDGE first = out.front();
        join(out, first, src.back(), src.front(), distance, round_corners, corner_limit);
        out.front() = first;
    }
    EDGE_CHAIN result;
    for (lPOLY_EDGE& e : out) {
        e.flags &= ~EDGE_JOINT_ARC;
        if (!e.is_degenerate())
            result.edges.push_back(e);
    }
    result.open = open;
    if (open && result.size() > 1 &&
        result.edges.back().end_point() == result.edges.front().start_point())
        result.open = false;
    load_edge_chain(result, true);
}

void lPOLYGROUP_CHAIN::offset_edgewise(int32_t distance) {
    orient(true);
    for (lPOLYGROUP* g = head; g; g = g->next)
        for (lPOLY* p = g->polygons; p; p = p->next)
            p->offset_edgewise(distance, false, 0xFFFFFFFFu);
    repair_groups(*this, 0, 0, 0, 0);
}
