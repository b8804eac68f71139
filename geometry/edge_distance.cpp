#include "geometry/edge_distance.h"

#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"
#include "geometry/intersection.h"
#include "geometry/orientation.h"

#include <cmath>
#include <cstdlib>

// The distance between two curves that do not meet is reached either at an end of one of them or
// at a pair of interior points joined by a common normal. For a segment and an arc that normal is
// the segment's normal through the arc's centre; for two arcs it is the line of centres. The
// functions below measure every such candidate in reals and keep the nearest, so the rounded
// distance is within half a unit of the true one; the pair's points are rounded once.

namespace {

lPOINT rounded_offset(int64_t dx, int64_t dy, double r, double length) {
    return {round_to_int(double(dx) * r / length), round_to_int(double(dy) * r / length)};
}

struct BEST {
    double distance = INFINITY;
    dPOINT a, b;

    void offer(const dPOINT& pa, const dPOINT& pb) {
        const double d = vector_length_xy(pb.x - pa.x, pb.y - pa.y);
        if (d < distance) {
            distance = d;
            a = pa;
            b = pb;
        }
    }
};

// The real point of the arc nearest to p, and whether p's direction lies in the sweep.
dPOINT arc_point_toward(const lARC& arc, const dPOINT& p) {
    const double dx = p.x - arc.centre.x, dy = p.y - arc.centre.y;
    const double len = vector_length_xy(dx, dy);
    if (len == 0)
        return dPOINT(arc.start_abs());
    return {arc.centre.x + dx * arc.radius / len, arc.centre.y + dy * arc.radius / len};
}

bool arc_covers_real_direction(const lARC& arc, double dx, double dy) {
    // Directions are compared on integers; scaling keeps the direction of short vectors.
    const double len = vector_length_xy(dx, dy);
    if (len == 0)
        return false;
    const double s = 1e6 / len;
    return arc.arc_covers_direction(round_to_int(dx * s), round_to_int(dy * s));
}

// The real point of the arc nearest to p: toward p when the sweep covers its direction, else the
// nearer end (the start on a tie).
dPOINT nearest_real_on_arc(const lARC& arc, const dPOINT& p) {
    if (arc.is_full_circle() ||
        arc_covers_real_direction(arc, p.x - arc.centre.x, p.y - arc.centre.y))
        return arc_point_toward(arc, p);
    const dPOINT s(arc.start_abs()), e(arc.end_abs());
    return vector_length_xy(e.x - p.x, e.y - p.y) < vector_length_xy(s.x - p.x, s.y - p.y) ? e : s;
}

// Ends of the arc against another curve, given by a nearest-point function.
template <typename NEAREST>
void offer_arc_ends(BEST& best, const lARC& arc, NEAREST nearest, bool arc_first) {
    for (const lPOINT& e : {arc.start_abs(), arc.end_abs()}) {
        const dPOINT pe(e), po = nearest(pe);
        if (arc_first)
            best.offer(pe, po);
        else
            best.offer(po, pe);
    }
}

// Edges that meet are 0 apart, the pair being the meeting point twice.
bool record_meeting(const END_PTS& meet) {
    if (meet.p1.is_invalid())
        return false;
    g_edge_pair = {meet.p1, meet.p1};
    return true;
}

uint32_t finish(const BEST& best) {
    g_edge_pair = {best.a.round(), best.b.round()};
    return round_length(best.distance);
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
    if (record_meeting(intersect_arc_segment(arc, seg)))
        return 0;
    BEST best;
    // The segment's ends against the arc, the arc's ends against the segment.
    for (const lPOINT& e : {seg.p1, seg.p2}) {
        const dPOINT pe(e);
        best.offer(pe, nearest_real_on_arc(arc, pe));
    }
    offer_arc_ends(
        best, arc, [&](const dPOINT& p) { return closest_dpoint_on_segment(seg, p.x, p.y); },
        false);
    // Interior pairs on the segment's normal through the centre.
    const double dx = double(seg.p2.x) - seg.p1.x, dy = double(seg.p2.y) - seg.p1.y;
    const double len = vector_length_xy(dx, dy);
    if (len > 0) {
        const double nx = -dy / len, ny = dx / len;
        for (const double sgn : {1.0, -1.0}) {
            if (!arc_covers_real_direction(arc, sgn * nx, sgn * ny) && !arc.is_full_circle())
                continue;
            const dPOINT on_arc(arc.centre.x + sgn * nx * arc.radius,
                                arc.centre.y + sgn * ny * arc.radius);
            const double t =
                ((on_arc.x - seg.p1.x) * dx + (on_arc.y - seg.p1.y) * dy) / (len * len);
            if (t > 0 && t < 1)
                best.offer({seg.p1.x + t * dx, seg.p1.y + t * dy}, on_arc);
        }
    }
    return finish(best);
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
    if (record_meeting(intersect_arcs(a, b)))
        return 0;
    BEST best;
    offer_arc_ends(
        best, a, [&](const dPOINT& p) { return nearest_real_on_arc(b, p); }, true);
    offer_arc_ends(
        best, b, [&](const dPOINT& p) { return nearest_real_on_arc(a, p); }, false);
    // Interior pairs on the line of centres.
    const double dx = double(b.centre.x) - a.centre.x, dy = double(b.centre.y) - a.centre.y;
    const double len = vector_length_xy(dx, dy);
    if (len > 0) {
        const double ux = dx / len, uy = dy / len;
        for (const double sa : {1.0, -1.0}) {
            if (!a.is_full_circle() && !arc_covers_real_direction(a, sa * ux, sa * uy))
                continue;
            const dPOINT pa(a.centre.x + sa * ux * a.radius, a.centre.y + sa * uy * a.radius);
            for (const double sb : {1.0, -1.0}) {
                if (!b.is_full_circle() && !arc_covers_real_direction(b, sb * ux, sb * uy))
                    continue;
                best.offer(pa, {b.centre.x + sb * ux * b.radius, b.centre.y + sb * uy * b.radius});
            }
        }
    }
    return finish(best);
}
