#include "geometry/path_offset.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The first crossing of two edges that are not neighbours, searched from edge `from` on.
bool find_crossing(const Edges& edges, bool closed, size_t from, size_t& i, size_t& j, lPOINT& p) {
    const size_t n = edges.size();
    std::vector<lRECT> boxes(n);
    for (size_t k = 0; k < n; ++k)
        boxes[k] = edges[k].bounding_box();
    for (i = from; i < n; ++i) {
        for (j = i + 2; j < n; ++j) {
            if (closed && i == 0 && j == n - 1)
                continue;
            if (boxes[i].is_disjoint(boxes[j]))
                continue;
            const END_PTS m = intersect_edges(edges[i], edges[j]);
            p = m.p1.is_invalid() ? m.p2 : m.p1;
            if (!p.is_invalid())
                return true;
        }
    }
    return false;
}

// Splits at the crossing p of edges i < j: `outer` runs round without the stretch from i to j,
// `inner` is that stretch closed on itself.
void split_at(const Edges& edges, size_t i, size_t j, lPOINT p, Edges& outer, Edges& inner) {
    lPOLY_EDGE i_to_p = edges[i], p_from_i = edges[i];
    i_to_p.move_end(1, p);
    p_from_i.move_end(0, p);
    lPOLY_EDGE j_to_p = edges[j], p_from_j = edges[j];
    j_to_p.move_end(1, p);
    p_from_j.move_end(0, p);
    outer.assign(edges.begin(), edges.begin() + long(i));
    outer.push_back(i_to_p);
    outer.push_back(p_from_j);
    outer.insert(outer.end(), edges.begin() + long(j) + 1, edges.end());
    inner.clear();
    inner.push_back(p_from_i);
    inner.insert(inner.end(), edges.begin() + long(i) + 1, edges.begin() + long(j));
    inner.push_back(j_to_p);
    drop_degenerate(outer);
    drop_degenerate(inner);
}

// Splits a closed chain at all its crossings into simple loops.
std::vector<Edges> simple_loops(Edges edges) {
    std::vector<Edges> done, work{std::move(edges)};
    while (!work.empty()) {
        Edges current = std::move(work.back());
        work.pop_back();
        size_t i = 0, j = 0;
        lPOINT p;
        if (current.size() < 3 || !find_crossing(current, true, 0, i, j, p)) {
            done.push_back(std::move(current));
            continue;
        }
        Edges outer, inner;
        split_at(current, i, j, p, outer, inner);
        // Each part has fewer edges than the chain it came from, so this ends.
        work.push_back(std::move(outer));
        work.push_back(std::move(inner));
    }
    return done;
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
    size_t from = 0;
    size_t i = 0, j = 0;
    lPOINT p;
    while (edges.size() >= 3 && find_crossing(edges, closed, from, i, j, p)) {
        Edges outer, inner;
        split_at(edges, i, j, p, outer, inner);
        if (!loop_keeps_distance(inner, original, d, tolerance)) {
            edges = std::move(outer);
            from = i;
        } else if (closed && !loop_keeps_distance(outer, original, d, tolerance)) {
            edges = std::move(inner);
            from = 0;
        } else {
            // Both parts are real (a path that crosses itself): look further on.
            from = i + 1;
        }
    }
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
    size_t i = 0, j = 0;
    lPOINT p;
    return edges.size() >= 3 && find_crossing(edges, !poly.is_open(), 0, i, j, p);
}
