// Measures of a polygon (area, centroid, perimeter, roundness, boundary lengths) and the
// point-in-polygon tests.

#include "foundation/small_numeric.h"
#include "geometry/lPOLY.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double PI = 3.14159265358979323846;

// Twice the signed area between an arc edge and its chord (counter-clockwise positive), as the
// area sums need it. The edge is in traversal form (ends relative to the centre, in the order the
// ring runs); the arc sweeps `sweep` in its own sense. For a counter-clockwise arc the region
// between the arc and its chord adds r^2 sweep - u x v; a clockwise arc takes away
// r^2 sweep + u x v (u x v being negative for a clockwise arc below a half turn). The sense
// comes from the arc itself, not from the side of the chord its centre lies on: for a half
// circle the centre lies on the chord, and for an arc of more than a half turn on the bulge's
// side.
double arc_segment_term(const lPOLY_EDGE& e) {
    const lPOINT u = e.start, v = e.end;
    const double r = double(uint32_t(e.radius));
    // An arc vertex that returns to its own start is a whole circle.
    const double sweep = u == v ? 2 * PI : e.sweep_angle();
    const double uv = double(u.x) * v.y - double(u.y) * v.x;
    return e.is_ccw() ? r * r * sweep - uv : -(r * r * sweep) - uv;
}

} // namespace

void lPOLY::next_edge_cw(lPOLY_EDGE& e, int32_t& i) const {
    e = get_edge_cw(i);
    i = next_vertex_index(i);
}

void lPOLY::next_edge(lPOLY_EDGE& e, int32_t& i) const {
    e = get_edge(i);
    i = next_vertex_index(i);
}

int32_t lPOLY::edge_length_rounded(int32_t i) const {
    return ::edge_length_rounded(get_edge(i));
}

double lPOLY::area() const {
    if (!coords || count < 2)
        return 0.0;
    // Products are formed relative to the first vertex, which keeps them small; a closed
    // ring's area does not depend on that choice.
    const lPOINT ref = vertex_point(0);
    double twice = 0.0;
    // (The next vertex found as next_vertex_index finds it, without the call, and each vertex's
    // point read once: an edge's end is the next edge's start.)
    lPOINT a = vertex_point(0) - ref;
    for (int32_t i = 0;;) {
        int32_t n = i + vertex_size(i);
        if (n >= used)
            n = 0;
        const lPOINT b = vertex_point(n) - ref;
        twice += double(a.x) * b.y - double(a.y) * b.x;
        if (coords[i] == ARC_MARKER)
            twice += arc_segment_term(get_edge(i));
        i = n;
        a = b;
        if (i == 0)
            break;
    }
    return twice / 2.0;
}

lPOINT lPOLY::centroid() const {
    if (!coords || count < 1)
        return {0, 0};
    const lPOINT ref = vertex_point(0);
    double sum_w = 0.0, sx = 0.0, sy = 0.0;
    for (int32_t i = 0;;) {
        int32_t n = next_vertex_index(i);
        lPOINT a = vertex_point(i) - ref, b = vertex_point(n) - ref;
        double w = double(a.x) * b.y - double(a.y) * b.x;
        // Triangle (ref, a, b): area w / 2, centroid (a + b) / 3.
        sum_w += w;
        sx += (double(a.x) + b.x) * w / 3.0;
        sy += (double(a.y) + b.y) * w / 3.0;
        if (coords[i] == ARC_MARKER) {
            const lPOLY_EDGE e = get_edge(i);
            const double seg = arc_segment_term(e);
            const double sweep = e.start == e.end ? 2 * PI : e.sweep_angle();
            const double r = double(uint32_t(e.radius));
            if (seg != 0.0 && sweep > 0.0 && (e.start.x != 0 || e.start.y != 0)) {
                // The circular segment's centroid lies on the radius through the arc's middle
                // at 4 r sin^3(sweep/2) / (3 (sweep - sin sweep)) from the centre (the centre
                // itself for a whole circle).
                const double t = std::atan2(double(e.start.y), double(e.start.x)) +
                                 (e.is_ccw() ? sweep : -sweep) / 2;
                const double d = 4.0 * r * std::pow(std::sin(sweep / 2), 3) /
                                 (3.0 * (sweep - std::sin(sweep)));
                const double cx = double(e.centre.x) - ref.x + std::cos(t) * d;
                const double cy = double(e.centre.y) - ref.y + std::sin(t) * d;
                sum_w += seg;
                sx += cx * seg;
                sy += cy * seg;
            }
        }
        i = n;
        if (i == 0)
            break;
    }
    if (sum_w == 0.0)
        return ::mid_point(box.min_corner(), box.max_corner());
    return {round_to_int(ref.x + sx / sum_w), round_to_int(ref.y + sy / sum_w)};
}

