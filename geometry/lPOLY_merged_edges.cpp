/*
 * Steps through a polygon's edges, joining consecutive arcs of the same direction and nearly the
 * same centre into one arc; the caller's index carries the position between calls.
 */
#include "foundation/round_to_int.h"
#include "geometry/lPOLY.h"

#include <algorithm>
#include <cstdlib>

void lPOLY::next_merged_edge(lPOLY_EDGE& out, int32_t* index) const {
    out = get_edge(*index);
    *index = next_vertex_index(*index);
    if (!out.is_arc())
        return;
    const lPOINT start = out.start_point();
    lPOINT end = out.end_point();
    int64_t sum_x = out.centre.x, sum_y = out.centre.y;
    int pieces = 1;
    bool same_centre = true;
    // Index 0 means the ring has wrapped, so a run of arcs is not joined across vertex 0.
    while (*index != 0) {
        if (is_open() && *index == last_vertex_index())
            break;
        const lPOLY_EDGE next = get_edge(*index);
        // Centres are compared with the first piece's, so a run cannot drift: after x = 10, 12
        // joins but 13 does not.
        if (!next.is_arc() || next.is_ccw() != out.is_ccw() ||
            std::max(std::llabs(int64_t(next.centre.x) - out.centre.x),
                     std::llabs(int64_t(next.centre.y) - out.centre.y)) > 2)
            break;
        same_centre = same_centre && next.centre == out.centre;
        sum_x += next.centre.x;
        sum_y += next.centre.y;
        ++pieces;
        end = next.end_point();
        *index = next_vertex_index(*index);
    }
    if (pieces == 1)
        return;
    const lPOINT centre{round_to_int(double(sum_x) / pieces), round_to_int(double(sum_y) / pieces)};
    const int32_t radius = out.radius;
    out.centre = centre;
    // Both ends are stored relative to the centre, so they are rebased on the averaged one.
    out.start = start - centre;
    out.end = end - centre;
    out.complete_arc();
    // Pieces of one exact circle keep their stored radius, so the merged arc writes back as the
    // same pieces.
    if (same_centre && out.centre == centre)
        out.radius = radius;
}

void lPOLY::next_merged_edge_cw(lPOLY_EDGE& out, int32_t* index) const {
    next_merged_edge(out, index);
    // Done after merging, which relies on ends in ring order.
    out.to_clockwise_form();
}
