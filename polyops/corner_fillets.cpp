#include "polyops/corner_fillets.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/distance.h"
#include "geometry/edge_builders.h"
#include "geometry/intersection.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double MAX_SHARPEN_SWEEP = 1.5882496193148399; // 91 degrees
// A straight edge shorter than this between two others is a chamfer one fillet replaces.
constexpr int32_t CHAMFER = 10;

// The fillet of a corner at p where an edge arriving along u meets one leaving along v; the
// edges are a_start-p and p-b_end. Written to out (centre absolute) when it fits.
bool corner_fillet(bool by_radius, int32_t value, lPOINT a_start, lPOINT p, lPOINT b_end,
                   lPOLY_EDGE& out) {
    const double ux = double(a_start.x) - p.x, uy = double(a_start.y) - p.y; // back along A
    const double vx = double(b_end.x) - p.x, vy = double(b_end.y) - p.y;     // along B
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0 || value <= 0)
        return false;
    const double theta = std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
    const double s = std::sin(theta / 2);
    if (s < 0.001 || s > 0.999999)
        return false;
    const double D = by_radius ? value / s : value / (1 - s);
    double bx = ux / lu + vx / lv, by = uy / lu + vy / lv;
    const double lb = std::hypot(bx, by);
    if (lb == 0)
        return false;
    bx /= lb;
    by /= lb;
    const lPOINT c{int32_t(std::llround(p.x + bx * D)), int32_t(std::llround(p.y + by * D))};
    const END_PTS ea(a_start, p), eb(p, b_end);
    const lPOINT t1 = closest_point_on_segment(ea, c.x, c.y);
    const lPOINT t2 = closest_point_on_segment(eb, c.x, c.y);
    if (!ea.covers_point(t1) || !eb.covers_point(t2) || t1 == t2 || t1 == a_start || t2 == b_end)
        return false;
    // The corner turns counter-clockwise when (p - a_start) x (b_end - p) > 0.
    const double cross = (-ux) * vy - (-uy) * vx;
    out = arc_edge_about(c, t1, t2, cross > 0);
    return out.is_arc();
}

} // namespace

bool fillet_corner(bool by_radius, int32_t value, lPOINT a, lPOINT p, lPOINT b, lPOLY_EDGE& out) {
    return corner_fillet(by_radius, value, a, p, b, out);
}

bool is_tangent_at_end(const END_PTS& line, const lPOLY_EDGE& arc) {
    const double lx = double(line.p1.x) - line.p2.x, ly = double(line.p1.y) - line.p2.y;
    const double rx = double(arc.centre.x) - line.p2.x, ry = double(arc.centre.y) - line.p2.y;
    const double a = std::fabs(std::atan2(lx * ry - ly * rx, lx * rx + ly * ry));
    return std::fabs(a - PI / 2) <= PI / 180;
}

bool lPOLY::round_corners(bool by_radius, int32_t value) {
    EDGE_CHAIN chain(*this, false);
    for (lPOLY_EDGE& e : chain.edges)
        e.from_clockwise_form();
    auto& l = chain.edges;
    if (l.size() < 2)
        return false;
    bool changed = false;
    for (auto e = l.begin(); e != l.end(); ++e) {
        auto f = std::next(e);
        if (f == l.end()) {
            if (chain.open)
                break;
            f = l.begin();
        }
        if (f == e || e->is_arc() || f->is_arc())
            continue;
        auto g = f; // the edge that leaves the corner
        bool chamfer = false;
        if (::edge_length_rounded(*f) < CHAMFER) {
            g = std::next(f);
            if (g == l.end()) {
                if (chain.open)
                    continue;
                g = l.begin();
            }
            if (g == e || g->is_arc())
                continue;
            chamfer = true;
        }
        const END_PTS le(e->start_point(), e->end_point()), lg(g->start_point(), g->end_point());
        const lPOINT p = (!chamfer && e->end_point() == g->start_point())
                             ? e->end_point()
                             : segment_lines_intersection(le, lg);
        if (p.is_invalid())
            continue;
        lPOLY_EDGE arc;
        if (!corner_fillet(by_radius, value, e->start_point(), p, g->end_point(), arc))
            continue;
        // The fillet's tangent points must lie on the edges themselves.
        const END_PTS ee(e->start_point(), p), gg(p, g->end_point());
        if (!ee.covers_point(arc.start_point()) || !gg.covers_point(arc.end_point()))
            continue;
        *e = straight_edge(e->start_point(), arc.start_point());
        *g = straight_edge(arc.end_point(), g->end_point());
        if (chamfer)
            *f = arc;
        else
            l.insert(f == l.begin() ? l.end() : f, arc);
        changed = true;
        if (f == l.begin() || (chamfer && g == l.begin()))
            break;
        e = std::next(e); // onto the arc (or the chamfer's place)
    }
    if (!changed)
        return false;
    assign_edge_chain(chain);
    return true;
}

