/*
 * Thins the straight stretches of a polygon outline while leaving its arcs alone. The outline is
 * first turned into a list of edges in traversal order; each unbroken run of straight edges
 * becomes a list of points, from which a Douglas-Peucker pass picks those to keep. Chords between
 * kept points and the unchanged arcs are collected in order, and the polygon is rebuilt from them
 * only if some point was dropped.
 */
#include "geometry/outline_simplification.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"

#include <algorithm>
#include <cmath>
#include <utility>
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

double segment_distance(const dPOINT& p, const dPOINT& a, const dPOINT& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A run that returns to its first point has a zero-length chord; t = 0 then measures the
    // distance to that point instead of dividing by zero.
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
        // With tolerance 2, the points (0,0), (5,3), (10,0) keep the middle one, since 3 > 2; at
        // (5,2) it would go, because a distance equal to the tolerance is not enough.
        if (worst_d > tolerance) {
            keep[worst] = 1;
            stack.push_back({lo, worst});
            stack.push_back({worst, hi});
        }
    }
}

} // namespace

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
        // n straight edges give n + 1 points, so a run has at least two and mark_kept can mark its
        // front and back.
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
            // The run's last point is always kept, so the final chord still meets the arc that
            // follows.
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
