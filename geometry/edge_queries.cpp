/*
 * Answers questions about one or two polygon edges by testing the arc bit of each flags word and
 * passing the work to a segment or an arc routine. Arcs are first brought to clockwise form on a
 * copy, the form handed to the arc routines here. Distances of two edges travel through the
 * process-wide g_edge_pair: one measurement fills it, so its result must be read before the next.
 * The last two functions work from the edge's circle or line and then drop candidates lying off
 * the edge.
 */
#include "geometry/edge_queries.h"

#include "foundation/small_numeric.h"
#include "geometry/distance.h"
#include "geometry/edge_distance.h"
#include "geometry/intersection.h"
#include "geometry/orientation.h"

#include <utility>

namespace {

constexpr uint32_t ARC = 0x1, CCW = 0x2, CW_FORM = 0x10;

bool is_arc(uint32_t flags) {
    return (flags & ARC) != 0;
}

END_PTS straight(const lARC& e) {
    return {e.start, e.end};
}

// The absolute traversal end of an edge.
lPOINT traversal_end(const lARC& e, uint32_t flags) {
    if (!is_arc(flags))
        return e.end;
    // Clockwise form has already swapped the ends of a counter-clockwise arc, so its traversal end
    // is stored in start. Flags 0x13 give start + centre; 0x3 and 0x11 give end + centre.
    const bool swapped = (flags & CCW) && (flags & CW_FORM);
    return (swapped ? e.start : e.end) + e.centre;
}

bool point_on_circle(const lPOINT& p, const lARC& c) {
    return p.distance(c.centre) == c.radius;
}

} // namespace

lARC edge_clockwise_arc(const lARC& edge, uint32_t flags) {
    lARC a = edge;
    // Only the returned copy changes, not the flags word. Passing the result on with the same
    // flags would swap the ends a second time.
    if ((flags & CCW) && !(flags & CW_FORM))
        std::swap(a.start, a.end);
    return a;
}

END_PTS intersect_edges(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags) {
    const int kind = (is_arc(a_flags) ? 1 : 0) + (is_arc(b_flags) ? 2 : 0);
    switch (kind) {
    case 0:
        return {straight(a).intersect(straight(b)), lPOINT::invalid()};
    case 1:
        return intersect_arc_segment(edge_clockwise_arc(a, a_flags), straight(b));
    case 2:
        return intersect_arc_segment(edge_clockwise_arc(b, b_flags), straight(a));
    default:
        return intersect_arcs(edge_clockwise_arc(a, a_flags), edge_clockwise_arc(b, b_flags));
    }
}

bool edges_intersect(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags) {
    return !intersect_edges(a, a_flags, b, b_flags).p1.is_invalid();
}

bool edge_crosses_away_from_ends(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags) {
    const END_PTS x = intersect_edges(a, a_flags, b, b_flags);
    if (x.p1.is_invalid())
        return false;
    const END_PTS a_ends = is_arc(a_flags) ? END_PTS(a.start_abs(), a.end_abs()) : straight(a);
    // which_end gives 0 for a point that is neither end of a. Only a's ends are excused: a meeting
    // point at b's end but inside a gives true, so the order of the arguments matters.
    if (!a_ends.which_end(x.p1) || (!x.p2.is_invalid() && !a_ends.which_end(x.p2)))
        return true;
    const END_PTS b_ends = is_arc(b_flags) ? END_PTS(b.start_abs(), b.end_abs()) : straight(b);
    // Here every meeting point equals an end of a. Those points are rounded, so for a full circle
    // the ends are also measured against the radius, and true is returned if neither lies on it.
    if (is_arc(b_flags) && b.is_full_circle() && !point_on_circle(a_ends.p1, b) &&
        !point_on_circle(a_ends.p2, b))
        return true;
    if (is_arc(a_flags) && a.is_full_circle() && !point_on_circle(b_ends.p1, a) &&
        !point_on_circle(b_ends.p2, a))
        return true;
    return false;
}

bool edge_intersects_box(const lARC& e, uint32_t flags, const lRECT& box) {
    if (is_arc(flags))
        return edge_clockwise_arc(e, flags).intersects_rect(box);
    return straight(e).crosses_rect(box);
}

lPOINT edge_closest_point(const lARC& e, uint32_t flags, int32_t x, int32_t y) {
    if (!is_arc(flags))
        return closest_point_on_segment(straight(e), x, y);
    return arc_closest_point(edge_clockwise_arc(e, flags), x, y);
}

uint32_t distance_to_edge(const lPOINT& p, const lARC& e, uint32_t flags) {
    return p.distance_rounded(edge_closest_point(e, flags, p.x, p.y));
}

