/*
 * Turns a polygon's next merged edge into a trace or arc value, reading the arc's direction before
 * the clockwise conversion so the result reports the original traversal.
 */
#include "polyops/edge_to_element_value.h"

#include "database/ELEMENT_VALUE.h"
#include "geometry/lPOLY.h"

bool edge_to_element_value(ELEMENT_VALUE& out, const lPOLY& p, int32_t* index) {
    lPOLY_EDGE e;
    p.next_merged_edge(e, index);
    if (!e.is_arc()) {
        out.kind = KIND_TRACE;
        out.seg = END_PTS(e.start, e.end);
        return false;
    }
    const bool ccw = e.is_ccw();
    e.to_clockwise_form();
    out.kind = KIND_ARC;
    out.arc = static_cast<const lARC&>(e);
    return ccw;
}
