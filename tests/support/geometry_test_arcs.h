#pragma once
// Arcs for the geometry tests.

#include "geometry/lARC.h"
#include "geometry/lPOLY_EDGE.h"

// The clockwise arc from s_abs to e_abs about c, finished (radius, quadrant bits) by complete().
inline lARC clockwise_arc(lPOINT s_abs, lPOINT e_abs, lPOINT c) {
    lARC a;
    a.start = s_abs - c;
    a.end = e_abs - c;
    a.centre = c;
    a.complete(false);
    return a;
}

// The clockwise arc edge (in clockwise form) about c with radius r from s_abs to e_abs, taken as
// given (no centre fitting).
inline lPOLY_EDGE clockwise_arc_edge(lPOINT c, int32_t r, lPOINT s_abs, lPOINT e_abs) {
    lPOLY_EDGE a;
    a.centre = c;
    a.start = s_abs - c;
    a.end = e_abs - c;
    a.radius = r;
    a.update_quadrants();
    a.flags = EDGE_ARC | EDGE_CW_FORM;
    return a;
}
