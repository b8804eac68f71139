#include "polysets/stroke_outlines.h"

#include "database/database_units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/LINE_ABC.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/shape_outlines.h"
#include "geometry/whole_points.h"
#include "polysets/regroup_chain.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr double PI = 3.14159265358979323846;

} // namespace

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

// Where the caps of radius hw about a draw's ends s and e meet, near their circles' crossing q:
// the end of e's cap and the start of s's. Both are the whole point nearest q on both circles
// when the lens within half a unit of both holds one. Where the circles cross steeply that lens
// is about a square unit and may hold none: then each cap ends on its own circle at the whole
// point nearest q outside the other circle's half-unit band, on its part that bounds the union
// of the pen's discs, and the outline joins the two straight. That piece cuts across the corner
// where the caps meet (it turns by the angle between the circles, under 180 degrees), a unit or
// two long; an end rounded off its cap's circle would leave the cap with ends at two radii.
struct CAPS_MEETING {
    lPOINT on_e, on_s;
};

CAPS_MEETING caps_meeting(const dPOINT& q, lPOINT s, lPOINT e, int32_t hw) {
    lPOINT p{int32_t(std::llround(q.x)), int32_t(std::llround(q.y))};
    if (nearest_whole_point(
            q,
            [&](lPOINT p) {
                return whole_point_radius(p, s) == hw && whole_point_radius(p, e) == hw;
            },
            p))
        return {p, p};
    lPOINT on_e = p, on_s = p;
    if (!nearest_whole_point(
            q,
            [&](lPOINT p) {
                return whole_point_radius(p, e) == hw && whole_point_radius(p, s) > hw;
            },
            on_e) ||
        !nearest_whole_point(
            q,
            [&](lPOINT p) {
                return whole_point_radius(p, s) == hw && whole_point_radius(p, e) > hw;
            },
            on_s))
        return {p, p};
    return {on_e, on_s};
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
        const CAPS_MEETING m = caps_meeting(dPOINT(mx + sgn * h * nx, my + sgn * h * ny), s, e, hw);
        chain.append_edge(arc_edge_about(e, oe, m.on_e, false));
        if (m.on_s != m.on_e)
            chain.append_edge(straight_edge(m.on_e, m.on_s));
        chain.append_edge(arc_edge_about(s, m.on_s, os, false));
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
// e) closed by the pen's caps about s and e meeting at m: clockwise caps for the outline,
// counter-clockwise ones for the hole. With `short_caps` each cap must run less than half its
// circle, from its end's ray to a meeting in the gap; false (nothing added) where the whole
// points put a cap's meeting behind its start, so that the cap would run the long way round.
bool add_capped_loop(lPOLYGROUP& group, lPOINT c, lPOINT s, lPOINT e, double radius, int32_t hw,
                     const CAPS_MEETING& m, bool hole, bool short_caps = false) {
    const lPOINT as = band_end(c, s, radius, hw, true), ae = band_end(c, e, radius, hw, true);
    const lPOLY_EDGE cap_e = arc_edge_about(e, ae, m.on_e, hole),
                     cap_s = arc_edge_about(s, m.on_s, as, hole);
    auto long_way = [](const lPOLY_EDGE& cap) { return cap.is_arc() && cap.is_half_or_more(); };
    if (short_caps && (long_way(cap_e) || long_way(cap_s)))
        return false;
    EDGE_CHAIN chain;
    chain.append_edge(arc_edge_about(c, as, ae, false));
    chain.append_edge(cap_e);
    if (m.on_s != m.on_e)
        chain.append_edge(straight_edge(m.on_e, m.on_s));
    chain.append_edge(cap_s);
    add_ring(group, chain, hole);
    return true;
}

// The outline of an arc whose sweep takes it round past its ends' caps: the band's outer arc,
// closed across the gap by the caps about the ends where their circles cross farther from the
// centre, and as its hole the inner arc closed by the caps where they cross nearer to it. Each
// of the pen's discs along the arc lies within the ring of radii r -+ hw, which the band covers
// over the sweep, so only the gap is bounded by the caps, and their circles cross on the gap's
// bisector, on the centre's gap side when r > hw. With flat ends the band stops at the ends'
// rays and covers nothing twice: it is the outline as built. False (nothing added) where the
// caps' circles meet in no two distinct whole points, the far crossing lies within the sweep, or
// a cap would run half its circle or more (an inner radius of a few units, whose ends' rounding
// moves the near crossing off the bisector); the halves' union covers those.
bool nearly_closed_outline(lPOLYGROUP& group, const lARC& arc, int32_t hw, bool round_ends) {
    const lPOINT s = arc.start_abs(), e = arc.end_abs(), c = arc.centre;
    const double r = arc.radius;
    if (r <= hw)
        return false;
    if (!round_ends) {
        add_polygon(group, arc_band(c, s, e, r, hw, false));
        return true;
    }
    const dEND_PTS x =
        intersect_circles(CIRCLE{s.x, s.y, double(hw)}, CIRCLE{e.x, e.y, double(hw)});
    if (!std::isfinite(x.p1.x) || !std::isfinite(x.p2.x))
        return false;
    CAPS_MEETING far = caps_meeting(x.p1, s, e, hw), near = caps_meeting(x.p2, s, e, hw);
    if (rounded_distance(near.on_e, c) > rounded_distance(far.on_e, c))
        std::swap(far, near);
    if (rounded_distance(far.on_e, near.on_e) < 2 ||
        arc.arc_covers_direction(far.on_e.x - c.x, far.on_e.y - c.y))
        return false;
    lPOLYGROUP loops;
    if (!add_capped_loop(loops, c, s, e, r + hw, hw, far, false, true) || !loops.outline() ||
        !add_capped_loop(loops, c, s, e, r - hw, hw, near, true, true))
        return false;
    free_poly_chain(group.polygons);
    group.polygons = loops.polygons;
    loops.polygons = nullptr;
    return true;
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
        // The arc reaches round (a sweep beyond about 240 degrees) so that its ends' caps
        // overlap across the gap while its middle lies far from both: the union of its two
        // halves' bands, outlined here in one piece.
        if (nearly_closed_outline(group, arc, hw, round_ends))
            return true;
        // The caps' circles barely meet or not at all: the two halves outlined on their own
        // and united.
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
    CAPS_MEETING p1 = caps_meeting(x.p1, s, e, hw);
    CAPS_MEETING p2 = std::isfinite(x.p2.x) ? caps_meeting(x.p2, s, e, hw) : p1;
    if (r <= hw) {
        if (r < 101 && 10 * r <= hw) {
            add_polygon(group, lPOLY(END_PTS(s, e), 2 * hw, 1));
            return true;
        }
        const lPOINT half = rounded_point(arc.point_at_abs(0.5));
        if (END_PTS(s, e).same_side(p1.on_e, half))
            p1 = p2;
    } else {
        if (rounded_distance(p2.on_e, c) > rounded_distance(p1.on_e, c))
            std::swap(p1, p2);
        if (arc.arc_covers_direction(p1.on_e.x - c.x, p1.on_e.y - c.y))
            return false;
    }
    add_capped_loop(group, c, s, e, r + hw, hw, p1, false);
    // The hole's caps run from the inner arc's ends to the near crossing, less than half their
    // circles. With an inner radius of a unit or two the ends' rounding can put that crossing
    // behind an inner end, and the caps would run the long way round, cutting most of the pen's
    // area out: the hole is then a unit or two across and is left out.
    if (r > hw && group.outline())
        add_capped_loop(group, c, s, e, r - hw, hw, p2, true, true);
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
