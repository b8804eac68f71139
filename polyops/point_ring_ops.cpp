// The traced-polygon operations of POINT_RING (TRACE_POLY): transform, walks, reversal, the
// point test, containment and the swell of a point ring.
#include "polyops/POINT_RING.h"

#include "geometry/orientation.h"
#include "geometry/transform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Collinearity alone would accept the whole infinite line: (20,20) is collinear with
// (0,0)-(10,10), and only the box test turns it away.
bool on_segment(const lPOINT& p, const lPOINT& a, const lPOINT& b) {
    if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) ||
        p.y > std::max(a.y, b.y))
        return false;
    return points_collinear(a, b, p);
}

bool box_inside(const lRECT& inner, const lRECT& outer) {
    return inner.xmin >= outer.xmin && inner.ymin >= outer.ymin && inner.xmax <= outer.xmax &&
           inner.ymax <= outer.ymax;
}

} // namespace

// Gives 2 on a vertex, 1 inside or on an edge, 0 outside or for an empty ring. Vertices are tested
// first because the edge test would answer 1 for them.
int point_in_trace_poly(int x, int y, const POINT_RING& ring) {
    const size_t n = ring.count();
    if (n == 0)
        return 0;
    const lPOINT p{x, y};
    for (const lPOINT& v : ring.points)
        if (v == p)
            return 2;
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const lPOINT& a = ring.points[i];
        const lPOINT& b = ring.points[(i + 1) % n];
        if (on_segment(p, a, b))
            return 1;
        // Half-open in y, so that a ray through a vertex counts once.
        if ((a.y > y) != (b.y > y)) {
            // The crossing lies right of the point when (b - a) x (p - a) has the sign of b.y -
            // a.y.
            const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(y) - a.y) -
                                  (int64_t(b.y) - a.y) * (int64_t(x) - a.x);
            // For the point (0,5) and the edge (10,0)-(10,10), cross is 0 * 5 - 10 * -10 = 100 and
            // b.y > a.y, so the edge lies to the right and toggles the state.
            if ((cross > 0) == (b.y > a.y))
                inside = !inside;
        }
    }
    return inside ? 1 : 0;
}

// Compares one coordinate only, so the point must already lie on the segment's line. swell passes
// rounded crossings, which an exact collinearity test could refuse.
bool point_within_segment_range(const lPOINT& p, const END_PTS& s) {
    if (s.p1.x == s.p2.x)
        return p.y >= std::min(s.p1.y, s.p2.y) && p.y <= std::max(s.p1.y, s.p2.y);
    return p.x >= std::min(s.p1.x, s.p2.x) && p.x <= std::max(s.p1.x, s.p2.x);
}

bool POINT_RING::transform() {
    for (lPOINT& p : points) {
        dPOINT d{double(p.x), double(p.y)};
        current_transform_fn(&d);
        p = d.round();
    }
    // Rounding can make neighbouring points coincide, so the ring is cleaned up and that outcome
    // is the result.
    return remove_redundant(0);
}

void POINT_RING::for_each_point(bool backward, const std::function<void(const lPOINT&)>& fn) const {
    if (backward)
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            fn(*it);
    else
        for (const lPOINT& p : points)
            fn(p);
}

void POINT_RING::reverse() {
    std::reverse(points.begin(), points.end());
    clockwise = clockwise ? 0 : 1;
}

