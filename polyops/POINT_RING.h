#pragma once
// A closed ring of integer points with its box and cached clockwise and convex flags. The point
// after the last is the first.

#include "geometry/geometry_types.h"

#include <cstdint>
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
};

// The pivot of the hull's angle sort, set by POINT_RING::convex_hull before it sorts.
extern lPOINT g_hull_pivot;
// qsort comparator: by angle around g_hull_pivot (0 to 180 degrees), then nearer first.
int compare_hull_angle(const void* a, const void* b);
