/*
 * Finds distances and closest points between points, segments, arcs and rectangles. Most of the
 * work rests on projecting a point onto a segment with a clamped parameter, in reals, and rounding
 * at the end. Some results also go through globals: segment_distance and record_pair leave the
 * closest pair in g_edge_pair, and manhattan_to_query_point reads g_query_point, which must be set
 * beforehand. SEGMENT_FRAME keeps an origin and a current rotation, so its set call has to come
 * before the conversions.
 */
#include "geometry/distance.h"

#include "geometry/LINE_ABC.h"
#include "geometry/lARC.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

END_PTS g_edge_pair;
lPOINT g_query_point;
uint32_t g_nearest_distance = NO_DISTANCE;
END_PTS g_closest_pair = END_PTS::invalid();

// Takes 64-bit differences because two int32_t coordinates can lie further apart than an int32_t
// can hold.
uint32_t hypot_rounded(int64_t dx, int64_t dy) {
    return round_length(vector_length_xy(double(dx), double(dy)));
}

double lPOINT::distance(int32_t px, int32_t py) const {
    return vector_length_xy(double(px) - x, double(py) - y);
}

uint32_t lPOINT::distance_rounded(int32_t px, int32_t py) const {
    return round_length(distance(px, py));
}

// t is the position of the perpendicular foot as a fraction of the segment, clamped to its ends.
// For (0, 0)-(10, 0) and the point (4, 3), t = 40 / 100 = 0.4 and the foot is (4, 0). A
// zero-length segment would divide by 0, so it answers with p1.
dPOINT closest_dpoint_on_segment(const END_PTS& s, double x, double y) {
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return dPOINT(s.p1);
    const double t = ((x - s.p1.x) * dx + (y - s.p1.y) * dy) / len2;
    if (t <= 0)
        return dPOINT(s.p1);
    if (t >= 1)
        return dPOINT(s.p2);
    return {s.p1.x + t * dx, s.p1.y + t * dy};
}

// The same projection without the clamp: for (0, 0)-(10, 0) the point (14, 3) gives (14, 0), where
// the segment version stops at (10, 0).
dPOINT closest_dpoint_on_line(const END_PTS& s, const dPOINT& p) {
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return dPOINT(s.p1);
    const double t = ((p.x - s.p1.x) * dx + (p.y - s.p1.y) * dy) / len2;
    return {s.p1.x + t * dx, s.p1.y + t * dy};
}

lPOINT closest_point_on_segment(const END_PTS& s, int32_t x, int32_t y) {
    return closest_dpoint_on_segment(s, x, y).round();
}

namespace {

double real_distance(const dPOINT& a, double x, double y) {
    return vector_length_xy(a.x - x, a.y - y);
}

} // namespace

uint32_t END_PTS::distance_to(int32_t x, int32_t y) const {
    return round_length(distance_to_point_real({x, y}));
}

double END_PTS::distance_to_point_real(const lPOINT& p) const {
    return real_distance(closest_dpoint_on_segment(*this, p.x, p.y), p.x, p.y);
}

// The foot is found from the rounded point and is itself rounded, but the distance runs from the
// unrounded p. For (0, 0)-(10, 0) and p = (4.4, 3) the foot is (4, 0) and the result about 3.03,
// not 3.
double END_PTS::distance_to_dpoint(const dPOINT& p) const {
    const lPOINT r = p.round();
    const lPOINT c = closest_point_on_segment(*this, r.x, r.y);
    return real_distance(dPOINT(c), p.x, p.y);
}

// Returns 0 for p1 and 1 for p2. An invalid marker in p2.x leaves p1 as the answer, and since
// rounded distances are compared, ends less than a unit apart in distance can tie, which also
// gives p1.
int END_PTS::nearest_end(int32_t x, int32_t y) const {
    if (p2.x == INVALID_COORD || p2.x == -INVALID_COORD)
        return 0;
    return p2.distance_rounded(x, y) < p1.distance_rounded(x, y) ? 1 : 0;
}

