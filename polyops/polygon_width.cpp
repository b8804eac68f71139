#include "polyops/polygon_width.h"

#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "polyops/medial_axis.h"
#include "polysets/GRP_QT.h"
#include "polysets/pkPOLY_PG.h"
#include "polysets/proximity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

constexpr double k_pi = 3.14159265358979323846;

int64_t chebyshev(const lPOINT& a, const lPOINT& b) {
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}

// The angle between two vectors, 0 to 180 degrees.
double vector_angle_degrees(double ax, double ay, double bx, double by) {
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0)
        return 0;
    const double c = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / k_pi;
}

lPOINT rotate_rounded(const lPOINT& p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {round_to_int(p.x * c - p.y * s), round_to_int(p.x * s + p.y * c)};
}

// Whether the vertex at word index i is where a neck search starts, on a counter-clockwise ring.
bool is_query_vertex(const lPOLY& poly, int32_t i) {
    const lPOLY_EDGE out = poly.get_edge(i);
    // An arc turning clockwise on a counter-clockwise ring bulges inward.
    if (out.is_arc())
        return !out.is_ccw();
    const lPOINT v = poly.vertex_point(i);
    int32_t ip = poly.prev_vertex_index(i), in = poly.next_vertex_index(i);
    lPOINT prev = poly.vertex_point(ip), next = poly.vertex_point(in);
    // Short chamfers are stepped over, so that the corner they cut is judged as a whole.
    const int64_t lin = chebyshev(prev, v), lout = chebyshev(v, next);
    if (lin <= 10 && lout > 50 && poly.count > 3)
        prev = poly.vertex_point(poly.prev_vertex_index(ip));
    if (lout <= 10 && lin > 50 && poly.count > 3)
        next = poly.vertex_point(poly.next_vertex_index(in));
    double ax = double(prev.x) - v.x, ay = double(prev.y) - v.y;
    double bx = double(next.x) - v.x, by = double(next.y) - v.y;
    double angle = vector_angle_degrees(ax, ay, bx, by);
    if (angle < 0.5) {
        // A spike: judge it by the directions of its two edges instead.
        const double ix = -ax, iy = -ay;
        ax = ix;
        ay = iy;
        angle = vector_angle_degrees(ax, ay, bx, by);
    }
    // prev - v against next - v: positive cross product on a counter-clockwise ring is a reflex
    // corner (and with the incoming direction, as for a spike, the sign flips).
    const bool spike_form = ax == double(v.x) - prev.x && ay == double(v.y) - prev.y;
    const double cross = ax * by - ay * bx;
    const bool reflex = spike_form ? cross < 0 : cross > 0;
    return reflex && angle > 1.0;
}

// The straight edge of a segment, for the crossing test.
lPOLY_EDGE straight_edge(const END_PTS& s) {
    lPOLY_EDGE e;
    e.start = s.p1;
    e.end = s.p2;
    return e;
}

// The segment across the polygon through its largest inscribed circle.
END_PTS inscribed_circle_segment(const lPOLY& poly) {
    const WIDTH_SEGMENT w = inscribed_width_segment(poly);
    return w.length == WIDTH_SEGMENT::NO_WIDTH ? END_PTS::invalid() : w.segment;
}

// The segment across the largest inscribed circle cannot be shorter than the limit: it runs
// through the circle's centre, so it is at least the diameter less the rounding of the centre
// and its two ends, and the circle is shown wide enough without the full diagram where it can
// be (arc centres' clearances, coarser diagrams).
bool inscribed_width_surely_reaches(const lPOLY& poly, uint32_t limit) {
    if (limit == NO_DISTANCE || poly.is_degenerate())
        return false;
    lPOLY copy(poly);
    copy.next = nullptr;
    const double wide = double(limit) / 2 + 3;
    return inscribed_radius_range(lPOLYGROUP(copy), wide).low >= wide;
}

} // namespace

