#pragma once
// Distances, closest points and intersections of polygon edges. An edge is given by its `lARC`
// part and its flags word (0x1 arc, 0x2 counter-clockwise traversal, 0x10 stored in clockwise
// form), so `lPOLY_EDGE`, which begins with an `lARC` and carries these flags, is passed as
// (edge, edge.flags). Straight edges hold their absolute ends in start and end; arcs hold ends
// relative to the centre. The edges are taken by value: the caller's records are not changed.

#include "foundation/geometry_types.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdint>

// The arc part in clockwise form (ends swapped for a counter-clockwise arc in traversal form).
lARC edge_clockwise_arc(const lARC& edge, uint32_t flags);

// Up to two meeting points: two segments decide exactly (one point), arcs go through
// intersect_arc_segment and intersect_arcs.
END_PTS intersect_edges(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags);
bool edges_intersect(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags);
// The edges meet somewhere other than at A's ends (or a full circle meets the other's circle at
// an end without the end lying exactly on it).
bool edge_crosses_away_from_ends(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags);
// An arc meets the box's boundary; a straight edge crosses it (inside or outside: false).
bool edge_intersects_box(const lARC& e, uint32_t flags, const lRECT& box);

lPOINT edge_closest_point(const lARC& e, uint32_t flags, int32_t x, int32_t y);
uint32_t distance_to_edge(const lPOINT& p, const lARC& e, uint32_t flags);
// {p, the edge's closest point}.
END_PTS segment_to_edge(const lPOINT& p, const lARC& e, uint32_t flags);
// Where the line through the arc's centre and the point meets the arc; straight edges: the
// closest point.
lPOINT edge_radial_foot(const lARC& e, uint32_t flags, int32_t x, int32_t y);
END_PTS edge_radial_segment(const lARC& e, uint32_t flags, const lPOINT& p);
// Straight: between the perpendiculars through the ends. Arc: every point for a full circle or a
// sweep of a half turn or more, else the direction from the centre within the sweep.
bool edge_covers_point(const lPOINT& p, const lARC& e, uint32_t flags);

// The pair realising the distance of two edges (also left in g_edge_pair): A's point first,
// except that a straight edge's point comes first when A is the arc.
END_PTS closest_points_of_edges(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags);
// The rounded distance of two edges; the pair is left in g_edge_pair.
uint32_t edge_distance(const lARC& a, uint32_t a_flags, const lARC& b, uint32_t b_flags);

// The carrier of an edge: its line through the absolute ends, or its circle; with the absolute
// traversal end.
LINE_OR_CIRCLE edge_carrier(const lARC& e, uint32_t flags);

// Polygon edges, by the same rules (the edge's flags word says arc, direction and form).
inline END_PTS intersect_edges(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return intersect_edges(a, a.flags, b, b.flags);
}
inline bool edges_intersect(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return edges_intersect(a, a.flags, b, b.flags);
}
inline bool edge_crosses_away_from_ends(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return edge_crosses_away_from_ends(a, a.flags, b, b.flags);
}
inline bool edge_intersects_box(const lPOLY_EDGE& e, const lRECT& box) {
    return edge_intersects_box(e, e.flags, box);
}
inline lPOINT edge_closest_point(const lPOLY_EDGE& e, int32_t x, int32_t y) {
    return edge_closest_point(e, e.flags, x, y);
}
inline uint32_t distance_to_edge(const lPOINT& p, const lPOLY_EDGE& e) {
    return distance_to_edge(p, e, e.flags);
}
inline END_PTS segment_to_edge(const lPOINT& p, const lPOLY_EDGE& e) {
    return segment_to_edge(p, e, e.flags);
}
inline lPOINT edge_radial_foot(const lPOLY_EDGE& e, int32_t x, int32_t y) {
    return edge_radial_foot(e, e.flags, x, y);
}
inline END_PTS edge_radial_segment(const lPOLY_EDGE& e, const lPOINT& p) {
    return edge_radial_segment(e, e.flags, p);
}
inline bool edge_covers_point(const lPOINT& p, const lPOLY_EDGE& e) {
    return edge_covers_point(p, e, e.flags);
}
inline END_PTS closest_points_of_edges(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return closest_points_of_edges(a, a.flags, b, b.flags);
}
inline uint32_t edge_distance(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return edge_distance(a, a.flags, b, b.flags);
}
inline LINE_OR_CIRCLE edge_carrier(const lPOLY_EDGE& e) {
    return edge_carrier(e, e.flags);
}

// The edge's carrier meets the circle; points farther than 1.0 from the edge are dropped (a
// rejected first point takes the second's value).
END_PTS edge_intersect_circle(const lPOLY_EDGE& e, const CIRCLE& circle);
// The edge's point on the line x = const (axis 0) or y = const (axis 1) through (x, y); the
// invalid point when the coordinate lies outside the edge's box along that axis. A straight edge
// parallel to that line gives the query point itself; of an arc's two candidates the one on the
// edge (within 1.0) is taken, the nearer to the query point when both are (the second on a tie).
lPOINT edge_point_at_coordinate(const lPOLY_EDGE& e, int axis, int32_t x, int32_t y);
