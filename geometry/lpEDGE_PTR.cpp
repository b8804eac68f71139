/*
 * Answers questions about one polygon edge, moves cursors round a ring, and orders points and
 * segments. An edge is named by its polygon and the word offset of its first vertex, and its
 * geometry is read from the polygon at each call, so an offset holds only while the ring stays
 * unchanged. Both cursors keep such an offset and step with the polygon's own ring functions. The
 * comparisons need no polygon.
 */
#include "geometry/lpEDGE_PTR.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

lPOINT direction_at(const lPOLY_EDGE& e, lPOINT p) {
    return e.is_arc() ? e.tangent_at(p) : e.end_point() - e.start_point();
}

} // namespace

bool lpEDGE_PTR::has_unequal_radii() const {
    if (!poly->is_arc_vertex(index))
        return false;
    lPOLY_EDGE e = poly->get_edge(index);
    return vector_length(e.start) != vector_length(e.end);
}

int lpEDGE_PTR::vertical_sense() const {
    int32_t dy = end_point().y - start_point().y;
    return dy < 0 ? -1 : (dy > 0 ? 1 : 0);
}

double lpEDGE_PTR::corner_angle() const {
    lPOINT v = start_point();
    lPOLY_EDGE in = poly->get_edge(poly->prev_vertex_index(index));
    lPOLY_EDGE out = poly->get_edge(index);
    return END_PTS(direction_at(in, v), direction_at(out, v)).turn_angle() * 180.0 / PI;
}

void RING_CURSOR::advance(double d, bool forward) {
    const lPOLY& p = *poly;
    int32_t i = index;
    lPOLY_EDGE e = p.get_edge(i);
    e.move_end(forward ? 0 : 1, {x, y});
    int32_t last = p.last_vertex_index();
    for (int32_t k = 0; k <= p.count; ++k) {
        double len = e.length();
        if (!(len < d))
            break;
        d -= len;
        if (forward) {
            i = p.next_vertex_index(i);
            if (p.is_open() && i == last) {
                // Past the open end the cursor stops on the last vertex, and index names the edge
                // before it, since that vertex starts none.
                lPOINT end = p.vertex_point(last);
                x = end.x;
                y = end.y;
                index = p.prev_vertex_index(last);
                return;
            }
        } else {
            if (p.is_open() && i == 0) {
                lPOINT s = p.vertex_point(0);
                x = s.x;
                y = s.y;
                index = 0;
                return;
            }
            i = p.prev_vertex_index(i);
        }
        if (i == index)
            return; // back on the edge it started on: the cursor stays
        e = p.get_edge(i);
    }
    lPOINT q = forward ? e.point_at_length(d) : e.point_before_end(d);
    x = q.x;
    y = q.y;
    index = i;
}

bool VERTEX_CURSOR::next() {
    if (index < 0) {
        index = 0;
        // Two vertices are enough only with an arc or in an open line. The first call alone makes
        // these checks, so a false result must end the walk.
        return poly && poly->coords && poly->count >= 2 &&
               (poly->count > 2 || (poly->flags & (POLY_HAS_ARCS | POLY_OPEN)));
    }
    index = poly->next_vertex_index(index);
    return index != 0;
}

int poly_contains_point_cb(const lPOLY* poly, int32_t x, int32_t y) {
    return poly->contains_point(x, y);
}

int compare_point_words(const lPOINT& a, const lPOINT& b) {
    // x is compared as unsigned, so negative values sort after positive ones: -1 counts as
    // 4294967295. y keeps its sign.
    uint32_t ax = uint32_t(a.x), bx = uint32_t(b.x);
    if (ax != bx)
        return ax < bx ? -1 : 1;
    if (a.y != b.y)
        return a.y < b.y ? -1 : 1;
    return 0;
}

int compare_segments(const END_PTS& a, const END_PTS& b) {
    int c = compare_point_words(a.p1, b.p1);
    return c != 0 ? c : compare_point_words(a.p2, b.p2);
}

END_PTS ordered_segment(const lPOINT& p, const lPOINT& q) {
    // Both directions of a segment give the same END_PTS, so compare_segments finds them equal.
    return compare_points(p, q) <= 0 ? END_PTS(p, q) : END_PTS(q, p);
}
