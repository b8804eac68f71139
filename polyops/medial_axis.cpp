#include "polyops/medial_axis.h"

#include "foundation/int_rounding.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"
#include "polysets/pkPOLY_PG.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <new>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace WMAT {

PolygonToWMAT::PolygonToWMAT(const lPOLYGROUP& group) : group_(group), poly_(group_.polygons) {}

bool PolygonToWMAT::next_edge(EDGE_RECORD& out) {
    while (poly_) {
        if (poly_->count >= 2 && index_ < poly_->used) {
            const lPOLY_EDGE e = poly_->get_edge(index_);
            index_ = poly_->next_vertex_index(index_);
            if (index_ == 0)
                index_ = poly_->used; // the ring is done
            lPOLY_EDGE t = e;
            t.from_clockwise_form();
            const lPOINT a = t.start_point(), b = t.end_point();
            out = EDGE_RECORD{double(a.x), double(a.y), double(b.x), double(b.y)};
            if (t.is_arc()) {
                out.cx = t.centre.x;
                out.cy = t.centre.y;
                out.orientation = t.is_ccw() ? 1 : -1;
            }
            if (a == b && !t.is_arc())
                continue;
            return true;
        }
        poly_ = poly_->next;
        index_ = 0;
    }
    return false;
}

} // namespace WMAT

namespace {

// The arc's centre on the perpendicular bisector of its chord, so that both ends lie on the
// circle the kit sees.
void centre_on_chord_bisector(WMAT::EDGE_RECORD& r) {
    const double mx = (r.sx + r.ex) / 2, my = (r.sy + r.ey) / 2;
    double nx = -(r.ey - r.sy), ny = r.ex - r.sx;
    const double len = std::hypot(nx, ny);
    if (len == 0)
        return;
    nx /= len;
    ny /= len;
    const double k = (r.cx - mx) * nx + (r.cy - my) * ny;
    r.cx = mx + k * nx;
    r.cy = my + k * ny;
}

void feed(VORONOI_KIT& kit, WMAT::IInput& source) {
    kit.reset();
    WMAT::EDGE_RECORD r;
    while (source.next_edge(r)) {
        if (r.orientation == 0) {
            kit.AddVoronoiSegment(r.sx, r.sy, r.ex, r.ey);
        } else {
            centre_on_chord_bisector(r);
            kit.AddVoronoiArc(r.sx, r.sy, r.ex, r.ey, r.cx, r.cy, r.orientation);
        }
    }
    kit.compute_diagram(1);
}

// Runs the step; on any failure the kit's data go first.
template <typename F> void with_kit(F&& step) {
    try {
        step();
    } catch (...) {
        g_voronoi_kit.release();
        throw;
    }
    g_voronoi_kit.release();
}

} // namespace

void compute_medial_axis(WMAT::IInput& source, double angle, double distance,
                         const MEDIAL_AXIS_CALLBACK& callback) {
    with_kit([&] {
        feed(g_voronoi_kit, source);
        g_voronoi_kit.medial_axis(angle, distance, callback);
    });
}

void largest_inscribed_circle_raw(WMAT::IInput& source, double& cx, double& cy, double& radius,
                                  double sagitta) {
    with_kit([&] {
        feed(g_voronoi_kit, source);
        if (sagitta > 0)
            g_voronoi_kit.set_chord_sagitta(sagitta);
        g_voronoi_kit.inscribed_circle(cx, cy, radius);
    });
}

namespace {

// The group as the kit takes it: a copy oriented (outline counter-clockwise, holes clockwise)
// whose rings that touch or overlap themselves (keyholes, cut-in lines) are taken apart by the
// Boolean engine first, since the diagram needs sites that meet only at their ends. Empty when
// nothing of the group is left.
lPOLYGROUP kit_ready_group(const lPOLYGROUP& group) {
    lPOLYGROUP all;
    if (group.is_empty())
        return all;
    lPOLYGROUP copy(group);
    copy.orient(true);
    lPOLYGROUP_CHAIN clean;
    clean_group_positive(copy, clean);
    lPOLY** tail = &all.polygons;
    for (lPOLYGROUP* g = clean.head; g; g = g->next) {
        *tail = g->polygons;
        g->polygons = nullptr;
        while (*tail)
            tail = &(*tail)->next;
    }
    return all;
}

// The circle of a kit-ready group with the kit's chord sagitta for the run (0: its own).
INSCRIBED_CIRCLE circle_of_ready_group(const lPOLYGROUP& ready, double sagitta) {
    INSCRIBED_CIRCLE out;
    if (!ready.polygons)
        return out;
    WMAT::PolygonToWMAT source(ready);
    double cx = 0, cy = 0;
    largest_inscribed_circle_raw(source, cx, cy, out.radius, sagitta);
    out.centre = lPOINT{int32_t(std::llround(cx)), int32_t(std::llround(cy))};
    return out;
}

INSCRIBED_CIRCLE inscribed_circle_at_sagitta(const lPOLYGROUP& group, double sagitta) {
    return circle_of_ready_group(kit_ready_group(group), sagitta);
}

} // namespace

