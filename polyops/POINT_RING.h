#pragma once
// A closed ring of integer points with its box and cached clockwise and convex flags. The point
// after the last is the first. The tracer's TRACE_POLY is this ring (no guard points are kept:
// neighbours wrap by index). User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>
#include <vector>

class POINT_RING {
public:
    std::vector<lPOINT> points;
    lRECT box;
    uint8_t clockwise = 0;
    uint8_t convex = 0;

    POINT_RING() = default;
    explicit POINT_RING(std::vector<lPOINT> pts) : points(std::move(pts)) { update(); }

    size_t count() const { return points.size(); }
    // Drops points by mode: 0 collinear with both neighbours, 1 collinear (cut corners are not
    // removed here), 2 equal to the predecessor; then recomputes the box and the flags. False when
    // fewer than 3 points remain (or were there).
    bool remove_redundant(int mode);
    // Replaces the ring by its convex hull (counter-clockwise from the lowest, leftmost point);
    // true when it has at least 3 points and a box of non-zero width and height.
    bool convex_hull();
    // Recomputes the box, the clockwise flag (the turn at the lowest, leftmost point) and the
    // convex flag (no turns of both senses).
    void update();

    // The traced-polygon operations (polyops/point_ring_ops.cpp). The ring is also known as
    // TRACE_POLY: the tracer's point polygon, an outline (1) or a hole (0) of its tree.
    uint8_t outline = 1;

    // remove_redundant under the tracer's name.
    bool normalize(int mode) { return remove_redundant(mode); }
    // Every point through the current coordinate transform, then normalize(0).
    bool transform();
    // fn on every point, first to last, or last to first.
    void for_each_point(bool backward, const std::function<void(const lPOINT&)>& fn) const;
    // The points in the opposite order; the clockwise flag flips (twice restores the ring).
    void reverse();
    // 0 unrelated (this is other, or its box is not inside other's); 1 inside other; 2 every
    // point is a vertex of other and both have as many (a duplicate). With quick false (or a
    // convex other) four box corners inside decide 1 at once.
    int relation(const POINT_RING& other, bool quick) const;
    // Moves the ring by d: a positive d shrinks it (an outline inward, a hole outward), a
    // negative one grows it, with mitred corners and bevels where a mitre would reach too far;
    // vertices whose offset edges fold over are dropped or merged. The result runs the other way
    // round (its clockwise flag flips). False when fewer than 3 points remain: the ring is then
    // not usable and the caller discards it.
    bool swell(int d);
};

using TRACE_POLY = POINT_RING;

// 0 outside, 1 inside or on an edge, 2 on a vertex.
int point_in_trace_poly(int x, int y, const POINT_RING& ring);
// The point's x lies between the segment's end x values (inclusive); for a vertical segment its y
// between the end y values.
bool point_within_segment_range(const lPOINT& p, const END_PTS& s);

// The pivot of the hull's angle sort, set by POINT_RING::convex_hull before it sorts.
extern lPOINT g_hull_pivot;
// qsort comparator: by angle around g_hull_pivot (0 to 180 degrees), then nearer first.
int compare_hull_angle(const void* a, const void* b);
