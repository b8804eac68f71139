/*
 * Fills edge records field by field: straight edges hold absolute ends, arcs hold ends as offsets
 * from their centre.
 */
#include "geometry/edge_builders.h"

#include <stdexcept>

lPOLY_EDGE straight_edge(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

lPOLY_EDGE arc_edge_about(lPOINT centre, lPOINT from, lPOINT to, bool ccw) {
    // Equal ends give a zero-length straight edge, never a full circle.
    if (from == to)
        return straight_edge(from, to);
    lPOLY_EDGE e;
    e.flags = EDGE_ARC | (ccw ? EDGE_CCW : 0u);
    e.centre = centre;
    e.start = from - centre;
    e.end = to - centre;
    try {
        e.complete_arc();
    } catch (const std::runtime_error&) {
        return straight_edge(from, to);
    }
    return e;
}
