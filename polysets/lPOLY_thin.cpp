// The thin-polygon tests of lPOLY: slivers that cutting, offsetting and tracing leave behind.

#include "geometry/lPOLY.h"
#include "polysets/thin_polygons.h"

#include <cmath>
#include <cstdlib>

bool point_outside_strip(int32_t x, int32_t y, const LINE_ABC& first, const LINE_ABC& second) {
    const double d1 = first.b * y + first.a * x + first.c;
    const double d2 = second.b * y + second.a * x + second.c;
    if (d1 == 0.0 || d2 == 0.0)
        return false;
    return (d1 < 0.0) == (d2 < 0.0);
}

bool lPOLY::is_two_vertex_sliver() const {
    if (!coords || count != 2)
        return false;
    if (!has_arcs())
        return true;
    const int32_t second = next_vertex_index(0);
    const bool arc0 = is_arc_vertex(0), arc1 = is_arc_vertex(second);
    if (arc0 && arc1) {
        const lPOINT m0 = get_edge_cw(0).mid_point(), m1 = get_edge_cw(second).mid_point();
        return dpoints_within(dPOINT(m0), dPOINT(m1), 3.0);
    }
    const int32_t arc_at = arc0 ? 0 : second;
    const lPOINT a = vertex_point(0), b = vertex_point(second);
    const lPOINT m{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    const lPOINT centre{coords[arc_at + 1], coords[arc_at + 2]};
    return std::llabs(int64_t(coords[arc_at + 3]) - m.distance_rounded(centre)) < 4;
}

bool lPOLY::is_thin(uint32_t tolerance, int32_t vertex_limit) const {
    if (!coords || count < 1)
        return true;
    const int64_t w = int64_t(box.xmax) - box.xmin, h = int64_t(box.ymax) - box.ymin;
    if (uint32_t(std::min(w, h)) <= tolerance)
        return true;
    if (is_two_vertex_sliver())
        return true;
    if (tolerance == 0 || count > vertex_limit)
        return false;
    // The longest edge by its larger axis extent; the first on equal lengths.
    int32_t longest = 0;
    int64_t best = -1;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        const END_PTS s = edge_end_points(i);
        const int64_t len =
            std::max(std::llabs(int64_t(s.p2.x) - s.p1.x), std::llabs(int64_t(s.p2.y) - s.p1.y));
        if (len > best) {
            best = len;
            longest = i;
        }
    }
    const END_PTS s = edge_end_points(longest);
    if (s.p1 == s.p2)
        return true;
    LINE_ABC line(s);
    const double norm = std::hypot(line.a, line.b);
    line.a /= norm;
    line.b /= norm;
    line.c /= norm;
    const LINE_ABC upper(line.a, line.b, line.c + double(tolerance));
    const LINE_ABC lower(line.a, line.b, line.c - double(tolerance));
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        const lPOINT p = vertex_point(i);
        if (point_outside_strip(p.x, p.y, upper, lower))
            return false;
        if (is_arc_vertex(i)) {
            const lPOINT m = get_edge(i).mid_point();
            if (point_outside_strip(m.x, m.y, upper, lower))
                return false;
        }
    }
    return true;
}

bool lPOLY::repaired_orientation(lPOLY& out, bool& clockwise) const {
    out = *this;
    out.next = nullptr;
    out.flags &= ~POLY_NORMALIZED;
    out.repair(false);
    out.repair_arc_radii();
    if (out.is_degenerate())
        return false;
    out.flags &= ~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
    if (out.is_two_vertex_sliver())
        return false;
    const int o = out.orientation_of_points();
    if (o >= 0) {
        clockwise = o == 1;
    } else {
        lPOLY source(*this);
        clockwise = source.is_clockwise();
    }
    return true;
}

bool lPOLY::is_small_and_thin(int32_t vertex_limit, uint32_t tolerance) const {
    if (count > vertex_limit)
        return false;
    return is_thin(tolerance, vertex_limit);
}
