#include "geometry/edge_distance.h"

#include "foundation/small_numeric.h"
#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"

#include <cmath>
#include <cstdlib>

namespace {

lPOINT rounded_offset(int64_t dx, int64_t dy, double r, double length) {
    return {round_to_int(double(dx) * r / length), round_to_int(double(dy) * r / length)};
}

// point_to_arc in the segment's frame from the frame point (x0, 0); the pair goes back to world
// coordinates and the distance is measured there.
uint32_t segment_end_to_arc(int32_t x0, const lARC& framed) {
    point_to_arc({x0, 0}, framed);
    SEGMENT_FRAME::record_pair(g_edge_pair.p1, g_edge_pair.p2);
    return hypot_rounded(int64_t(g_edge_pair.p2.x) - g_edge_pair.p1.x,
                         int64_t(g_edge_pair.p2.y) - g_edge_pair.p1.y);
}

int sign(int64_t v) {
    return (v > 0) - (v < 0);
}

} // namespace

uint32_t point_to_arc(const lPOINT& p, const lARC& arc) {
    const lPOINT q = p - arc.centre;
    if (q == lPOINT(0, 0)) {
        g_edge_pair = {p, arc.start_abs()};
        return uint32_t(arc.radius);
    }
    if (arc.arc_covers_direction(q.x, q.y)) {
        const double len = vector_length_f(q);
        const lPOINT on = rounded_offset(q.x, q.y, arc.radius, len) + arc.centre;
        g_edge_pair = {p, on};
        return round_length(std::fabs(double(round_to_int(len - arc.radius))));
    }
    const lPOINT s = arc.start_abs(), e = arc.end_abs();
    const uint32_t ds = p.distance_rounded(s), de = p.distance_rounded(e);
    if (de < ds) {
        g_edge_pair = {p, e};
        return de;
    }
    g_edge_pair = {p, s};
    return ds;
}

uint32_t segment_arc_closest(const END_PTS& seg, const lARC& arc) {
    TRANSFORM_STATE state;
    const int64_t L = SEGMENT_FRAME::set(seg);
    lARC f = arc;
    f.centre = SEGMENT_FRAME::to_frame(arc.centre.x, arc.centre.y);
    f.start.transform();
    f.end.transform();
    if (!f.is_full_circle())
        f.update_quadrants();
    const lPOINT S = f.start_abs(), E = f.end_abs();
    const lPOINT M = f.split_points().first[1] + f.centre;
    const lPOINT pts[3] = {S, E, M};
    bool all_before = true, all_after = true;
    int above = 0, below = 0;
    for (const lPOINT& p : pts) {
        all_before = all_before && p.x <= 0;
        all_after = all_after && p.x >= L;
        above += p.y > 0;
        below += p.y < 0;
    }
    if (all_before)
        return segment_end_to_arc(0, f);
    if (all_after)
        return segment_end_to_arc(int32_t(L), f);
    const int64_t r = f.radius;
    if (std::llabs(int64_t(f.centre.y)) <= r && above != 3 && below != 3) {
        const int64_t h = sqrt_diff_squares(f.radius, f.centre.y);
        for (const int64_t x : {int64_t(f.centre.x) - h, int64_t(f.centre.x) + h}) {
            if (x >= 0 && x <= L && f.arc_covers_point(int32_t(x), 0)) {
                SEGMENT_FRAME::record_pair({int32_t(x), 0}, {int32_t(x), 0});
                return 0;
            }
        }
    }
    lPOINT P = std::llabs(int64_t(E.y)) < std::llabs(int64_t(S.y)) ? E : S;
    if (std::llabs(int64_t(P.y)) > std::llabs(int64_t(M.y)))
        P = M;
    if (P.x >= 0 && P.x <= L && sign(S.y) == sign(E.y)) {
        SEGMENT_FRAME::record_pair({P.x, 0}, P);
        return uint32_t(std::llabs(int64_t(P.y)));
    }
    return segment_end_to_arc(P.x < 1 ? 0 : int32_t(L), f);
}