// Here a non-finite p2.x marks the missing end, and the distances are compared unrounded.
int dEND_PTS::nearest_end(double x, double y) const {
    if (!std::isfinite(p2.x))
        return 0;
    return real_distance(p2, x, y) < real_distance(p1, x, y) ? 1 : 0;
}

// Tests the strip between the perpendiculars at the two ends, so a point far to the side of the
// segment can still be covered.
bool END_PTS::covers_point(const lPOINT& p) const {
    const LINE_ABC l1 = LINE_ABC::perpendicular_through(p1, p2, p1);
    const LINE_ABC l2 = LINE_ABC::perpendicular_through(p1, p2, p2);
    return point_between_lines(p, l1, l2);
}

bool END_PTS::covers_dpoint(const dPOINT& p) const {
    const LINE_ABC l1 = LINE_ABC::perpendicular_through(p1, p2, p1);
    const LINE_ABC l2 = LINE_ABC::perpendicular_through(p1, p2, p2);
    return dpoint_between_lines(p, l1, l2);
}

bool END_PTS::is_near_point(const lPOINT& p, uint32_t tol) const {
    return box_contains(p) && covers_point(p) && round_length(distance_to_point_real(p)) <= tol;
}

namespace {

// Where the arc meets the ray from its centre through q (relative to the centre), scaled to the
// radius and never short of it; false when the arc does not cover that direction.
bool arc_point_in_direction(const lARC& arc, lPOINT q, lPOINT& out) {
    if (!arc.arc_covers_direction(q.x, q.y))
        return false;
    // q is a by-value copy, so stretching it to the radius leaves the caller's vector alone for a
    // second try.
    set_vector_length(q, uint32_t(arc.radius), true);
    out = q + arc.centre;
    return true;
}

// The arc end nearer to q (relative to the centre); the start on a tie.
lPOINT nearer_arc_end(const lARC& arc, const lPOINT& q) {
    // The arc stores its ends relative to the centre, as q is; the centre is added after the
    // choice.
    const END_PTS ends(arc.start, arc.end);
    return (ends.nearest_end(q.x, q.y) ? arc.end : arc.start) + arc.centre;
}

} // namespace

lPOINT arc_closest_point(const lARC& arc, int32_t x, int32_t y) {
    const lPOINT q = lPOINT(x, y) - arc.centre;
    // The centre is equally far from the whole arc and gives no direction to follow, so the start
    // is returned.
    if (q == lPOINT(0, 0))
        return arc.start_abs();
    lPOINT on;
    return arc_point_in_direction(arc, q, on) ? on : nearer_arc_end(arc, q);
}

lPOINT arc_radial_foot(const lARC& arc, int32_t x, int32_t y) {
    const lPOINT q = lPOINT(x, y) - arc.centre;
    if (q == lPOINT(0, 0))
        return arc.start_abs();
    lPOINT on;
    // The near side is tried first, then the opposite crossing of the line through the centre. For
    // an arc of radius 10 about the origin that covers only directions near -x, the point (4, 0)
    // gives (-10, 0), while arc_closest_point would return an end.
    if (arc_point_in_direction(arc, q, on) || arc_point_in_direction(arc, -q, on))
        return on;
    return nearer_arc_end(arc, q);
}

bool arc_covers_point_for_distance(const lARC& arc, const lPOINT& p) {
    if (arc.is_full_circle() || cross_sign(arc.start, arc.end) >= 0)
        return true;
    const lPOINT q = p - arc.centre;
    return sweep_contains(arc.start, q, arc.end);
}

uint32_t lPOINT::distance_to_arc(const lARC& arc) const {
    return distance_rounded(arc_closest_point(arc, x, y));
}

