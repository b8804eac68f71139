#include "polysets/stroke_outlines.h"

#include "database/database_units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/shape_outlines.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// The point of the ray from c through p at distance r from c.
lPOINT at_radius(lPOINT c, lPOINT p, double r) {
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y, l = std::hypot(dx, dy);
    return lPOINT{int32_t(std::llround(c.x + dx * r / l)), int32_t(std::llround(c.y + dy * r / l))};
}

void add_polygon(lPOLYGROUP& group, lPOLY&& poly) {
    if (poly.is_degenerate())
        return;
    group.add_hole(new lPOLY(std::move(poly)));
}

// The band of the arc (clockwise from s to e about c, radius r) drawn hw to either side.
lPOLY arc_band(lPOINT c, lPOINT s, lPOINT e, double r, int32_t hw, bool round_ends) {
    const lPOINT os = at_radius(c, s, r + hw), oe = at_radius(c, e, r + hw);
    EDGE_CHAIN chain;
    chain.append_edge(arc_edge_about(c, os, oe, false));
    if (r > hw) {
        const lPOINT is = at_radius(c, s, r - hw), ie = at_radius(c, e, r - hw);
        if (round_ends)
            chain.append_edge(arc_edge_about(e, oe, ie, false));
        else
            chain.append_edge(straight_edge(oe, ie));
        chain.append_edge(arc_edge_about(c, ie, is, true));
        if (round_ends)
            chain.append_edge(arc_edge_about(s, is, os, false));
        else
            chain.append_edge(straight_edge(is, os));
    } else if (round_ends) {
        // The caps about the ends meet beyond the centre: where their circles cross, on the
        // far side from the arc.
        const double dx = double(e.x) - s.x, dy = double(e.y) - s.y, d = std::hypot(dx, dy);
        const double h2 = double(hw) * hw - d * d / 4;
        const double h = h2 > 0 ? std::sqrt(h2) : 0;
        const double mx = (s.x + e.x) / 2.0, my = (s.y + e.y) / 2.0;
        const double nx = d > 0 ? -dy / d : 0, ny = d > 0 ? dx / d : 0;
        const double ax = c.x - mx, ay = c.y - my; // toward the centre's side
        const double sgn = ax * nx + ay * ny >= 0 ? 1 : -1;
        const lPOINT p{int32_t(std::llround(mx + sgn * h * nx)),
                       int32_t(std::llround(my + sgn * h * ny))};
        chain.append_edge(arc_edge_about(e, oe, p, false));
        chain.append_edge(arc_edge_about(s, p, os, false));
    } else {
        chain.append_edge(straight_edge(oe, c));
        chain.append_edge(straight_edge(c, os));
    }
    chain.open = false;
    lPOLY poly;
    poly.assign_edge_chain(chain);
    if (poly.is_degenerate())
        return poly;
    poly.orient(false);
    poly.clean(0, 10);
    return poly;
}

} // namespace

void add_circle_polygon(lPOLYGROUP& group, lPOINT centre, int32_t diameter) {
    add_polygon(group, lPOLY::from_circle(centre.x, centre.y, diameter / 2));
}

void add_collected_polygon(lPOLYGROUP& group, lPOLY_COLLECTOR& collector) {
    lPOLY poly;
    if (!collector.make_polygon(poly))
        return;
    add_polygon(group, std::move(poly));
}

void ring_group(lPOLYGROUP& out, const lARC& circle, int32_t w) {
    const int64_t r = circle.radius;
    add_circle_polygon(out, circle.centre, int32_t(2 * r + w));
    if (2 * r - w > 0 && out.outline()) {
        lPOLY hole = lPOLY::from_circle(circle.centre.x, circle.centre.y, double(2 * r - w) / 2);
        if (!hole.is_degenerate()) {
            hole.orient(true);
            out.add_hole(new lPOLY(std::move(hole)));
        }
    }
}

void arc_stroke_group(lPOLYGROUP& out, const lARC& arc, int32_t w, uint32_t flags) {
    free_poly_chain(out.polygons);
    out.polygons = nullptr;
    const int style = int(flags & 0xFF);
    if (w == 0 || !arc_is_valid(arc))
        return;
    const int32_t hw = (w + 1) / 2;
    if (arc.is_full_circle()) {
        ring_group(out, arc, w);
        return;
    }
    const lPOINT s = arc.start_abs(), e = arc.end_abs();
    if (arc.height() < 4.0) {
        add_polygon(out, lPOLY(END_PTS(s, e), w, style));
        return;
    }
    const double r = arc.radius;
    if ((arc.quadrants & 15) != 0 && nibble_bit_count(arc.quadrants) >= 3) {
        const double gap = 2 * PI * r - arc.sweep_angle() * r;
        if ((w + (w >= 0 ? 0.5 : -0.5)) / 15 > gap) {
            ring_group(out, arc, w);
            return;
        }
    }
    if ((arc.quadrants & 15) == 0 && std::llround(arc.height()) < 11 && r > hw) {
        add_polygon(out, lPOLY(END_PTS(s, e), w, 1));
        return;
    }
    add_polygon(out, arc_band(arc.centre, s, e, r, hw, style == 1));
}

void rect_pen_stroke(lPOLY& out, const END_PTS& segment, uint32_t width, uint32_t height) {
    lPOINT corners[6];
    square_stroke_outline(segment, int32_t((width + 1) / 2), int32_t((height + 1) / 2), corners);
    lPOLY_COLLECTOR c;
    c.start();
    for (const lPOINT& p : corners)
        c.add_point(p);
    lPOLY poly;
    if (c.make_polygon(poly))
        out = std::move(poly);
    else
        out = lPOLY();
}
