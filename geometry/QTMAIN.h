#pragma once
// The quadrant-box arithmetic of the quadtrees: the header every quadtree of the program starts
// with (`QTMAIN`), the quadrant of a point or a box within a box, and the process-wide record of
// the recursive box descent (`BOX_WALK`). Quadrants are numbered as in geometry/lARC.h (0 upper
// right, clockwise); points on the splitting lines follow the start convention.

#include "foundation/geometry_types.h"

#include <cstdint>

struct QTMAIN {
    int32_t depth = 7;
    lRECT bounds;
    lRECT current_box;
    lPOINT centre;

    // Depth for an expected number of items: 7 for 0, else min(round(log(n / 2) / log 4) + 1, 7).
    void set_depth_for_count(uint32_t n);
    // bounds := the box, current box empty, centre (0, 0), depth for the count.
    void init(const lRECT& box, uint32_t expected_count);
    // Current box := box, centre := its midpoint.
    void set_box(const lRECT& box);
    // Shrinks the current box to quadrant q and recomputes the centre.
    void enter_quadrant(int q);
    // Enters the quadrant of the point relative to the centre; returns it.
    int descend_to_point(const lPOINT& p);
    // Quadrant of both corners relative to the centre when they agree, else -1.
    int quadrant_of_rect(const lRECT& box) const;
};

int quadrant_of_point_in_rect(int32_t x, int32_t y, const lRECT& box);
int quadrant_of_rect_in_rect(const lRECT& box, const lRECT& outer);
// Quadrant q of a box split at its midpoint.
lRECT quadrant_box_of_rect(const lRECT& box, int q);

// The one record of the recursive box quadtree descent; the descent sets the query box, the size
// word and the world box before it starts. Not re-entrant.
struct BOX_WALK {
    lRECT query;
    lPOINT centre;
    uint32_t size = 0;
    lRECT world;
    lRECT cell;

    void set_cell(const lRECT& box);
    void enter_quadrant(int q);
    // Enters the quadrant named by a one-bit mask (1, 2, 4, 8 for quadrants 0..3).
    void enter_single(int mask);
    // Which quadrants of the cell the query box touches: 1 << q for one, the two bits plus 16
    // for two adjacent ones, 31 for more (or when a bound lies on a splitting line).
    int query_mask() const;
};

extern BOX_WALK g_box_walk;