double lPOLY::perimeter() const {
    if (!coords || count < 2)
        return 0.0;
    double sum = 0.0;
    int32_t last = last_vertex_index();
    for (int32_t i = 0;;) {
        if (is_open() && i == last)
            break;
        sum += get_edge(i).length();
        i = next_vertex_index(i);
        if (i == 0)
            break;
    }
    return sum;
}

double lPOLY::roundness(double a) const {
    double p = perimeter();
    if (p == 0.0)
        return 0.0;
    if (a == 0.0)
        a = std::fabs(area());
    return 4.0 * PI * a / (p * p);
}

double lPOLY::boundary_path_length(lPOINT a, int32_t ia, lPOINT b, int32_t ib, double limit) const {
    double sum = 0.0;
    int32_t i = ia;
    lPOLY_EDGE e = get_edge_cw(i);
    e.move_end(0, a);
    for (size_t guard = 0; guard <= size_t(count); ++guard) {
        bool last = i == ib;
        if (last)
            e.move_end(1, b);
        END_PTS ends = e.end_points();
        double chord = vector_length_f(ends.p2 - ends.p1);
        sum += (e.is_arc() && chord > 2.0) ? e.length() : chord;
        if (last || sum >= limit)
            return sum;
        i = next_vertex_index(i);
        e = get_edge_cw(i);
    }
    return sum;
}

bool lPOLY::boundary_points_close(lPOINT a, int32_t ia, lPOINT b, int32_t ib, double limit) const {
    return boundary_path_length(a, ia, b, ib, limit) < limit ||
           boundary_path_length(b, ib, a, ia, limit) < limit;
}

int lPOLY::ray_crossing(int32_t i, int32_t x, int32_t y) const {
    if (coords[i] == ARC_MARKER) {
        lPOLY_EDGE e = get_edge(i);
        int64_t dy = int64_t(y) - e.centre.y, dx = int64_t(x) - e.centre.x;
        int32_t ymin = std::min(e.start.y, e.end.y), ymax = std::max(e.start.y, e.end.y);
        if (ymin <= dy && dy <= ymax) {
            int64_t xa = sqrt_diff_squares(e.radius, int32_t(dy));
            if (e.start.x < 0 || e.end.x < 0)
                xa = -xa;
            if (dx == xa)
                return 2;
            if (dy != ymax && dx < xa)
                return 1;
        }
        return 0;
    }
    lPOINT p1 = vertex_point(i), p2 = vertex_point(next_vertex_index(i));
    int32_t ymin = std::min(p1.y, p2.y), ymax = std::max(p1.y, p2.y);
    if (ymin <= y && y <= ymax) {
        if (p1.y != p2.y) {
            int64_t xr =
                round_to_int((double(p1.x) - p2.x) * (double(y) - p2.y) / (double(p1.y) - p2.y));
            int64_t rel = int64_t(x) - p2.x;
            if (rel == xr)
                return 2;
            if (y != ymax && rel < xr)
                return 1;
        } else if (x >= std::min(p1.x, p2.x) && x <= std::max(p1.x, p2.x)) {
            return 2;
        }
    }
    return 0;
}

int lPOLY::parity_test(int32_t x, int32_t y) const {
    bool inside = false;
    for (int32_t i = 0;;) {
        const int c = ray_crossing(i, x, y);
        if (c == 2)
            return 2;
        if (c == 1)
            inside = !inside;
        i = next_vertex_index(i);
        if (i == 0)
            break;
    }
    return inside ? 1 : 0;
}

int lPOLY::contains_point(int32_t x, int32_t y) const {
    if (!coords || count < 1 || !box.contains(x, y))
        return 0;
    return parity_test(x, y) != 0 ? 1 : 0;
}

bool lPOLY::strictly_contains_point(int32_t x, int32_t y) const {
    if (x <= box.xmin || x >= box.xmax || y <= box.ymin || y >= box.ymax)
        return false;
    return strictly_contains_point_nobox(x, y);
}

bool lPOLY::strictly_contains_point_nobox(int32_t x, int32_t y) const {
    if (!coords || count < 1)
        return false;
    return parity_test(x, y) == 1;
}

int lPOLY::vertical_sense_from(int32_t i) const {
    for (int32_t k = 0; k < count; ++k) {
        END_PTS s = edge_end_points(i);
        if (s.p2.y != s.p1.y)
            return s.p2.y > s.p1.y ? 1 : -1;
        i = next_vertex_index(i);
    }
    // Every edge is horizontal: no sense to find; one lap is enough to know it.
    return 1;
}