END_PTS simple_shape_width_segment(const lPOLY& poly) {
    if (poly.is_circle()) {
        const lPOLY_EDGE e = poly.get_edge(0);
        const lPOINT c = e.centre;
        const int32_t r = e.radius;
        return {{c.x + r, c.y}, {c.x - r, c.y}};
    }
    int64_t w = 0, h = 0;
    double angle = 0;
    if (poly.is_axis_rectangle()) {
        w = int64_t(poly.box.xmax) - poly.box.xmin;
        h = int64_t(poly.box.ymax) - poly.box.ymin;
    } else {
        int32_t sides[2];
        if (!poly.is_rectangle(sides, &angle))
            return END_PTS::invalid();
        w = sides[0];
        h = sides[1];
    }
    END_PTS s;
    if (w >= h) {
        const int32_t half = int32_t((h + 1) / 2);
        s = {{0, half}, {0, int32_t(half - h)}};
    } else {
        const int32_t half = int32_t((w + 1) / 2);
        s = {{half, 0}, {int32_t(half - w), 0}};
    }
    if (angle != 0) {
        s.p1 = rotate_rounded(s.p1, angle);
        s.p2 = rotate_rounded(s.p2, angle);
    }
    const lPOINT centre{int32_t((int64_t(poly.box.xmin) + poly.box.xmax) / 2),
                        int32_t((int64_t(poly.box.ymin) + poly.box.ymax) / 2)};
    return {s.p1 + centre, s.p2 + centre};
}

END_PTS narrowest_neck(const lPOLY& source, uint32_t limit) {
    END_PTS best = END_PTS::invalid();
    if (source.count < 4 || source.is_degenerate())
        return best;
    TRANSFORM_STATE saved_transform;
    PIP_TOLERANCE_SCOPE tolerance(false);
    lPOLY poly(source);
    poly.next = nullptr;
    poly.orient(false);
    pkPOLY_PG tree(poly);
    uint32_t best_length = limit;
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < poly.used; i = poly.next_vertex_index(i)) {
        starts.push_back(i);
        if (poly.next_vertex_index(i) <= i)
            break;
    }
    for (const int32_t i : starts) {
        if (!is_query_vertex(poly, i))
            continue;
        const lPOLY_EDGE own = poly.get_edge(i);
        const int32_t incoming = poly.prev_vertex_index(i);
        const int32_t following = poly.next_vertex_index(i);
        for (const int32_t j : starts) {
            if (j == i || j == incoming || j == following)
                continue;
            const lPOLY_EDGE other = poly.get_edge(j);
            if (best_length != NO_DISTANCE &&
                box_distance(other.bounding_box(), own.bounding_box()) >= best_length)
                continue;
            END_PTS pair = closest_points_of_edges(other, own);
            if (pair.p1.is_invalid() || pair.p2.is_invalid())
                continue;
            const uint32_t d = segment_length(pair);
            if (d >= best_length)
                continue;
            // The first point is the one on the found edge.
            if (distance_to_edge(pair.p1, other) > distance_to_edge(pair.p2, other))
                pair.swap_ends();
            if (d > 0) {
                if (!tree.first_edge_hit(straight_edge(pair), false).is_invalid())
                    continue;
                const dPOINT mid = pair.mid_point_real();
                if (!tree.contains_dpoint(mid))
                    continue;
            }
            // Ends joined by a short boundary path are a notch, not a neck.
            if (poly.boundary_points_close(pair.p1, j, pair.p2, i, 2.5 * d))
                continue;
            best = pair;
            best_length = d;
            if (d == 0)
                return best;
        }
    }
    return best;
}

uint32_t polygon_width(const lPOLY& poly, uint32_t limit) {
    END_PTS segment = simple_shape_width_segment(poly);
    if (segment.p1.is_invalid()) {
        segment = narrowest_neck(poly, limit);
        if (segment.p1.is_invalid()) {
            if (inscribed_width_surely_reaches(poly, limit))
                return limit;
            segment = inscribed_circle_segment(poly);
        }
    }
    if (segment.p1.is_invalid())
        return limit;
    const uint32_t n = segment_length(segment);
    if (n >= limit)
        return limit;
    g_closest_pair = segment;
    g_nearest_distance = n;
    return n;
}