INSCRIBED_CIRCLE largest_inscribed_circle(const lPOLYGROUP& group) {
    return inscribed_circle_at_sagitta(group, 0);
}

double coarse_inscribed_radius(const lPOLYGROUP& group, double sagitta) {
    return inscribed_circle_at_sagitta(group, std::max(sagitta, k_inscribed_sagitta)).radius;
}

namespace {

// The distance from p to the nearest edge of the group (rounded, as the edge queries give it),
// or at most `enough`: the search stops once every edge left is known to be farther.
double clearance_of(const lPOLYGROUP& group, const lPOINT& p, double enough) {
    double best = enough;
    for (const lPOLY* poly = group.polygons; poly; poly = poly->next) {
        int32_t i = 0;
        for (int32_t k = 0; k < poly->count; ++k, i = poly->next_vertex_index(i)) {
            const lPOLY_EDGE e = poly->get_edge(i);
            const lRECT b = e.bounding_box();
            const double dx = std::max({double(b.xmin) - p.x, double(p.x) - b.xmax, 0.0});
            const double dy = std::max({double(b.ymin) - p.y, double(p.y) - b.ymax, 0.0});
            if (std::hypot(dx, dy) >= best)
                continue;
            best = std::min(best, double(distance_to_edge(p, e)));
            if (best <= 0)
                return 0;
        }
    }
    return best;
}

bool group_holds_point(const lPOLYGROUP& group, const lPOINT& p) {
    if (!group.polygons || !group.polygons->contains_point(p.x, p.y))
        return false;
    for (const lPOLY* h = group.polygons->next; h; h = h->next)
        if (h->contains_point(p.x, p.y))
            return false;
    return true;
}

// Whether some arc centre of the group (a round pad's or a round end's, the widest first) lies
// inside it at a clearance of at least `needed` from every edge: the largest inscribed circle
// is then at least that wide. A few candidates only; false when none shows it.
bool arc_centre_shows_clearance(const lPOLYGROUP& group, double needed) {
    std::vector<std::pair<int32_t, lPOINT>> centres;
    for (const lPOLY* poly = group.polygons; poly; poly = poly->next) {
        int32_t i = 0;
        for (int32_t k = 0; k < poly->count; ++k, i = poly->next_vertex_index(i)) {
            const lPOLY_EDGE e = poly->get_edge(i);
            if (e.is_arc() && e.radius >= needed)
                centres.emplace_back(e.radius, e.centre);
        }
    }
    std::sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) {
        return std::tie(b.first, a.second.x, a.second.y) <
               std::tie(a.first, b.second.x, b.second.y);
    });
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    constexpr size_t k_tries = 8;
    for (size_t k = 0; k < centres.size() && k < k_tries; ++k) {
        const lPOINT& c = centres[k].second;
        if (clearance_of(group, c, needed) >= needed && group_holds_point(group, c))
            return true;
    }
    return false;
}

} // namespace

INSCRIBED_RADIUS_RANGE inscribed_radius_range(const lPOLYGROUP& group, double radius) {
    const lPOLYGROUP ready = kit_ready_group(group);
    if (!ready.polygons)
        return {0, 0};
    bool arcs = false;
    for (const lPOLY* p = ready.polygons; p && !arcs; p = p->next)
        arcs = p->has_arcs();
    if (arcs) {
        // The full diagram's radius lies within 2 (k_inscribed_sagitta + 0.1) below the true
        // one, which is at least the clearance of any point inside (measured to a unit).
        const double shortfall = 2 * (k_inscribed_sagitta + 0.1) + 1.5;
        if (arc_centre_shows_clearance(ready, radius + shortfall))
            return {radius, std::numeric_limits<double>::infinity()};
        // Coarser diagrams: the full diagram's radius lies within the margin of theirs. Each
        // next one is as fine as the distance from `radius` that the one before found asks,
        // down to the full one. Their chords stray farther from the arcs and may meet other
        // sites where the full ones do not: the kit then refuses the run and a finer one is
        // tried.
        double sagitta = std::max(radius / 32, 4 * k_inscribed_sagitta);
        while (sagitta >= 4 * k_inscribed_sagitta) {
            double r = 0;
            try {
                r = circle_of_ready_group(ready, sagitta).radius;
            } catch (const std::runtime_error&) {
                sagitta /= 4;
                continue;
            }
            const double margin = inscribed_radius_margin(sagitta) + 0.5;
            if (r + margin < radius || r - margin >= radius)
                return {std::max(0.0, r - margin), r + margin};
            // The margin that would settle it with room to spare: half the distance found.
            const double next = (std::fabs(r - radius) / 2 - inscribed_radius_margin(0) - 0.5) / 2;
            sagitta = std::min(next, sagitta / 2);
        }
    }
    const double r = circle_of_ready_group(ready, 0).radius;
    return {r, r};
}