// Gives 0 when not inside, also for an empty ring or the same object; 1 when inside; 2 when each
// vertex falls on a vertex of the other ring and the counts agree. The stored boxes must be up to
// date.
int POINT_RING::relation(const POINT_RING& other, bool quick) const {
    if (this == &other || points.empty() || !box_inside(box, other.box))
        return 0;
    if (other.convex || !quick) {
        const lPOINT corners[4] = {
            {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
        // A corner that falls on a vertex scores 2 and does not count here, so two equal upright
        // squares go on to the vertex walk and end with 2.
        bool all = true;
        for (const lPOINT& c : corners)
            all = all && point_in_trace_poly(c.x, c.y, other) == 1;
        if (all)
            return 1;
    }
    bool all_vertices = true;
    for (const lPOINT& p : points) {
        const int r = point_in_trace_poly(p.x, p.y, other);
        if (r == 0)
            return 0;
        all_vertices = all_vertices && r == 2;
    }
    return all_vertices && count() == other.count() ? 2 : 1;
}

namespace {

constexpr double k_bevel_inside = 0.767944870877505;  // 44 degrees
constexpr double k_bevel_outside = 2.373647782712288; // 136 degrees

// The offset points of vertex v between u and x at signed distance s (|d| for the bevel's
// depth): none where the ring doubles back, one mitre point, or two bevel points (the one
// toward u first).
std::vector<lPOINT> corner_points(const lPOINT& u, const lPOINT& v, const lPOINT& x, double s,
                                  double d) {
    const double a_next = std::atan2(double(x.y) - v.y, double(x.x) - v.x);
    const double a_prev = std::atan2(double(u.y) - v.y, double(u.x) - v.x);
    // h is half the angle between the two edges and beta runs along their bisector. For v (0,0), u
    // (0,10), x (10,0) and s = 5: h = -45 degrees, m = 5 / -0.707 = -7.07, beta = 45 degrees, and
    // the mitre point is (-5,-5), 5 away from both edges.
    const double h = (a_next - a_prev) / 2;
    const double sh = std::sin(h);
    if (std::fabs(sh) <= 0.01)
        return {};
    const double m = s / sh;
    const double beta = a_next - h;
    const double cb = std::cos(beta), sb = std::sin(beta);
    const bool bevel =
        (m < 0 && std::fabs(h) < k_bevel_inside) || (m >= 0 && std::fabs(h) > k_bevel_outside);
    if (!bevel)
        return {{v.x + round_to_int(m * cb), v.y + round_to_int(m * sb)}};
    const double e = m < 0 ? -std::fabs(d) : std::fabs(d);
    // Half the bevel's width, where its line meets the moved edges. For h = -30 degrees and s = d
    // = 5, k is 0.5 * 5 / 0.866 rounded to 3: the points sit 5 from v along the bisector and 3 to
    // either side.
    const double k = double(round_to_int((1 - std::fabs(sh)) * s / std::cos(h)));
    const auto turned = [&](double px, double py) {
        return lPOINT{v.x + round_to_int(px * cb - py * sb), v.y + round_to_int(px * sb + py * cb)};
    };
    return {turned(e, k), turned(e, -k)};
}

std::optional<lPOINT> line_intersection(const lPOINT& a, const lPOINT& b, const lPOINT& c,
                                        const lPOINT& d) {
    const double r1x = double(b.x) - a.x, r1y = double(b.y) - a.y;
    const double r2x = double(d.x) - c.x, r2y = double(d.y) - c.y;
    const double den = r1x * r2y - r1y * r2x;
    if (den == 0)
        return std::nullopt;
    const double t = ((double(c.x) - a.x) * r2y - (double(c.y) - a.y) * r2x) / den;
    const double px = a.x + t * r1x, py = a.y + t * r1y;
    // Keeps the rounded point within 32 bits; the negated test rejects NaN too.
    if (!(std::fabs(px) < 2e9 && std::fabs(py) < 2e9))
        return std::nullopt;
    return lPOINT{round_to_int(px), round_to_int(py)};
}

int32_t rounded_length(const lPOINT& a, const lPOINT& b) {
    return round_to_int(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

} // namespace

// Edges that would turn round under the offset are removed from the ring first, then the remaining
// vertices are replaced by their offset points. On false the ring is left empty, except that one
// with fewer than three points on entry is not touched.
bool POINT_RING::swell(int d) {
    if (points.size() < 3)
        return false;
    // Take a counter-clockwise square with a corner at (0,0) between (0,10) and (10,0), and d = 5.
    // With outline 0, s is 5 and the corner moves out to (-5,-5); with outline set, s is -5 and it
    // moves in to (5,5).
    const double s = (clockwise != 0) == (outline != 0) ? d : -double(d);
    std::vector<lPOINT>& ring = points;
    std::vector<std::vector<lPOINT>> vertex_points;
    for (;;) {
        // Each edit takes exactly one vertex out, so the passes must end, at the latest when fewer
        // than three are left.
        const size_t n = ring.size();
        if (n < 3) {
            points.clear();
            return false;
        }
        const auto at = [&](size_t i, int k) -> const lPOINT& {
            return ring[(i + n + size_t(k + int(n))) % n];
        };
        vertex_points.assign(n, {});
        for (size_t i = 0; i < n; ++i)
            vertex_points[i] = corner_points(at(i, -1), ring[i], at(i, 1), s, d);
        // The sweep: the first edit (a dropped or merged vertex) restarts it on the edited ring.
        lPOINT q =
            vertex_points[n - 1].empty() ? lPOINT{INT_MAX, INT_MAX} : vertex_points[n - 1].back();
        std::optional<size_t> drop;
        std::optional<std::pair<size_t, lPOINT>> merge; // the vertex kept at X; its partner goes
        size_t partner = 0;
        for (size_t i = 0; i < n && !drop && !merge; ++i) {
            const lPOINT& u = at(i, -1);
            const lPOINT& v = ring[i];
            if (v == u || vertex_points[i].empty()) {
                drop = i;
                break;
            }
            const lPOINT p = vertex_points[i].back();
            // True when the paths u to q and v to p cross, which means the moved edge runs
            // backwards: u (0,0) going to (5,5) and v (4,0) going to (-1,5) turn a rightward edge
            // into a leftward one.
            const bool fold = point_side_of_line(q, v, p) != point_side_of_line(u, v, p) &&
                              point_side_of_line(p, u, q) != point_side_of_line(v, u, q);
            if (!fold) {
                q = p;
                continue;
            }
            const size_t iu = (i + n - 1) % n;
            const lPOINT& w = at(i, -2);
            const lPOINT& x = at(i, 1);
            std::optional<lPOINT> cross = line_intersection(w, u, v, x);
            const int64_t lw = rounded_length(u, w), lv = rounded_length(x, v);
            const int sw = point_side_of_line(w, u, v), sx = point_side_of_line(x, u, v);
            const auto merge_at_u = [&](const lPOINT& xp) {
                merge = std::make_pair(iu, xp);
                partner = i;
            };
            const auto merge_at_v = [&](const lPOINT& xp) {
                merge = std::make_pair(i, xp);
                partner = iu;
            };
            // Both neighbours lie on one side of the edge u-v. If the outer edges, extended, meet
            // on the far side, that point replaces the edge: w (-4,10), u (0,0), v (4,0), x (8,10)
            // merge at (2,-5). Otherwise the end with the shorter outer edge is dropped, or
            // near-equal parallel edges merge at the middle.
            if (sw == sx) {
                if (16 * lv <= lw) {
                    drop = i;
                } else if (16 * lw <= lv) {
                    drop = iu;
                } else if (!cross) {
                    const lPOINT mid{int32_t((int64_t(u.x) + v.x) / 2),
                                     int32_t((int64_t(u.y) + v.y) / 2)};
                    if (lv <= 2 * lw && lw <= 2 * lv)
                        merge_at_u(mid);
                    else
                        drop = lv <= lw ? i : iu;
                } else if (point_side_of_line(*cross, u, v) == sw) {
                    drop = lv <= lw ? i : iu;
                } else {
                    merge_at_u(*cross);
                }
            } else {
                const int64_t turn = (int64_t(v.x) - u.x) * (int64_t(x.y) - v.y) -
                                     (int64_t(v.y) - u.y) * (int64_t(x.x) - v.x);
                // The neighbours lie on different sides, so u and v turn opposite ways. The end
                // that turns against the ring goes, and the other slides to the crossing if that
                // lies on the outer edge beyond the removed end.
                const bool with_ring = turn < 0 ? clockwise != 0 : clockwise == 0;
                if (with_ring) {
                    if (cross && point_within_segment_range(*cross, END_PTS(w, u)))
                        merge_at_v(*cross);
                    else
                        drop = iu;
                } else {
                    if (cross && point_within_segment_range(*cross, END_PTS(v, x)))
                        merge_at_u(*cross);
                    else
                        drop = i;
                }
            }
        }
        if (drop) {
            ring.erase(ring.begin() + std::ptrdiff_t(*drop));
            continue;
        }
        if (merge) {
            // Written before the erase, which shifts the indices: when vertex 0 merges into the
            // last one, erasing first would leave merge->first past the end.
            ring[merge->first] = merge->second;
            ring.erase(ring.begin() + std::ptrdiff_t(partner));
            continue;
        }
        break;
    }
    std::vector<lPOINT> result;
    // The result runs opposite to the ring. The points of each vertex are reversed as well, or the
    // two points of a bevel would come in the wrong order and the outline would cross itself.
    for (auto it = vertex_points.rbegin(); it != vertex_points.rend(); ++it)
        for (auto p = it->rbegin(); p != it->rend(); ++p)
            result.push_back(*p);
    points = std::move(result);
    if (!remove_redundant(0)) {
        points.clear();
        return false;
    }
    return true;
}