bool lPOLYGROUP::round_corners(bool by_radius, int32_t value) {
    bool changed = false;
    for (lPOLY* p = polygons; p; p = p->next)
        changed |= p->round_corners(by_radius, value);
    if (changed) {
        orient(true);
        normalize(1, 10);
    }
    return changed;
}

namespace {

// Every arc between two straight edges that `takes` accepts and that is tangent to both
// becomes the corner where the straight edges' lines meet; true when anything changed. The
// chain's arcs are joined first, so an arc written in quadrant pieces counts as one.
bool replace_tangent_arcs_by_corners(lPOLY& poly,
                                     const std::function<bool(const lPOLY_EDGE&)>& takes) {
    if (poly.count < 3)
        return false;
    EDGE_CHAIN chain(poly, true);
    for (lPOLY_EDGE& e : chain.edges)
        e.from_clockwise_form();
    auto& l = chain.edges;
    bool changed = false;
    for (auto it = l.begin(); it != l.end();) {
        auto prev = it == l.begin() ? (chain.open ? l.end() : std::prev(l.end())) : std::prev(it);
        auto next = std::next(it) == l.end() ? (chain.open ? l.end() : l.begin()) : std::next(it);
        if (!it->is_arc() || prev == l.end() || next == l.end() || prev == next || prev->is_arc() ||
            next->is_arc() || !takes(*it)) {
            ++it;
            continue;
        }
        const END_PTS a(prev->start_point(), prev->end_point());
        const END_PTS b(next->end_point(), next->start_point());
        if (!is_tangent_at_end(a, *it) || !is_tangent_at_end(b, *it)) {
            ++it;
            continue;
        }
        const lPOINT x = segment_lines_intersection(a, b);
        if (x.is_invalid()) {
            ++it;
            continue;
        }
        *prev = straight_edge(prev->start_point(), x);
        *next = straight_edge(x, next->end_point());
        it = l.erase(it);
        changed = true;
    }
    if (!changed)
        return false;
    poly.assign_edge_chain(chain);
    return true;
}

} // namespace

bool lPOLY::sharpen_small_arcs(int32_t max_radius) {
    const bool changed =
        replace_tangent_arcs_by_corners(*this, [max_radius](const lPOLY_EDGE& arc) {
            return arc.radius <= max_radius && arc.sweep_angle() <= MAX_SHARPEN_SWEEP;
        });
    if (changed)
        normalize(4, 3);
    return changed;
}

bool remove_arc_chamfers(lPOLY& poly, int32_t radius) {
    if (radius <= 0)
        return false;
    // A fillet's centre and tangent points are rounded to whole units, so the radius read back
    // from its vertices can differ from the one asked for by a unit or two.
    return replace_tangent_arcs_by_corners(poly, [radius](const lPOLY_EDGE& arc) {
        return std::abs(int64_t(arc.radius) - radius) <= k_chamfer_radius_tolerance;
    });
}
