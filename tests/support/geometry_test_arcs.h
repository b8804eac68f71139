#pragma once
// Arcs for the geometry tests.

#include "geometry/lARC.h"

// The clockwise arc from s_abs to e_abs about c, finished (radius, quadrant bits) by complete().
inline lARC clockwise_arc(lPOINT s_abs, lPOINT e_abs, lPOINT c) {
    lARC a;
    a.start = s_abs - c;
    a.end = e_abs - c;
    a.centre = c;
    a.complete(false);
    return a;
}
