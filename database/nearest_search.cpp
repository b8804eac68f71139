#include "database/nearest_search.h"

#include "database/LAYER_DATA.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"

NEAREST_SEARCH g_nearest_search;

namespace {

lRECT edge_box(const lPOLY_EDGE& e) {
    return e.is_arc() ? e.bounding_box() : lRECT(END_PTS(e.start, e.end));
}

} // namespace

bool nearest_edge_of_path(const lPOLY& polygon, NEAREST_EDGE& out) {
    NEAREST_SEARCH& s = g_nearest_search;
    if (s.best == 0 || polygon.count < 2)
        return false;
    // The polygon's own box leaves out arc bulges, so only each edge's box (with its bulge)
    // may rule an edge out.
    bool improved = false;
    const int32_t edges = polygon.is_open() ? polygon.count - 1 : polygon.count;
    // Vertex indexes are word positions in the polygon's coordinates.
    for (int32_t k = 0, i = 0; k < edges; ++k, i = polygon.next_vertex_index(i)) {
        const lPOLY_EDGE e = polygon.get_edge_cw(i);
        if (edge_box(e).distance_to_point(s.target.x, s.target.y) >= s.best)
            continue;
        const uint32_t d = distance_to_edge(s.target, e, e.flags);
        if (d < s.best) {
            s.best = d;
            out = {&polygon, i};
            improved = true;
        }
    }
    return improved;
}

bool nearer_than_best(const END_PTS& segment) {
    NEAREST_SEARCH& s = g_nearest_search;
    if (lRECT(segment).distance_to_point(s.target.x, s.target.y) >= s.best)
        return false;
    const lPOINT q = closest_point_on_segment(segment, s.target.x, s.target.y);
    const uint32_t d = hypot_rounded(int64_t{q.x} - s.target.x, int64_t{q.y} - s.target.y);
    if (d >= s.best)
        return false;
    s.best = d;
    return true;
}

int compare_sublayers_by_number(const SUBLAYER* a, const SUBLAYER* b) {
    return a->number < b->number ? -1 : a->number > b->number ? 1 : 0;
}