INSCRIBED_CIRCLE inscribed_circle_of_simple_group(const lPOLYGROUP& group, double sagitta) {
    INSCRIBED_CIRCLE out;
    if (group.is_empty())
        return out;
    lPOLYGROUP copy(group);
    copy.orient(true);
    WMAT::PolygonToWMAT source(copy);
    double cx = 0, cy = 0;
    largest_inscribed_circle_raw(source, cx, cy, out.radius, sagitta);
    out.centre = lPOINT{int32_t(std::llround(cx)), int32_t(std::llround(cy))};
    return out;
}

double inscribed_radius(const lPOLY* poly) {
    if (!poly || poly->is_degenerate())
        return 0;
    return largest_inscribed_circle(lPOLYGROUP(*poly)).radius;
}

double inscribed_area_ratio(const lPOLY& poly) {
    const double area = std::fabs(poly.area());
    if (area == 0)
        return 0;
    const double r = inscribed_radius(&poly);
    return 3.14159265358979323846 * r * r / area;
}

namespace {

int64_t rounded_distance(lPOINT a, lPOINT b) {
    return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// The tree edge the point lies on (within a unit), preferring the given one; a null polygon
// when none.
lpEDGE_PTR edge_at(const pkPOLY_PG& tree, lPOINT p, const lpEDGE_PTR& prefer) {
    if (prefer.poly && prefer.poly->get_edge(prefer.index).is_near_point(p, 1.0))
        return prefer;
    lpEDGE_PTR found;
    const lRECT box(p.x - 1, p.y - 1, p.x + 1, p.y + 1);
    tree.any_edge_in_box(box, [&](const lpEDGE_PTR& ep) {
        if (!ep.poly->get_edge(ep.index).is_near_point(p, 1.0))
            return false;
        found = ep;
        return true;
    });
    return found;
}

// C-P crosses no edge between its ends and its middle lies inside.
bool runs_inside(const pkPOLY_PG& tree, lPOINT c, lPOINT p) {
    lPOLY_EDGE seg;
    seg.start = c;
    seg.end = p;
    std::set<EDGE_HIT> hits;
    tree.edge_hits(seg, hits);
    for (const EDGE_HIT& h : hits)
        if (rounded_distance(h.point, c) > 1 && rounded_distance(h.point, p) > 1)
            return false;
    return tree.contains_dpoint(dPOINT((double(c.x) + p.x) / 2, (double(c.y) + p.y) / 2));
}

} // namespace

WIDTH_SEGMENT inscribed_width_segment(const lPOLY& poly) {
    WIDTH_SEGMENT best;
    if (poly.is_degenerate())
        return best;
    lPOLY copy(poly);
    copy.next = nullptr;
    const pkPOLY_PG tree(copy);
    if (!tree.root)
        return best;
    const INSCRIBED_CIRCLE circle = largest_inscribed_circle(lPOLYGROUP(copy));
    best.diameter = 2 * circle.radius;
    const lPOINT o = circle.centre;
    const int64_t limit = std::llround(1.3 * circle.radius);
    tree.all_edges([&](const lpEDGE_PTR& ep) {
        const lPOLY_EDGE e = ep.poly->get_edge(ep.index);
        const lPOINT c = edge_closest_point(e, o.x, o.y);
        if (c.is_invalid() || rounded_distance(o, c) > limit || c == o)
            return true;
        // The crossings of the line through C and O, nearest C first.
        lPOLY_EDGE through;
        through.start = c;
        through.end = o;
        const std::list<lPOINT> crossings = tree.line_crossings(through);
        std::vector<lPOINT> order(crossings.begin(), crossings.end());
        std::sort(order.begin(), order.end(), [&](const lPOINT& a, const lPOINT& b) {
            return rounded_distance(a, c) < rounded_distance(b, c);
        });
        for (const lPOINT& p : order) {
            const int64_t len = rounded_distance(c, p);
            if (len < 4 || uint64_t(len) >= best.length)
                continue;
            if (!END_PTS(c, p).box_contains(o))
                continue;
            if (!runs_inside(tree, c, p))
                continue;
            const lpEDGE_PTR on = edge_at(tree, p, ep);
            if (on.poly && lpEDGE_PTR::adjacency(ep, on) != 0) {
                // P on E itself or a neighbour: the closest points of the two edges, unless
                // they are the shared corner (no width at all), where C-P stands as found.
                const END_PTS pair = closest_points_of_edges(e, on.poly->get_edge(on.index));
                if (!pair.p1.is_invalid() && !pair.p2.is_invalid() &&
                    rounded_distance(pair.p1, pair.p2) >= 4) {
                    best.segment = pair;
                    best.length = uint32_t(rounded_distance(pair.p1, pair.p2));
                    return false;
                }
            }
            best.segment = END_PTS(c, p);
            best.length = uint32_t(len);
            if (within_percent(0.5, double(len), best.diameter))
                return false;
        }
        return true;
    });
    return best;
}