uint32_t lRECT::distance_to_point(int32_t x, int32_t y) const {
    // The gap between two int32_t values can reach 0xFFFFFFFF; it is capped at 0x80000000.
    auto d = [](int64_t v) { return uint32_t(std::min<int64_t>(v, 0x80000000LL)); };
    // The outcode adds 1 for right, 2 for above, 4 for left and 8 for below, so single bits need
    // one subtraction and sums name a corner. For the rectangle (0, 0)-(10, 10) the point (13, 14)
    // has code 3 and lies 5 from (10, 10).
    switch (outcode(*this, x, y)) {
    case 0:
        return 0;
    case 1:
        return d(int64_t(x) - xmax);
    case 4:
        return d(int64_t(xmin) - x);
    case 2:
        return d(int64_t(y) - ymax);
    case 8:
        return d(int64_t(ymin) - y);
    case 3:
        return lPOINT(xmax, ymax).distance_rounded(x, y);
    case 6:
        return lPOINT(xmin, ymax).distance_rounded(x, y);
    case 9:
        return lPOINT(xmax, ymin).distance_rounded(x, y);
    default:
        return lPOINT(xmin, ymin).distance_rounded(x, y);
    }
}

// The first point of the result lies on this rectangle and the second on b. Rectangles that merely
// touch take the separated branches, where the gap comes out as 0.
END_PTS lRECT::closest_points(const lRECT& b) const {
    const lRECT& a = *this;
    if (a.xmax <= b.xmin) {
        if (a.ymax <= b.ymin)
            return {a.xmax, a.ymax, b.xmin, b.ymin};
        if (a.ymin >= b.ymax)
            return {a.xmax, a.ymin, b.xmin, b.ymax};
        // The y ranges overlap here, so the lower of the two tops lies in both: 0..10 and 5..20
        // give y = 10.
        const int32_t y = std::min(a.ymax, b.ymax);
        return {a.xmax, y, b.xmin, y};
    }
    if (a.xmin >= b.xmax) {
        if (a.ymax <= b.ymin)
            return {a.xmin, a.ymax, b.xmax, b.ymin};
        if (a.ymin >= b.ymax)
            return {a.xmin, a.ymin, b.xmax, b.ymax};
        const int32_t y = std::min(a.ymax, b.ymax);
        return {a.xmin, y, b.xmax, y};
    }
    const int32_t x = std::min(a.xmax, b.xmax);
    if (a.ymax <= b.ymin)
        return {x, a.ymax, x, b.ymin};
    if (a.ymin >= b.ymax)
        return {x, a.ymin, x, b.ymax};
    // Overlapping rectangles give a zero-length pair at this one's lower left corner, which need
    // not lie in b; it serves to make the distance 0.
    return {a.xmin, a.ymin, a.xmin, a.ymin};
}

uint32_t lRECT::distance_rounded(const lRECT& o) const {
    const END_PTS s = closest_points(o);
    return hypot_rounded(int64_t(s.p2.x) - s.p1.x, int64_t(s.p2.y) - s.p1.y);
}

// Projects the point onto the nearest or farthest side, the point being expected inside, as the
// differences go negative outside. In (0, 0)-(10, 20) the point (3, 4) gives (0, 4) as nearest and
// (3, 20) as farthest. Nearest ties prefer left, then bottom; farthest ties prefer top, then
// right.
lPOINT lRECT::side_point(int32_t x, int32_t y, bool nearest) const {
    const int64_t dl = int64_t(x) - xmin, dr = int64_t(xmax) - x;
    const int64_t db = int64_t(y) - ymin, dt = int64_t(ymax) - y;
    if (nearest) {
        const bool left = dl <= dr, bottom = db <= dt;
        const int64_t dh = left ? dl : dr, dv = bottom ? db : dt;
        if (dv < dh)
            return {x, bottom ? ymin : ymax};
        return {left ? xmin : xmax, y};
    }
    const bool right = dr >= dl, top = dt >= db;
    const int64_t dh = right ? dr : dl, dv = top ? dt : db;
    if (dh > dv)
        return {right ? xmax : xmin, y};
    return {x, top ? ymax : ymin};
}

