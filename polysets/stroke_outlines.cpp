#include "polysets/stroke_outlines.h"

#include "database/database_units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/shape_outlines.h"
#include "polysets/regroup_chain.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr double PI = 3.14159265358979323846;

} // namespace

// Of the points found in the nearest square ring about q's nearest whole point that holds any
// (out to `k_reach`), the nearest to q. The circles of a cap and of a band's arc touch where they
// meet, and for a draw whose end lies off its circle (its ends rounded one by one) the points
// within half a unit of both can lie a few units along them.
lPOINT whole_point_on(const dPOINT& q, std::initializer_list<ON_CIRCLE> circles) {
    constexpr int32_t k_reach = 16;
    const lPOINT nearest{int32_t(std::llround(q.x)), int32_t(std::llround(q.y))};
    auto on_circles = [&](lPOINT p) {
        for (const ON_CIRCLE& c : circles)
            if (int64_t(vector_length(p - c.centre)) != c.radius)
                return false;
        return true;
    };
    if (on_circles(nearest))
        return nearest;
    for (int32_t k = 1; k <= k_reach; ++k) {
        lPOINT best = nearest;
        double best_d = std::numeric_limits<double>::infinity();
        for (int32_t dy = -k; dy <= k; ++dy)
            for (int32_t dx = -k; dx <= k; dx += (dy == -k || dy == k) ? 1 : 2 * k) {
                const lPOINT p{nearest.x + dx, nearest.y + dy};
                const double d = std::hypot(p.x - q.x, p.y - q.y);
                if (d < best_d && on_circles(p)) {
                    best = p;
                    best_d = d;
                }
            }
        if (best != nearest)
            return best;
    }
    return nearest;
}

