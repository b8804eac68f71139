#pragma once
// The line segments that draw arrows: a pair of barbs, a single-headed arrow and a double-headed
// dimension arrow. Records a shape does not fill are zero; a record of four 0x7FFFFFFF words ends
// the drawing early.

#include "foundation/geometry_types.h"

#include <cstdint>

// Half the screen marker length, in database units, when arrows are sized for the screen (the
// view keeps it current); and the database resolution word that scales the minimum head size.
extern int32_t g_arrow_screen_half_marker;
extern int32_t g_arrow_resolution_word;

struct ARROW_BARBS {
    END_PTS barb1;
    END_PTS barb2;
    int32_t size = 0;
    int32_t back = 0;

    // Two barbs meeting at s.p1 and opening away from s.p2.
    ARROW_BARBS(const END_PTS& s, int32_t size);
};

struct SINGLE_ARROW {
    END_PTS records[4];
    // The segment and a head with its tip at s.p2 (no head when the segment is too short).
    SINGLE_ARROW(const END_PTS& s, bool screen);
};

struct DOUBLE_ARROW {
    END_PTS records[7];
    // The segment with heads pointing outwards at both ends, or bars across the ends when the
    // segment is too short for heads.
    DOUBLE_ARROW(const END_PTS& s, bool screen);
};

// a and b lie strictly on different sides of the line p->q.
bool on_opposite_sides(const lPOINT& a, const lPOINT& b, const lPOINT& p, const lPOINT& q);