uint32_t manhattan_to_query_point(const lPOINT& p) {
    const int64_t d =
        std::llabs(int64_t(p.x) - g_query_point.x) + std::llabs(int64_t(p.y) - g_query_point.y);
    // The sum of two coordinate gaps can exceed 32 bits, so it saturates instead of wrapping.
    return uint32_t(std::min<int64_t>(d, 0xFFFFFFFFLL));
}

// Returns the rounded distance and sets g_edge_pair, with p1 on a and p2 on b. For a = (0, 0)-(10,
// 0) and b = (4, 3)-(4, 9) the pair is (4, 0)-(4, 3) and the result 3.
uint32_t segment_distance(const END_PTS& a, const END_PTS& b) {
    if (a.intersects_segment(b)) {
        // Meeting segments: a zero-length pair at the meeting point. Collinear overlaps meet at
        // an end of one that lies on the other.
        lPOINT m = a.intersect(b);
        if (m.is_invalid()) {
            if (b.box_contains(a.p1) && b.side_of(a.p1) == 0)
                m = a.p1;
            else if (b.box_contains(a.p2) && b.side_of(a.p2) == 0)
                m = a.p2;
            else if (a.box_contains(b.p1) && a.side_of(b.p1) == 0)
                m = b.p1;
            else
                m = b.p2;
        }
        g_edge_pair = {m, m};
        return 0;
    }
    // Otherwise the closest pair has an end of one segment in it.
    struct Candidate {
        dPOINT on_other;
        lPOINT end;
        bool end_on_a;
    };
    const Candidate cands[4] = {
        {closest_dpoint_on_segment(a, b.p1.x, b.p1.y), b.p1, false},
        {closest_dpoint_on_segment(a, b.p2.x, b.p2.y), b.p2, false},
        {closest_dpoint_on_segment(b, a.p1.x, a.p1.y), a.p1, true},
        {closest_dpoint_on_segment(b, a.p2.x, a.p2.y), a.p2, true},
    };
    int best = 0;
    double best_d = INFINITY;
    for (int i = 0; i < 4; ++i) {
        const double d = real_distance(cands[i].on_other, cands[i].end.x, cands[i].end.y);
        // The strict comparison keeps the earlier candidate on a tie, so parallel segments favour
        // an end of b.
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    const Candidate& c = cands[best];
    // Rounding is for the recorded pair alone; the returned distance uses the unrounded foot and
    // can differ slightly from the pair's length.
    const lPOINT foot = c.on_other.round();
    // The order is switched by owner so that p1 stays on a whichever segment supplied the end.
    g_edge_pair = c.end_on_a ? END_PTS(c.end, foot) : END_PTS(foot, c.end);
    return round_length(best_d);
}

namespace SEGMENT_FRAME {

lPOINT g_frame_origin;

// Makes p1 the origin and passes the y difference negated, which negates the segment's angle:
// turning by that angle lays the segment along the x axis.
uint32_t set(const END_PTS& s) {
    g_frame_origin = s.p1;
    return current_rotation.set_direction_and_apply(int32_t(int64_t(s.p2.x) - s.p1.x),
                                                    int32_t(int64_t(s.p1.y) - s.p2.y));
}

// Uses whatever transform is current, so the rotation made by set must still be in force.
lPOINT to_frame(int32_t x, int32_t y) {
    lPOINT p = lPOINT(x, y) - g_frame_origin;
    p.transform();
    return p;
}

END_PTS from_frame(const lPOINT& a, const lPOINT& b) {
    // Undoes to_frame in reverse order: rotate back in reals, round once, then add the origin.
    auto back = [](const lPOINT& p) {
        dPOINT d(p);
        d.apply_inverse_rotation();
        return d.round() + g_frame_origin;
    };
    return {back(a), back(b)};
}

// Takes points in frame coordinates and stores them in the original ones, where segment_distance
// also leaves its pair.
void record_pair(const lPOINT& a, const lPOINT& b) {
    g_edge_pair = from_frame(a, b);
}

} // namespace SEGMENT_FRAME