END_PTS segment_to_edge(const lPOINT& p, const lARC& e, uint32_t flags) {
    return {p, edge_closest_point(e, flags, p.x, p.y)};
}

lPOINT edge_radial_foot(const lARC& e, uint32_t flags, int32_t x, int32_t y) {
    if (!is_arc(flags))
        return closest_point_on_segment(straight(e), x, y);
    return arc_radial_foot(edge_clockwise_arc(e, flags), x, y);
}

END_PTS edge_radial_segment(const lARC& e, uint32_t flags, const lPOINT& p) {
    return {p, edge_radial_foot(e, flags, p.x, p.y)};
}

bool edge_covers_point(const lPOINT& p, const lARC& e, uint32_t flags) {
    if (!is_arc(flags))
        return straight(e).covers_point(p);
    return arc_covers_point_for_distance(edge_clockwise_arc(e, flags), p);
}

namespace {

uint32_t measure_edges(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags) {
    // Clears the pair of an earlier call, so that it cannot be taken for this one's.
    g_edge_pair = END_PTS::invalid();
    switch ((is_arc(a_flags) ? 1 : 0) + (is_arc(b_flags) ? 2 : 0)) {
    case 0:
        return segment_distance(straight(a), straight(b));
    case 1:
        // The straight edge's point comes first.
        return segment_arc_closest(straight(b), edge_clockwise_arc(a, a_flags));
    case 2:
        return segment_arc_closest(straight(a), edge_clockwise_arc(b, b_flags));
    default:
        return arc_arc_closest(edge_clockwise_arc(a, a_flags), edge_clockwise_arc(b, b_flags));
    }
}

} // namespace

END_PTS closest_points_of_edges(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags) {
    // The returned distance is dropped; the call is made for the pair it leaves behind.
    measure_edges(a, a_flags, b, b_flags);
    return g_edge_pair;
}

uint32_t edge_distance(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags) {
    return measure_edges(a, a_flags, b, b_flags);
}

LINE_OR_CIRCLE edge_carrier(const lARC& e, uint32_t flags) {
    if (!is_arc(flags))
        return LINE_OR_CIRCLE::of_segment(straight(e));
    return LINE_OR_CIRCLE::of_arc(e, traversal_end(e, flags));
}

END_PTS edge_intersect_circle(const lPOLY_EDGE& e, const CIRCLE& circle) {
    END_PTS x = edge_carrier(e).intersect_circle(circle);
    // p2 is judged first because a rejected p1 takes over its value. If only p1 fails, both fields
    // hold the same point; if both fail, both are invalid.
    if (!x.p2.is_invalid() && !e.is_near_point(x.p2, 1.0))
        x.p2 = lPOINT::invalid();
    if (x.p1.is_invalid() || !e.is_near_point(x.p1, 1.0))
        x.p1 = x.p2;
    return x;
}

lPOINT edge_point_at_coordinate(const lPOLY_EDGE& e, int axis, int32_t x, int32_t y) {
    const lRECT box = e.bounding_box();
    const int32_t c = axis == 0 ? x : y;
    if (axis == 0 ? (c < box.xmin || c > box.xmax) : (c < box.ymin || c > box.ymax))
        return lPOINT::invalid();
    if (!e.is_arc()) {
        const END_PTS s(e.start, e.end);
        // The parallel case is split off because y_at and x_at would divide by zero. Otherwise
        // (0,0)-(10,20) with x = 5 gives (5,10).
        if (axis == 0)
            return s.p1.x == s.p2.x ? lPOINT(x, y) : lPOINT(x, s.y_at(x));
        return s.p1.y == s.p2.y ? lPOINT(x, y) : lPOINT(s.x_at(y), y);
    }
    const int64_t along = axis == 0 ? int64_t(c) - e.centre.x : int64_t(c) - e.centre.y;
    // Keeps the difference of squares below from going negative. With centre (0,0), radius 5 and x
    // = 3, h is 4 and the candidates are (3,-4) and (3,4).
    if (along > e.radius || along < -e.radius)
        return lPOINT::invalid();
    const int64_t h = sqrt_diff_squares(e.radius, int32_t(along));
    const int64_t other = axis == 0 ? e.centre.y : e.centre.x;
    auto at = [&](int64_t v) {
        const int32_t w = int32_t(v);
        return axis == 0 ? lPOINT(c, w) : lPOINT(w, c);
    };
    const lPOINT first = at(other - h), second = at(other + h);
    // A first candidate off the edge settles the choice for the second without another test.
    if (!e.is_near_point(first, 1.0))
        return second;
    if (!e.is_near_point(second, 1.0))
        return first;
    const uint32_t d1 = first.distance_rounded(x, y), d2 = second.distance_rounded(x, y);
    return d1 < d2 ? first : second;
}
