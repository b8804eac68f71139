// Walking the polygon ring: visitors over vertices and edges, and positions along the perimeter.

#include "geometry/lPOLY.h"
#include "geometry/lpEDGE_PTR.h"

#include <cstdlib>

void lPOLY::for_each_vertex(const std::function<void(lPOINT)>& fn) const {
    for (int32_t i = 0; i < used; i += vertex_size(i))
        fn(vertex_point(i));
}

void lPOLY::for_each_edge(const std::function<void(const lPOLY_EDGE&, int32_t)>& fn) const {
    for_each_edge_ptr([&](const lpEDGE_PTR& e) {
        fn(get_edge(e.index), e.index);
        return true;
    });
}

void lPOLY::for_each_edge_ptr(const std::function<bool(const lpEDGE_PTR&)>& fn) const {
    if (!coords || count < 2)
        return;
    int32_t last = last_vertex_index();
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        // The last vertex of an open polyline starts no edge.
        if (is_open() && i == last)
            break;
        if (!fn(lpEDGE_PTR{this, i}))
            return;
    }
}

void lPOLY::for_each_edge_visitor(lPOLY_EDGE_VISITOR& visitor) const {
    for_each_edge([&](const lPOLY_EDGE& e, int32_t) { visitor.visit(e); });
}

lPOLY_EDGE lPOLY::last_edge() const {
    int32_t last = last_vertex_index();
    return get_edge(is_open() ? prev_vertex_index(last) : last);
}

lPOINT lPOLY::first_edge_midpoint() const {
    return get_edge_cw(0).mid_point();
}

int32_t lPOLY::find_edge_at_point(int32_t x, int32_t y) const {
    if (!coords || count < 1)
        return -1;
    int32_t last = last_vertex_index();
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        // For an open polyline, a hit at the last vertex means the closing edge, which does not
        // exist; the real edges have been tried before it, so -1 is final.
        if (get_edge_cw(i).is_near_point({x, y}, 1.0))
            return (is_open() && i == last) ? -1 : i;
    }
    return -1;
}

// The rightmost vertex, the one with the greater y on a tie, does not depend on where storage
// begins: the square from (0, 0) to (10, 10) starts at (10, 10). If only the bulge of an arc
// reaches box.xmax, no vertex matches and offset 0 is used.
int32_t lPOLY::perimeter_start() const {
    int32_t best = -1;
    lPOINT bp;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        lPOINT p = vertex_point(i);
        if (p.x != box.xmax)
            continue;
        if (best < 0 || p.y > bp.y) {
            best = i;
            bp = p;
        }
    }
    return best < 0 ? 0 : best;
}

lPOINT lPOLY::advance_along(double d, lPOLY_EDGE& e, int32_t& index, int32_t tol) const {
    e.to_clockwise_form();
    // Bounded by the vertex count, so rounding in the lengths can never walk forever.
    for (int32_t k = 0; k <= count; ++k) {
        double len = e.length();
        // A distance equal to the edge's length moves on to the next edge with nothing left, so a
        // vertex belongs to the edge it starts.
        if (len > d)
            break;
        d -= len;
        index = next_vertex_index(index);
        e = get_edge_cw(index);
    }
    double len = e.length();
    lPOINT p = e.point_at(len > 0 ? d / len : 0.0).round();
    lPOINT s = e.start_point();
    if (std::abs(int64_t(p.x) - s.x) <= tol && std::abs(int64_t(p.y) - s.y) <= tol) {
        p = s;
    } else if (p == e.end_point()) {
        index = next_vertex_index(index);
        e = get_edge_cw(index);
    }
    return p;
}

lPOINT lPOLY::point_at_fraction(double t, int32_t& index, int32_t tol) {
    index = perimeter_start();
    lPOLY_EDGE e = get_edge_cw(index);
    lPOINT start = vertex_point(index);
    if (t == 0.0 || t == 1.0)
        return start;
    double per = perimeter();
    // A ring without length has only its start to offer.
    if (!(per > 0.0))
        return start;
    // The walk follows storage order, so a clockwise ring is measured from the other end: t = 0.25
    // on a perimeter of 40 walks 30. fraction_of_point turns its result the same way, and the two
    // must stay in step.
    if (is_clockwise())
        t = 1.0 - t;
    return advance_along(t * per, e, index, tol);
}

double lPOLY::fraction_of_point(int32_t x, int32_t y) {
    double per = perimeter();
    bool cw = is_clockwise();
    if (!(per > 0.0))
        return 0.0;
    int32_t i = perimeter_start();
    double sum = 0.0;
    bool found = false;
    for (int32_t k = 0; k < count; ++k) {
        lPOLY_EDGE e = get_edge_cw(i);
        if (e.is_near_point({x, y}, 1.0)) {
            // The edge is cut off at the point so that only the part before it counts: 5 along the
            // second side of a 10 by 10 square gives 15 / 40 = 0.375, or 0.625 if the ring is
            // clockwise.
            e.move_end(1, {x, y});
            sum += e.length();
            found = true;
            break;
        }
        sum += e.length();
        i = next_vertex_index(i);
    }
    // A point near no edge counts as a full turn: 1.0, or 0.0 on a clockwise ring.
    double f = found ? sum / per : 1.0;
    return cw ? 1.0 - f : f;
}

lPOINT lPOLY::point_at_distance(double d, lPOINT p, int32_t i, bool forward, double per,
                                int32_t& index) const {
    index = i;
    if (per == 0.0)
        per = perimeter();
    // Written this way the test turns away NaN too. index already holds the starting edge and
    // keeps it on an invalid return.
    if (!(d < per))
        return lPOINT::invalid();
    lPOLY_EDGE e = get_edge(i);
    // The first edge counts only from p onwards, or from its start up to p when going backward.
    e.move_end(forward ? 0 : 1, p);
    int32_t last = last_vertex_index();
    for (int32_t k = 0; k <= count; ++k) {
        double len = e.length();
        if (!(len < d))
            break;
        d -= len;
        if (forward) {
            i = next_vertex_index(i);
            if (is_open() && i == last)
                return lPOINT::invalid();
        } else {
            if (is_open() && i == 0)
                return lPOINT::invalid();
            i = prev_vertex_index(i);
        }
        e = get_edge(i);
    }
    index = i;
    return forward ? e.point_at_length(d) : e.point_before_end(d);
}
