#include "geometry/path_offset.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using Edges = std::vector<lPOLY_EDGE>;

Edges traversal_edges(const lPOLY& poly) {
    const EDGE_CHAIN chain(poly, false);
    Edges out;
    out.reserve(chain.size());
    for (lPOLY_EDGE e : chain.edges) {
        e.from_clockwise_form();
        if (!e.is_degenerate())
            out.push_back(e);
    }
    return out;
}

void drop_degenerate(Edges& edges) {
    edges.erase(std::remove_if(edges.begin(), edges.end(),
                               [](const lPOLY_EDGE& e) { return e.is_degenerate(); }),
                edges.end());
}

lPOLY_EDGE straight_edge(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

int64_t chebyshev(lPOINT a, lPOINT b) {
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}

double distance_between(lPOINT a, lPOINT b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The arc about v from p to q in the given sense; the chord when no integer arc fits.
lPOLY_EDGE round_join(lPOINT v, lPOINT p, lPOINT q, bool ccw) {
    lPOLY_EDGE e;
    e.flags = EDGE_ARC | (ccw ? EDGE_CCW : 0u);
    e.centre = v;
    e.start = p - v;
    e.end = q - v;
    try {
        e.complete_arc();
    } catch (const std::runtime_error&) {
        return straight_edge(p, q);
    }
    return e;
}

// Of the two points, the valid one nearest to v (the invalid point when neither is).
lPOINT nearest_valid(const END_PTS& m, lPOINT v) {
    lPOINT best = lPOINT::invalid();
    double best_d = 0;
    for (const lPOINT& p : {m.p1, m.p2}) {
        if (p.is_invalid())
            continue;
        const double dist = distance_between(p, v);
        if (best.is_invalid() || dist < best_d) {
            best = p;
            best_d = dist;
        }
    }
    return best;
}

// Extends a and b along their carriers to a sharp corner near v; false when the corner would
// lie farther than 2 |d| from v.
bool sharp_corner(lPOLY_EDGE& a, lPOLY_EDGE& b, lPOINT v, int32_t d) {
    const lPOINT p = nearest_valid(edge_carrier(a).intersect(edge_carrier(b)), v);
    if (p.is_invalid() || !poly_coord_valid(p.x) || !poly_coord_valid(p.y) ||
        distance_between(p, v) > 2.0 * std::fabs(double(d)) + 1.0)
        return false;
    a.move_end(1, p);
    b.move_end(0, p);
    return true;
}

// Connects the offset edges a and b that followed each other at the original vertex v: a round
// join (or sharp corner) where they part, a cut at their meeting point where they overlap, and
// otherwise a detour through v that leaves a loop for the loop removal.
void join(lPOLY_EDGE& a, lPOLY_EDGE& b, lPOINT v, int32_t d, bool round_corners, Edges& between) {
    const lPOINT p = a.end_point(), q = b.start_point();
    if (p == q)
        return;
    const lPOINT ta = a.tangent_at(p), tb = b.tangent_at(q);
    double cross = double(ta.x) * tb.y - double(ta.y) * tb.x;
    const double dot = double(ta.x) * tb.x + double(ta.y) * tb.y;
    // Ends that rounding left apart by a unit or two belong together.
    if (chebyshev(p, q) <= 2 || (cross == 0 && dot > 0)) {
        between.push_back(straight_edge(p, q));
        return;
    }
    // A full reversal parts on the offset side.
    if (cross == 0)
        cross = d > 0 ? 1.0 : -1.0;
    if ((cross > 0) == (d > 0)) {
        if (!round_corners && sharp_corner(a, b, v, d))
            return;
        between.push_back(round_join(v, p, q, cross > 0));
        return;
    }
    const lPOINT m = nearest_valid(intersect_edges(a, b), v);
    if (!m.is_invalid()) {
        a.move_end(1, m);
        b.move_end(0, m);
        return;
    }
    between.push_back(straight_edge(p, v));
    between.push_back(straight_edge(v, q));
}

// Every edge moved sideways by d and the neighbours joined; loops are left in.
Edges raw_offset(const Edges& edges, bool closed, int32_t d, bool round_corners) {
    Edges moved;
    std::vector<lPOINT> corners; // the original vertex each moved edge starts from
    for (const lPOLY_EDGE& e : edges) {
        lPOLY_EDGE o = e;
        if (!o.offset(d) || o.is_degenerate())
            continue;
        moved.push_back(o);
        corners.push_back(e.start_point());
    }
    Edges out;
    if (moved.empty())
        return out;
    out.reserve(moved.size() * 2);
    for (size_t k = 0; k < moved.size(); ++k) {
        Edges between;
        if (k > 0)
            join(out.back(), moved[k], corners[k], d, round_corners, between);
        out.insert(out.end(), between.begin(), between.end());
        out.push_back(moved[k]);
    }
    if (closed && out.size() > 1) {
        Edges between;
        join(out.back(), out.front(), corners[0], d, round_corners, between);
        out.insert(out.end(), between.begin(), between.end());
    }
    drop_degenerate(out);
    return out;
}

lPOLY polygon_of(const Edges& edges, bool open) {
    EDGE_CHAIN chain;
    chain.open = open;
    chain.edges.assign(edges.begin(), edges.end());
    lPOLY poly;
    poly.assign_edge_chain(chain);
    return poly;
}

// The pairs of edges, not neighbours along the chain, whose boxes overlap; found by a sweep over
// the boxes sorted by their left side. Sorted by first, then second edge.
std::vector<std::pair<size_t, size_t>> candidate_pairs(const Edges& edges, bool closed) {
    const size_t n = edges.size();
    std::vector<lRECT> boxes(n);
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) {
        boxes[k] = edges[k].bounding_box();
        order[k] = k;
    }
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return boxes[a].xmin < boxes[b].xmin; });
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t a = 0; a < n; ++a) {
        const lRECT& box = boxes[order[a]];
        for (size_t b = a + 1; b < n && boxes[order[b]].xmin <= box.xmax; ++b) {
            const size_t lo = std::min(order[a], order[b]), hi = std::max(order[a], order[b]);
            if (hi < lo + 2 || (closed && lo == 0 && hi == n - 1))
                continue;
            if (!box.is_disjoint(boxes[order[b]]))
                pairs.push_back({lo, hi});
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Distance from the edge's traversal start to p (a point of the edge) along the edge.
double position_along(const lPOLY_EDGE& e, lPOINT p) {
    const lPOINT s = e.start_point();
    if (!e.is_arc()) {
        const double dx = double(e.end.x) - s.x, dy = double(e.end.y) - s.y;
        const double len = std::hypot(dx, dy);
        return len > 0 ? ((double(p.x) - s.x) * dx + (double(p.y) - s.y) * dy) / len : 0.0;
    }
    const double a0 = std::atan2(double(s.y) - e.centre.y, double(s.x) - e.centre.x);
    const double a1 = std::atan2(double(p.y) - e.centre.y, double(p.x) - e.centre.x);
    double sweep = e.is_ccw() ? a1 - a0 : a0 - a1;
    while (sweep < 0)
        sweep += 2 * M_PI;
    while (sweep >= 2 * M_PI)
        sweep -= 2 * M_PI;
    return sweep * e.radius;
}

// One piece of the chain cut at its crossings, with the crossing it ends at (-1: none).
struct PIECE {
    lPOLY_EDGE edge;
    int node = -1;
};

// The chain cut at every crossing of two of its edges; crossings at one point share a node.
std::vector<PIECE> cut_at_crossings(const Edges& edges, bool closed) {
    std::vector<std::vector<std::pair<double, int>>> cuts(edges.size());
    std::vector<lPOINT> nodes;
    std::map<std::pair<int32_t, int32_t>, int> node_at;
    auto node_of = [&](lPOINT p) {
        const auto [it, added] = node_at.try_emplace({p.x, p.y}, int(nodes.size()));
        if (added)
            nodes.push_back(p);
        return it->second;
    };
    for (const auto& [lo, hi] : candidate_pairs(edges, closed)) {
        const END_PTS m = intersect_edges(edges[lo], edges[hi]);
        for (const lPOINT& p : {m.p1, m.p2}) {
            if (p.is_invalid())
                continue;
            const int node = node_of(p);
            cuts[lo].push_back({position_along(edges[lo], p), node});
            cuts[hi].push_back({position_along(edges[hi], p), node});
        }
    }
    std::vector<PIECE> pieces;
    pieces.reserve(edges.size() + nodes.size() * 2);
    for (size_t k = 0; k < edges.size(); ++k) {
        std::sort(cuts[k].begin(), cuts[k].end());
        lPOLY_EDGE rest = edges[k];
        for (const auto& [pos, node] : cuts[k]) {
            lPOLY_EDGE piece = rest;
            piece.move_end(1, nodes[size_t(node)]);
            rest.move_end(0, nodes[size_t(node)]);
            pieces.push_back({piece, node});
        }
        pieces.push_back({rest, -1});
    }
    return pieces;
}

// Walks the cut chain; each time it comes back to a crossing it passed before, the stretch since
// then is a loop, which `take_loop` may claim (true: it is cut out of the chain). Returns what
// remains of the chain.
Edges walk_loops(const std::vector<PIECE>& pieces,
                 const std::function<bool(const Edges&)>& take_loop) {
    std::vector<PIECE> stack;
    std::vector<long> seen; // per node: stack size when it was passed, -1 when not on the stack
    for (const PIECE& piece : pieces) {
        stack.push_back(piece);
        if (piece.node < 0)
            continue;
        if (size_t(piece.node) >= seen.size())
            seen.resize(size_t(piece.node) + 1, -1);
        const long at = seen[size_t(piece.node)];
        if (at < 0 || at > long(stack.size())) {
            seen[size_t(piece.node)] = long(stack.size());
            continue;
        }
        Edges loop;
        for (size_t k = size_t(at); k < stack.size(); ++k)
            if (!stack[k].edge.is_degenerate())
                loop.push_back(stack[k].edge);
        if (loop.empty() || take_loop(loop)) {
            for (size_t k = size_t(at); k < stack.size(); ++k)
                if (stack[k].node >= 0 && seen[size_t(stack[k].node)] > at)
                    seen[size_t(stack[k].node)] = -1;
            stack.resize(size_t(at));
        }
        seen[size_t(piece.node)] = -1;
    }
    Edges rest;
    for (const PIECE& piece : stack)
        if (!piece.edge.is_degenerate())
            rest.push_back(piece.edge);
    return rest;
}

// Splits a closed chain at all its crossings into loops.
std::vector<Edges> simple_loops(const Edges& edges) {
    std::vector<Edges> loops;
    Edges rest = walk_loops(cut_at_crossings(edges, true), [&](const Edges& loop) {
        loops.push_back(loop);
        return true;
    });
    loops.push_back(std::move(rest));
    return loops;
}

// The smallest distance from p to the original edges.
double distance_to_edges(lPOINT p, const Edges& edges) {
    double best = INFINITY;
    for (const lPOLY_EDGE& e : edges)
        best = std::min(best, double(distance_to_edge(p, e)));
    return best;
}

// A loop of the offset is the offset's own when it keeps its distance from the original.
bool loop_keeps_distance(const Edges& loop, const Edges& original, int32_t d, int32_t tolerance) {
    const double limit = std::fabs(double(d)) - std::max(tolerance, 1);
    for (const lPOLY_EDGE& e : loop)
        if (distance_to_edges(e.mid_point(), original) < limit)
            return false;
    return true;
}

// Cuts out the loops that come closer to the original than the offset distance.
void remove_stray_loops(Edges& edges, bool closed, const Edges& original, int32_t d,
                        int32_t tolerance) {
    edges = walk_loops(cut_at_crossings(edges, closed), [&](const Edges& loop) {
        return !loop_keeps_distance(loop, original, d, tolerance);
    });
}

double segment_distance(const dPOINT& p, const dPOINT& a, const dPOINT& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Douglas-Peucker over one run of points; marks the points to keep (both ends always).
void mark_kept(const std::vector<lPOINT>& pts, double tolerance, std::vector<char>& keep) {
    keep.assign(pts.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, pts.size() - 1}};
    while (!stack.empty()) {
        const auto [lo, hi] = stack.back();
        stack.pop_back();
        if (hi <= lo + 1)
            continue;
        size_t worst = lo;
        double worst_d = -1;
        for (size_t k = lo + 1; k < hi; ++k) {
            const double dist = segment_distance(dPOINT(pts[k]), dPOINT(pts[lo]), dPOINT(pts[hi]));
            if (dist > worst_d) {
                worst_d = dist;
                worst = k;
            }
        }
        if (worst_d > tolerance) {
            keep[worst] = 1;
            stack.push_back({lo, worst});
            stack.push_back({worst, hi});
        }
    }
}

} // namespace

bool offset_ring(const lPOLY& ring, int32_t d, lPOLY& out) {
    if (d == 0 || ring.count < 2 || ring.is_open())
        return false;
    const double ring_area = ring.area();
    if (ring_area == 0)
        return false;
    const Edges raw = raw_offset(traversal_edges(ring), true, d, true);
    if (raw.size() < 2)
        return false;
    lPOLY best;
    double best_area = 0;
    for (const Edges& loop : simple_loops(raw)) {
        lPOLY poly = polygon_of(loop, false);
        const double a = poly.area();
        if ((a > 0) != (ring_area > 0) || std::fabs(a) <= best_area)
            continue;
        best_area = std::fabs(a);
        best = std::move(poly);
    }
    if (best.count < 2)
        return false;
    out = std::move(best);
    return true;
}

bool offset_polyline(const lPOLY& poly, int32_t d, bool round_corners, int32_t tolerance,
                     lPOLY& out) {
    if (d == 0 || poly.count < 2)
        return false;
    const bool closed = !poly.is_open();
    const Edges original = traversal_edges(poly);
    Edges raw = raw_offset(original, closed, d, round_corners);
    remove_stray_loops(raw, closed, original, d, tolerance);
    lPOLY result = polygon_of(raw, !closed);
    if (result.count < 2)
        return false;
    out = std::move(result);
    return true;
}

bool simplify_outline(lPOLY& poly, int32_t tolerance) {
    if (tolerance <= 0 || poly.count < 3)
        return false;
    const Edges edges = traversal_edges(poly);
    Edges out;
    out.reserve(edges.size());
    bool changed = false;
    std::vector<lPOINT> run;
    std::vector<char> keep;
    for (size_t k = 0; k < edges.size();) {
        if (edges[k].is_arc()) {
            out.push_back(edges[k++]);
            continue;
        }
        run.assign(1, edges[k].start_point());
        for (; k < edges.size() && !edges[k].is_arc(); ++k)
            run.push_back(edges[k].end_point());
        mark_kept(run, double(tolerance), keep);
        size_t last = 0;
        for (size_t m = 1; m < run.size(); ++m) {
            if (!keep[m]) {
                changed = true;
                continue;
            }
            out.push_back(straight_edge(run[last], run[m]));
            last = m;
        }
    }
    if (!changed)
        return false;
    EDGE_CHAIN chain;
    chain.open = poly.is_open();
    chain.edges.assign(out.begin(), out.end());
    poly.assign_edge_chain(chain);
    return true;
}

bool poly_crosses_itself(const lPOLY& poly) {
    const Edges edges = traversal_edges(poly);
    const bool closed = !poly.is_open();
    for (const auto& [lo, hi] : candidate_pairs(edges, closed)) {
        const END_PTS m = intersect_edges(edges[lo], edges[hi]);
        if (!m.p1.is_invalid() || !m.p2.is_invalid())
            return true;
    }
    return false;
}
