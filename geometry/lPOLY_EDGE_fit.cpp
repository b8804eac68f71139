// Edge operations that re-fit arcs (complete, move, transform) and the nearness tests.

#include "geometry/lPOLY_EDGE.h"

#include "foundation/small_numeric.h"
#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"
#include "geometry/orientation.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Widening to 64 bits before multiplying keeps large coordinates from overflowing; the result is
// positive when b lies counter-clockwise of a, as (1, 0) and (0, 1) give 1.
int64_t cross64(lPOINT a, lPOINT b) {
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

} // namespace

void lPOLY_EDGE::set_arc_3_points(lPOINT p1, lPOINT pm, lPOINT p2) {
    clear();
    start = p1;
    end = p2;
    bool ccw;
    if (p1 != p2) {
        LINE_ABC b1 = LINE_ABC::perpendicular_bisector(p1.x, p1.y, pm.x, pm.y);
        LINE_ABC b2 = LINE_ABC::perpendicular_bisector(pm.x, pm.y, p2.x, p2.y);
        lPOINT c = b1.intersect(b2);
        if (c.is_invalid() || !is_valid_point(c.x, c.y)) {
            return; // collinear: the straight edge p1-p2
        }
        centre = c;
        start = p1 - c;
        end = p2 - c;
        lPOINT m = pm - c;
        // The middle point decides which way round the arc runs.
        ccw = cross64(start, m) > 0 || cross64(m, end) > 0;
    } else {
        // Equal ends mean a whole circle with pm diametrically opposite p1, so the centre is
        // halfway between them; quadrants 31 is what marks it as a circle.
        if (pm == p1)
            return; // zero-length straight edge at p1
        centre = ::mid_point(p1, pm);
        start = p1 - centre;
        end = p2 - centre;
        lPOINT m = pm - centre;
        ccw = cross64(start, m) > 0;
        quadrants = 31;
    }
    flags = EDGE_ARC | (ccw ? uint32_t(EDGE_CCW) : 0u);
    // complete leaves the ends in clockwise order, so a counter-clockwise arc is swapped back to
    // match its flags, which say traversal form.
    complete(ccw);
    if (ccw)
        std::swap(start, end);
}

bool lPOLY_EDGE::complete_arc() {
    // In clockwise form the stored ends already run clockwise, so complete is told so and no swap
    // follows.
    bool ccw = is_ccw() && !in_cw_form();
    bool moved = complete(ccw);
    if (ccw)
        std::swap(start, end);
    return moved;
}

void lPOLY_EDGE::move_end(int which, lPOINT p) {
    if (!is_arc()) {
        (which == 0 ? start : end) = p;
        return;
    }
    lPOINT v = p - centre;
    if ((quadrants & 31) != 31) {
        int slot = which;
        // A counter-clockwise arc in clockwise form keeps its traversal start in the end field, so
        // which = 0 writes end.
        if (in_cw_form() && is_ccw())
            slot = 1 - which;
        (slot == 0 ? start : end) = v;
        // Ends that meet turn the arc into a zero-length straight edge at p, with absolute ends,
        // rather than a record that looks like a circle.
        if (start == end) {
            start = end = p;
            flags &= ~(EDGE_ARC | EDGE_CCW | EDGE_CW_FORM);
            centre = {0, 0};
            radius = 0;
            quadrants = 0;
            return;
        }
        complete_arc();
    } else if (v != start) {
        (which == 0 ? start : end) = v;
        complete_arc();
    }
    if (is_ccw() && in_cw_form())
        quadrants |= ARC_FROM_CCW;
}

bool lPOLY_EDGE::is_near_point(lPOINT p, double tol) const {
    lRECT b = bounding_box();
    b.inflate(round_to_int(tol));
    if (!b.contains(p))
        return false;
    if (is_arc()) {
        // With radius 100 and tol 2, a distance of 101.5 from the centre passes and 103 fails; the
        // direction must then also fall within the sweep.
        double dist = vector_length_f(p - centre);
        if (std::fabs(dist - double(uint32_t(radius))) > tol)
            return false;
        return arc_covers_abs_point(p);
    }
    END_PTS s(start, end);
    if (s.p1 == s.p2)
        return vector_length_f(p - s.p1) <= tol;
    LINE_ABC line(s);
    line.normalize();
    return std::fabs(line.value_at(p.x, p.y)) <= tol && s.covers_point(p);
}

bool lPOLY_EDGE::arc_covers_abs_point(lPOINT p) const {
    lPOLY_EDGE cw = *this;
    cw.to_clockwise_form();
    lPOINT q = p - centre;
    return cw.arc_covers_direction(q.x, q.y);
}

void lPOLY_EDGE::transform(bool keep_orientation) {
    if (!is_arc()) {
        start.transform();
        end.transform();
        return;
    }
    // Read before the transform, because equal ends afterwards could mean a circle or a small arc
    // whose ends rounded together.
    bool circle = (quadrants & 31) == 31;
    lARC::transform();
    if (!circle && start == end) {
        start = end = start + centre;
        flags &= ~(EDGE_ARC | EDGE_CCW | EDGE_CW_FORM);
        centre = {0, 0};
        radius = 0;
        quadrants = 0;
        return;
    }
    // A mirror reverses the sense, so complete gets the new one while the flag itself flips
    // further down. The edge must come in traversal form.
    bool ccw = keep_orientation ? is_ccw() : !is_ccw();
    complete(ccw);
    update_quadrants();
    if (!keep_orientation)
        flags ^= EDGE_CCW;
    if (is_ccw())
        std::swap(start, end);
}