namespace {

// The point of the ray from c through p at distance r from c.
dPOINT at_radius(lPOINT c, lPOINT p, double r) {
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y, l = std::hypot(dx, dy);
    return dPOINT(c.x + dx * r / l, c.y + dy * r / l);
}

// The end of the arc of radius r about c on the ray through the pen's end p: on that arc and,
// with round ends, on the cap of radius hw about p.
lPOINT band_end(lPOINT c, lPOINT p, double r, int32_t hw, bool round_ends) {
    const dPOINT q = at_radius(c, p, r);
    const ON_CIRCLE arc{c, std::llround(r)};
    return round_ends ? whole_point_on(q, {arc, ON_CIRCLE{p, hw}}) : whole_point_on(q, {arc});
}

void add_polygon(lPOLYGROUP& group, lPOLY&& poly) {
    if (poly.is_degenerate())
        return;
    group.add_hole(new lPOLY(std::move(poly)));
}

// The band of the arc (clockwise from s to e about c, radius r) drawn hw to either side.
lPOLY arc_band(lPOINT c, lPOINT s, lPOINT e, double r, int32_t hw, bool round_ends) {
    const lPOINT os = band_end(c, s, r + hw, hw, round_ends),
                 oe = band_end(c, e, r + hw, hw, round_ends);
    EDGE_CHAIN chain;
    chain.append_edge(arc_edge_about(c, os, oe, false));
    if (r > hw) {
        const lPOINT is = band_end(c, s, r - hw, hw, round_ends),
                     ie = band_end(c, e, r - hw, hw, round_ends);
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
        const lPOINT p = whole_point_on(dPOINT(mx + sgn * h * nx, my + sgn * h * ny),
                                        {ON_CIRCLE{s, hw}, ON_CIRCLE{e, hw}});
        chain.append_edge(arc_edge_about(e, oe, p, false));
        chain.append_edge(arc_edge_about(s, p, os, false));
    } else {
        chain.append_edge(straight_edge(oe, c));
        chain.append_edge(straight_edge(c, os));
    }
    chain.open = false;
    // The clean-up (at size 10) merges short edges and opens cusps, which a band with a short
    // edge or with caps meeting beyond the centre may have. A band of long edges meeting
    // smoothly or square has neither, and there it would only turn the arcs' one-quadrant
    // pieces that look flat into chords (a 200-unit piece of a large arc lies 3 units off its
    // chord) and let an arc swallow such a chord, refitted about a moved centre: left out.
    const bool needs_clean =
        r <= hw || std::any_of(chain.edges.begin(), chain.edges.end(), [](const lPOLY_EDGE& edge) {
            return edge_length_rounded(edge) <= 10;
        });
    lPOLY poly;
    poly.assign_edge_chain(chain);
    if (poly.is_degenerate())
        return poly;
    poly.orient(false);
    if (needs_clean)
        poly.clean(0, 10);
    return poly;
}

int64_t rounded_distance(lPOINT a, lPOINT b) {
    return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

lPOINT rounded_point(const dPOINT& p) {
    return lPOINT{int32_t(std::llround(p.x)), int32_t(std::llround(p.y))};
}

// The ring of the edges, oriented (a hole clockwise, an outline counter-clockwise), into the
// group; nothing for a degenerate one.
void add_ring(lPOLYGROUP& group, EDGE_CHAIN& chain, bool hole) {
    chain.open = false;
    lPOLY poly;
    poly.assign_edge_chain(chain);
    if (poly.is_degenerate())
        return;
    poly.orient(hole);
    add_polygon(group, std::move(poly));
}

// The loop of one arc about c (radius `radius`, clockwise from the start ray s to the end ray
// e) closed by the pen's caps about s and e meeting at p: clockwise caps for the outline,
// counter-clockwise ones for the hole.
void add_capped_loop(lPOLYGROUP& group, lPOINT c, lPOINT s, lPOINT e, double radius, int32_t hw,
                     lPOINT p, bool hole) {
    const lPOINT as = band_end(c, s, radius, hw, true), ae = band_end(c, e, radius, hw, true);
    EDGE_CHAIN chain;
    chain.append_edge(arc_edge_about(c, as, ae, false));
    chain.append_edge(arc_edge_about(e, ae, p, hole));
    chain.append_edge(arc_edge_about(s, p, as, hole));
    add_ring(group, chain, hole);
}

} // namespace

bool arc_stroke_special(lPOLYGROUP& group, const lARC& arc, int32_t hw, uint32_t flags) {
    const lPOINT s = arc.start_abs(), e = arc.end_abs(), c = arc.centre;
    const int64_t reach = 2 * int64_t(hw) + 1;
    if (rounded_distance(s, e) > reach)
        return false;
    const double r = arc.radius;
    const bool round_ends = (flags & 0xFF) == 1;
    const lPOINT mid = arc.mid_point();
    if (rounded_distance(mid, s) > reach) {
        // Two halves outlined on their own and united.
        lPOLYGROUP_CHAIN halves;
        for (const auto& [from, to] : {std::pair{s, mid}, std::pair{mid, e}}) {
            lPOLYGROUP* g = new lPOLYGROUP;
            halves.push_front(g);
            add_polygon(*g, arc_band(c, from, to, r, hw, round_ends));
        }
        halves.remove_empty();
        regroup_chain(halves, false);
        if (halves.is_empty())
            return true;
        lPOLYGROUP* merged = halves.head;
        free_poly_chain(group.polygons);
        group.polygons = merged->polygons;
        merged->polygons = nullptr;
        return true;
    }
    const dEND_PTS x = intersect_circles(CIRCLE{s.x, s.y, double(hw)}, CIRCLE{e.x, e.y, double(hw)});
    if (!std::isfinite(x.p1.x))
        return false;
    // Where the caps meet: on both caps' circles.
    const std::initializer_list<ON_CIRCLE> caps{ON_CIRCLE{s, hw}, ON_CIRCLE{e, hw}};
    lPOINT p1 = whole_point_on(x.p1, caps);
    lPOINT p2 = std::isfinite(x.p2.x) ? whole_point_on(x.p2, caps) : p1;
    if (r <= hw) {
        if (r < 101 && 10 * r <= hw) {
            add_polygon(group, lPOLY(END_PTS(s, e), 2 * hw, 1));
            return true;
        }
        const lPOINT half = rounded_point(arc.point_at_abs(0.5));
        if (END_PTS(s, e).same_side(p1, half))
            p1 = p2;
    } else {
        if (rounded_distance(p2, c) > rounded_distance(p1, c))
            std::swap(p1, p2);
        if (arc.arc_covers_direction(p1.x - c.x, p1.y - c.y))
            return false;
    }
    add_capped_loop(group, c, s, e, r + hw, hw, p1, false);
    if (r > hw && group.outline())
        add_capped_loop(group, c, s, e, r - hw, hw, p2, true);
    return true;
}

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
    if (arc_stroke_special(out, arc, hw, flags))
        return;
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
