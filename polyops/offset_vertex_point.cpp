/*
 * Moves the two edges that meet at a polygon vertex sideways and finds where they meet afterwards:
 * the signed area picks the side, edges that shrank to a point are dealt with first, and the rest
 * are intersected.
 */
#include "polyops/offset_vertex_point.h"

#include "geometry/edge_queries.h"

namespace {

// An arc with equal ends can be a full circle, so it counts as a point only at radius 0.
bool is_point(const lPOLY_EDGE& e) {
    return e.start_point() == e.end_point() && (!e.is_arc() || e.radius == 0);
}

} // namespace

lPOINT offset_vertex_point(const lPOLY& poly, int32_t i, int32_t d) {
    if (!poly.coords || poly.count < 2)
        return lPOINT::invalid();
    // Right of the traversal is outside for a counter-clockwise ring: a negative offset moves in.
    const int32_t side = poly.area() < 0 ? -d : d;
    lPOLY_EDGE first = poly.get_edge(poly.prev_vertex_index(i));
    lPOLY_EDGE second = poly.get_edge(i);
    if (!first.offset(side) || !second.offset(side))
        return lPOINT::invalid();
    const bool p1 = is_point(first), p2 = is_point(second);
    if (p1 && p2)
        return first.start_point() == second.start_point() ? first.start_point()
                                                           : lPOINT::invalid();
    if (p1 || p2) {
        const lPOINT p = p1 ? first.start_point() : second.start_point();
        const lPOLY_EDGE& other = p1 ? second : first;
        lPOLY_EDGE cw = other;
        if (cw.is_arc())
            cw.to_clockwise_form();
        return distance_to_edge(p, cw) <= 1 ? p : lPOINT::invalid();
    }
    const END_PTS m = intersect_edges(first, second);
    if (m.p1.is_invalid())
        return m.p2;
    if (m.p2.is_invalid())
        return m.p1;
    // A line and an arc, or two arcs, can meet twice; a tie in distance goes to p1.
    const lPOINT end = first.end_point();
    return m.p1.distance(end.x, end.y) <= m.p2.distance(end.x, end.y) ? m.p1 : m.p2;
}