namespace {

// The dual descent of smallest_gap: the best length and its pair.
struct GAP_SEARCH {
    uint32_t best = NO_DISTANCE;
    END_PTS pair = END_PTS::invalid();

    bool done() const { return best == 0; }

    void measure(GRP_QT_ENTRY& a, GRP_QT_ENTRY& b) {
        a.ensure_index();
        b.ensure_index();
        const pkPOLY_PG* ia = a.poly.outline_index.get();
        const pkPOLY_PG* ib = b.poly.outline_index.get();
        if (!ia || !ib)
            return;
        const END_PTS p = ia->closest_points(*ib);
        if (p.p1.is_invalid() || p.p2.is_invalid())
            return;
        const uint32_t d = segment_length(p);
        if (d < best) {
            best = d;
            pair = p;
        }
    }

    void lists(GRP_QT_LIST* a, GRP_QT_LIST* b) {
        if (!a || !b || a->count() == 0 || b->count() == 0)
            return;
        if (box_distance(a->box, b->box) >= best)
            return;
        const bool same = a == b;
        for (auto ita = a->entries.begin(); ita != a->entries.end() && !done(); ++ita) {
            if (!*ita || box_distance((*ita)->box, b->box) >= best)
                continue;
            auto itb = same ? std::next(ita) : b->entries.begin();
            for (; itb != b->entries.end() && !done(); ++itb)
                if (*itb && box_distance((*ita)->box, (*itb)->box) < best)
                    measure(**ita, **itb);
        }
    }

    std::unordered_map<const GRP_QT_NODE*, lRECT> reach_cache;

    // The box of everything below a node: its own box, its list's box and its children's.
    lRECT reach(const GRP_QT_NODE* n) {
        const auto found = reach_cache.find(n);
        if (found != reach_cache.end())
            return found->second;
        lRECT r = n->box;
        if (n->entries && n->entries->count() > 0)
            r.include(n->entries->box);
        for (int q = 0; q < 4; ++q)
            if (const GRP_QT_NODE* c = n->child(q))
                r.include(reach(c));
        reach_cache.emplace(n, r);
        return r;
    }

    // One list against every list of a subtree.
    void list_vs_subtree(GRP_QT_LIST* list, GRP_QT_NODE* n) {
        if (!list || list->count() == 0 || !n || done() ||
            box_distance(list->box, reach(n)) >= best)
            return;
        lists(list, n->entries.get());
        for (int q = 0; q < 4 && !done(); ++q)
            list_vs_subtree(list, n->child(q));
    }

    // Every list of one subtree against every list of another, disjoint one.
    void cross(GRP_QT_NODE* a, GRP_QT_NODE* b) {
        if (!a || !b || done() || box_distance(reach(a), reach(b)) >= best)
            return;
        list_vs_subtree(a->entries.get(), b);
        for (int q = 0; q < 4 && !done(); ++q)
            cross(a->child(q), b);
    }

    // Every pair of lists within one subtree, each list with itself included.
    void within(GRP_QT_NODE* a) {
        if (!a || done())
            return;
        lists(a->entries.get(), a->entries.get());
        for (int q = 0; q < 4 && !done(); ++q)
            list_vs_subtree(a->entries.get(), a->child(q));
        for (int q = 0; q < 4 && !done(); ++q)
            within(a->child(q));
        for (int q = 0; q < 4 && !done(); ++q)
            for (int r = q + 1; r < 4 && !done(); ++r)
                cross(a->child(q), a->child(r));
    }
};

} // namespace

uint32_t smallest_gap(GRP_QT& set) {
    TRANSFORM_STATE saved_transform;
    set.build_tree();
    GAP_SEARCH search;
    if (set.root)
        search.within(set.root.get());
    g_closest_pair = search.pair;
    return search.best;
}
