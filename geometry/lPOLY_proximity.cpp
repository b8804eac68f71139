// Unindexed point queries on polygons, groups and chains of groups: every edge is measured. The
// indexed searches of polysets/proximity.h answer the same questions through edge trees.

#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <algorithm>

namespace {

// The number of edges to visit: an open polyline's closing edge is left out.
int32_t edges_of(const lPOLY& p) {
    // A polygon without storage or vertices has no edges, so the loops below never ask get_edge_cw
    // for one.
    if (!p.coords || p.count < 1)
        return 0;
    // An open polyline of 4 vertices gives 3 edges, a closed ring of 4 gives 4, and a lone open
    // vertex gives 0.
    return p.is_open() ? p.count - 1 : p.count;
}

// Of the points point_of(edge) gives (invalid: none), the one nearest to (x, y), the first on
// a tie; `none` and index -1 when there is none.
template <typename Fn>
lPOINT nearest_edge_point(const lPOLY& p, int32_t x, int32_t y, lPOINT none, int32_t* index,
                          Fn&& point_of) {
    lPOINT best_point = none;
    int32_t best_index = -1;
    uint32_t best = NO_DISTANCE;
    int32_t i = 0;
    // k bounds the walk, while i, the word offset of the edge's first vertex, moves along with it.
    for (int32_t k = 0; k < edges_of(p); ++k, i = p.next_vertex_index(i)) {
        const lPOINT c = point_of(p.get_edge_cw(i));
        if (c.is_invalid())
            continue;
        const uint32_t d = c.distance_rounded(x, y);
        if (d < best) {
            best = d;
            best_point = c;
            best_index = i;
        }
    }
    if (index)
        *index = best_index;
    return best_point;
}

} // namespace

lPOINT lPOLY::closest_boundary_point(int32_t x, int32_t y, int32_t* index) const {
    // A polygon without edges yields (0, 0), which could also be a real point, so only index -1
    // tells the two apart.
    return nearest_edge_point(*this, x, y, {0, 0}, index,
                              [&](const lPOLY_EDGE& e) { return edge_closest_point(e, x, y); });
}

uint32_t lPOLY::distance_to_point(int32_t x, int32_t y) const {
    uint32_t best = NO_DISTANCE;
    int32_t i = 0;
    // Zero cannot be beaten, so the walk stops there. Without edges the result is NO_DISTANCE,
    // which drops out of the minimum a group takes.
    for (int32_t k = 0; k < edges_of(*this) && best != 0; ++k, i = next_vertex_index(i))
        best = std::min(best, distance_to_edge({x, y}, get_edge_cw(i)));
    return best;
}

uint32_t lPOLYGROUP::distance_to_point(int32_t x, int32_t y) const {
    uint32_t best = NO_DISTANCE;
    for (const lPOLY* p = polygons; p && best != 0; p = p->next)
        best = std::min(best, p->distance_to_point(x, y));
    return best;
}

uint32_t lPOLYGROUP_CHAIN::distance_to_point(int32_t x, int32_t y) const {
    uint32_t best = NO_DISTANCE;
    for (const lPOLYGROUP* g = head; g && best != 0; g = g->next)
        best = std::min(best, g->distance_to_point(x, y));
    return best;
}

lPOINT lPOLY::nearest_axis_crossing(int axis, int32_t x, int32_t y, int32_t* index) const {
    return nearest_edge_point(*this, x, y, lPOINT::invalid(), index, [&](const lPOLY_EDGE& e) {
        return edge_point_at_coordinate(e, axis, x, y);
    });
}

int32_t lPOLY::covering_edge_forward(int32_t x, int32_t y, int32_t index) const {
    if (edges_of(*this) == 0 || index < 0 || index >= used)
        return -1;
    // The last edge of an open polyline starts one vertex before the last. The search ends at that
    // edge and does not wrap round to those before index.
    const int32_t last = is_open() ? prev_vertex_index(last_vertex_index()) : last_vertex_index();
    for (int32_t i = index;; i = next_vertex_index(i)) {
        if (edge_covers_point({x, y}, get_edge_cw(i)))
            return i;
        if (i >= last)
            return -1;
    }
}

int32_t lPOLY::covering_edge_backward(int32_t x, int32_t y, int32_t index) const {
    if (edges_of(*this) == 0 || index < 0 || index >= used)
        return -1;
    // The last vertex of an open polyline starts no edge, so the search begins at the one before
    // it.
    if (is_open() && index == last_vertex_index())
        index = prev_vertex_index(index);
    for (int32_t i = index;; i = prev_vertex_index(i)) {
        if (edge_covers_point({x, y}, get_edge_cw(i)))
            return i;
        if (i == 0)
            return -1;
    }
}

int lPOLY::side_of_boundary(int32_t x, int32_t y) const {
    int32_t index = -1;
    const lPOINT c = closest_boundary_point(x, y, &index);
    if (index < 0 || c == lPOINT(x, y))
        return 0;
    const lPOINT t = get_edge(index).tangent_at(c);
    // The sign gives the side of the tangent: with t = (10, 0) and c = (3, 0), the point (3, -5)
    // gives -50 and so 1, while (3, 5) gives 50 and so -1. Widening comes first because the
    // differences and products can exceed 32 bits.
    const int64_t cross = int64_t(t.x) * (int64_t(y) - c.y) - int64_t(t.y) * (int64_t(x) - c.x);
    return cross < 0 ? 1 : -1;
}