void centre_line_pair(const lARC& a, const lARC& b, int64_t dx, int64_t dy, double length,
                      int mode) {
    const lPOINT oa = rounded_offset(dx, dy, a.radius, length);
    const lPOINT ob = rounded_offset(dx, dy, b.radius, length);
    g_edge_pair = {(mode & 1) ? a.centre - oa : a.centre + oa,
                   (mode & 2) ? b.centre - ob : b.centre + ob};
}

bool point_in_both_sweeps(const lARC& a, const lARC& b, const lPOINT& p) {
    const lPOINT qa = p - a.centre, qb = p - b.centre;
    return a.arc_covers_direction(qa.x, qa.y) && b.arc_covers_direction(qb.x, qb.y);
}

uint32_t arc_arc_closest(const lARC& a, const lARC& b) {
    const int64_t dx = int64_t(b.centre.x) - a.centre.x, dy = int64_t(b.centre.y) - a.centre.y;
    const double len = vector_length_xy(double(dx), double(dy));
    const int64_t Lr = round_to_int(len);
    const int64_t ra = a.radius, rb = b.radius;
    const int64_t gap = Lr - rb - ra;
    // Test points on the line of centres beyond either centre all point along +/-(dx, dy) from
    // both centres, so the sweeps are tested on that direction.
    const lPOINT d{int32_t(dx), int32_t(dy)};
    const lPOINT nd = -d;
    auto both_cover = [&](const lPOINT& dir) {
        return a.arc_covers_direction(dir.x, dir.y) && b.arc_covers_direction(dir.x, dir.y);
    };
    if (gap < 0 && len != 0) {
        int64_t depth = std::llabs(rb - ra) - Lr;
        if (depth < 1) {
            const END_PTS x = intersect_circles({a.centre.x, a.centre.y, double(ra)},
                                                {b.centre.x, b.centre.y, double(rb)})
                                  .to_end_pts();
            for (const lPOINT& p : {x.p1, x.p2}) {
                if (!p.is_invalid() && point_in_both_sweeps(a, b, p)) {
                    g_edge_pair = {p, p};
                    return 0;
                }
            }
            depth = -depth;
        }
        if (rb >= ra) {
            if (both_cover(nd)) {
                centre_line_pair(a, b, dx, dy, len, 3);
                return uint32_t(depth);
            }
            if (both_cover(d)) {
                centre_line_pair(a, b, dx, dy, len, 0);
                return uint32_t(Lr + (rb - ra));
            }
        } else {
            if (both_cover(d)) {
                centre_line_pair(a, b, dx, dy, len, 0);
                return uint32_t(depth);
            }
            if (both_cover(nd)) {
                centre_line_pair(a, b, dx, dy, len, 3);
                return uint32_t(Lr - (rb - ra));
            }
        }
    } else if (gap >= 0 && len != 0 && a.arc_covers_direction(d.x, d.y) &&
               b.arc_covers_direction(nd.x, nd.y)) {
        centre_line_pair(a, b, dx, dy, len, 2);
        return uint32_t(gap);
    }
    // The nearest pair of two arcs that neither cross nor face each other has an end of one of
    // them in it: A's ends against B, then B's ends against A (the end wins a tie).
    uint32_t best = NO_DISTANCE;
    END_PTS best_pair;
    for (const lPOINT& p : {a.start_abs(), a.end_abs()}) {
        const uint32_t d = point_to_arc(p, b);
        if (d <= best) {
            best = d;
            best_pair = g_edge_pair;
        }
    }
    for (const lPOINT& p : {b.start_abs(), b.end_abs()}) {
        const uint32_t d = point_to_arc(p, a);
        if (d < best) {
            best = d;
            best_pair = {g_edge_pair.p2, g_edge_pair.p1};
        }
    }
    g_edge_pair = best_pair;
    return best;
}
