/*
 * Replaces arcs by runs of straight chords. A CHORD_PARAMS record turns its mode and an arc's
 * radius into a step angle, and lARC_to_chords divides the sweep into equal steps and emits the
 * chords in walking order. The polygon conversion gathers chords and untouched edges in an
 * EDGE_CHAIN and rewrites the vertex array once at the end; groups and chains of groups just
 * repeat that for their members.
 */
#include "geometry/CHORD_PARAMS.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/SIN_COS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double HALF_DEGREE = 0.008726646259971648;

} // namespace

void lARC_to_chords(const lARC& arc, bool clockwise, double a, CHORD_CALLBACK callback,
                    void* context, bool at_most) {
    const double sweep = arc.sweep_angle();
    // A step outside (0, pi/2] would lose the arc or flood the caller with points.
    if (!(a > 0.0))
        a = HALF_DEGREE;
    if (a > PI / 2)
        a = PI / 2;
    double q = sweep / a;
    // The 1e-9 absorbs floating-point noise: a quotient of 3.0000000001 gives 3 chords, not 4.
    double nd = at_most ? std::ceil(q - 1e-9) : std::round(q);
    // Capping comes before the cast, because a tiny step gives a quotient that int32_t cannot
    // hold.
    int32_t n = int32_t(std::min(nd, double(MAX_CHORDS_PER_ARC)));
    if (sweep > 0.0 && n < 1 && at_most)
        n = 1;
    double step;
    // Nearest rounding can give 0, as for a 10 degree sweep with a 30 degree step; one chord then
    // spans the arc.
    if (n <= 0) {
        n = 1;
        step = sweep;
    } else {
        step = sweep / n;
    }
    lARC c = arc;
    // Storage runs clockwise, so the other direction starts at the stored end and turns by
    // positive angles.
    if (clockwise)
        step = -step;
    else
        std::swap(c.start, c.end);
    lPOINT prev = c.start + c.centre;
    double acc = 0.0;
    SIN_COS sc;
    for (int32_t k = n; k >= 1; --k) {
        lPOINT p;
        if (k > 1) {
            // Each point is the start vector turned by the summed angle, so the rounding of one
            // point does not carry into the next.
            acc += step;
            sc.sin = std::sin(acc);
            sc.cos = std::cos(acc);
            p = c.centre + sc.rotate_lpoint(c.start);
        } else {
            // The last point is the stored end itself, so the chords join the following edge
            // exactly.
            p = c.end + c.centre;
        }
        if (p != prev) {
            callback(END_PTS(prev, p), context, k == 1);
            prev = p;
        }
    }
}

void lARC_to_chords_fn(const lARC& arc, bool clockwise, double step,
                       const std::function<void(const END_PTS&)>& fn, bool at_most) {
    lARC_to_chords(
        arc, clockwise, step,
        [](const END_PTS& chord, void* ctx, bool) {
            (*static_cast<const std::function<void(const END_PTS&)>*>(ctx))(chord);
        },
        const_cast<std::function<void(const END_PTS&)>*>(&fn), at_most);
}

double CHORD_PARAMS::step_angle(int32_t radius) const {
    // The unset mode -1 becomes 255 and matches no case; the step is then 0, which the stepping
    // replaces by half a degree.
    const int m = mode & 0xFF;
    if (m == 1)
        return angle * DEG_TO_RAD;
    double r = double(radius);
    double c = 0.0;
    if (m == 0 || m == 2) {
        c = double(m == 0 ? chord_length : length_bound);
    } else if (m == 3) {
        double s = double(sagitta);
        // Half the chord squared is (2r - s)s: radius 100 and height 20 give 3600, a chord of 120
        // and a step of about 73.7 degrees.
        double d = (2 * r - s) * s;
        c = d > 0 ? 2 * std::sqrt(d) : r;
    }
    // A chord longer than the diameter is cut to it, since asin takes at most 1.
    double q = std::min(c / (2 * r), 1.0);
    double step = 2 * std::asin(q);
    if (m == 2)
        step = std::min(step, bounded_angle * DEG_TO_RAD);
    return step;
}

void CHORD_PARAMS::arc_to_chords(const lARC& arc, bool clockwise,
                                 const std::function<void(const END_PTS&)>& fn) const {
    // The length and sagitta criteria are maxima: round the chord count up so none exceeds
    // them. The fixed angle keeps the nearest whole count.
    const int m = mode & 0xFF;
    lARC_to_chords_fn(arc, clockwise, step_angle(arc.radius), fn, m == 0 || m == 2 || m == 3);
}

std::vector<END_PTS> CHORD_PARAMS::chords_of_arc(const lARC& arc, bool clockwise) const {
    std::vector<END_PTS> out;
    arc_to_chords(arc, clockwise, [&](const END_PTS& c) { out.push_back(c); });
    return out;
}

bool lPOLY::arcs_to_chords(const CHORD_PARAMS& params, uint32_t max_radius) {
    if (!has_arcs() || !coords)
        return false;
    EDGE_CHAIN chain;
    chain.open = is_open();
    bool converted = false;
    int32_t last = last_vertex_index();
    for (int32_t i = 0;;) {
        if (is_open() && i == last)
            break;
        lPOLY_EDGE e = get_edge(i);
        if (!e.is_arc() || uint32_t(e.radius) > max_radius) {
            chain.edges.push_back(e);
        } else {
            lPOLY_EDGE cw = e;
            cw.to_clockwise_form();
            // The direction is read from e, the edge as it was before its copy went into clockwise
            // form.
            params.arc_to_chords(cw, !e.is_ccw(), [&](const END_PTS& c) {
                lPOLY_EDGE s;
                s.start = c.p1;
                s.end = c.p2;
                chain.edges.push_back(s);
            });
            converted = true;
        }
        i = next_vertex_index(i);
        if (i == 0)
            break;
    }
    if (converted) {
        // These bits are put back after the rewrite, whatever it leaves in flags.
        uint32_t keep = flags & (POLY_ORIENT_KNOWN | POLY_CLOCKWISE | POLY_MARK);
        assign_edge_chain(chain);
        flags |= keep;
    }
    return converted;
}

bool lPOLYGROUP::arcs_to_chords(const CHORD_PARAMS& params) {
    bool any = false;
    // The |= does not short-circuit, so later polygons are converted after a first success.
    for (lPOLY* p = polygons; p; p = p->next)
        any |= p->arcs_to_chords(params, 0xFFFFFFFFu);
    return any;
}

bool lPOLYGROUP_CHAIN::arcs_to_chords(const CHORD_PARAMS& params) {
    bool any = false;
    for (lPOLYGROUP* g = head; g; g = g->next)
        any |= g->arcs_to_chords(params);
    return any;
}
