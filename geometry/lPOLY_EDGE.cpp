/*
 * Computes the geometry of one polygon edge, either a straight segment with absolute ends or an
 * arc whose ends are relative to its centre. An arc's ends are stored in one of two orders: as the
 * outline travels, or clockwise whatever the travel, with `EDGE_CW_FORM` telling which. `EDGE_CCW`
 * keeps the true direction in both forms, so code that needs the travel order has to look at both
 * flags. Queries that rely on the `lARC` base work on a copy turned into clockwise form.
 */
#include "geometry/lPOLY_EDGE.h"

#include "geometry/orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr double PI = 3.14159265358979323846;

int64_t cross64(lPOINT a, lPOINT b) {
    // One factor of each product is widened first, so products beyond 32 bits are kept.
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

int sign64(int64_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

void lPOLY_EDGE::clear() {
    *this = lPOLY_EDGE{};
}

// `a` and `b` are absolute points in travel order. They are stored relative to the centre and not
// swapped, so the edge is in traversal form.
void lPOLY_EDGE::from_arc_header(const int32_t* h, lPOINT a, lPOINT b) {
    flags = uint32_t(h[4]);
    centre = {h[1], h[2]};
    radius = h[3];
    quadrants = (h[4] & ARC_VERTEX_CCW) ? ARC_FROM_CCW : 0;
    start = a - centre;
    end = b - centre;
}

void lPOLY_EDGE::set_arc_from_header(const int32_t* h) {
    centre = {h[1], h[2]};
    radius = h[3];
    quadrants = 0;
    // Expects `start` and `end` to hold absolute points already. For a counter-clockwise header
    // they are swapped into clockwise order, and the direction survives only as `ARC_FROM_CCW`,
    // which has to be added after the quadrants are recomputed.
    start -= centre;
    end -= centre;
    if (h[4] & ARC_VERTEX_CCW) {
        std::swap(start, end);
        update_quadrants();
        quadrants |= ARC_FROM_CCW;
    }
}

// Writes the five words that precede the point of an arc vertex. The point itself is left to the
// caller.
void lPOLY_EDGE::to_arc_header(int32_t* h) const {
    h[0] = ARC_MARKER;
    h[1] = centre.x;
    h[2] = centre.y;
    h[3] = radius;
    h[4] = is_ccw() ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC;
}

bool lPOLY_EDGE::is_degenerate() const {
    // A full circle has coinciding ends by nature, so only its radius can make it degenerate.
    if (is_arc() && (quadrants & 31) == 31)
        return radius == 0;
    return start == end;
}

void lPOLY_EDGE::collapse_to_end() {
    start = end;
    flags &= ~(EDGE_ARC | EDGE_CCW | EDGE_CW_FORM);
    centre = {0, 0};
}

void lPOLY_EDGE::to_chord() {
    if (!is_arc())
        return;
    // The ends are made absolute while the centre is still known, and put in travel order while
    // the flags are still set. Both are wiped below.
    start += centre;
    end += centre;
    if (in_cw_form() && is_ccw())
        std::swap(start, end);
    flags = 0;
    centre = {0, 0};
    radius = 0;
    quadrants = 0;
}

// Only the flags change. The stored ends are from then on taken to be in travel order.
void lPOLY_EDGE::set_arc_direction(bool ccw) {
    flags |= EDGE_ARC;
    flags &= ~EDGE_CW_FORM;
    if (ccw)
        flags |= EDGE_CCW;
    else
        flags &= ~EDGE_CCW;
}

// The form flag is set even when nothing is swapped, so a second call does no harm and
// `from_clockwise_form` can undo the first.
void lPOLY_EDGE::to_clockwise_form() {
    if (in_cw_form())
        return;
    flags |= EDGE_CW_FORM;
    if (is_arc() && is_ccw())
        std::swap(start, end);
}

bool lPOLY_EDGE::from_clockwise_form() {
    if (!in_cw_form())
        return false;
    if (is_arc() && is_ccw())
        std::swap(start, end);
    flags &= ~EDGE_CW_FORM;
    return true;
}

void lPOLY_EDGE::swap_ends() {
    std::swap(start, end);
}

// The result is in traversal form, whichever form the edge had before. For an arc the direction
// flips along with the order of its ends, so the same curve is run backwards.
void lPOLY_EDGE::reverse() {
    if (!is_arc()) {
        std::swap(start, end);
        flags &= ~EDGE_CW_FORM;
        return;
    }
    if (!in_cw_form()) {
        std::swap(start, end);
        flags ^= EDGE_CCW;
        return;
    }
    // Clockwise form: the stored ends are clockwise; the reversed traversal in traversal form
    // runs from the old traversal end to the old traversal start.
    if (!is_ccw())
        std::swap(start, end);
    flags &= ~EDGE_CW_FORM;
    flags ^= EDGE_CCW;
}

// The travel start relative to the centre, read correctly in either form.
lPOINT lPOLY_EDGE::start_rel() const {
    if (is_arc() && in_cw_form() && is_ccw())
        return end;
    return start;
}

lPOINT lPOLY_EDGE::start_point() const {
    if (!is_arc())
        return start;
    return start_rel() + centre;
}

lPOINT lPOLY_EDGE::end_point() const {
    if (!is_arc())
        return end;
    lPOINT e = (in_cw_form() && is_ccw()) ? start : end;
    return e + centre;
}

END_PTS lPOLY_EDGE::end_points() const {
    return END_PTS(start_point(), end_point());
}

lRECT lPOLY_EDGE::bounding_box() const {
    if (!is_arc())
        return END_PTS(start, end).bounding_box();
    // The `lARC` calculation expects clockwise ends, so a copy is converted and this edge stays
    // untouched.
    lPOLY_EDGE cw = *this;
    cw.to_clockwise_form();
    return cw.lARC::bounding_box();
}

void lPOLY_EDGE::translate(lPOINT v) {
    // The ends of an arc are relative to its centre, so moving the centre moves the whole arc.
    if (is_arc()) {
        centre += v;
    } else {
        start += v;
        end += v;
    }
}

// For a straight edge this is the direction of the segment, not a sweep.
double lPOLY_EDGE::sweep_angle() const {
    if (!is_arc())
        return END_PTS(start, end).vector_angle();
    if ((quadrants & 31) == 31)
        return 2 * PI;
    double s = lARC::sweep_angle();
    // In traversal form a counter-clockwise arc stores its ends counter-clockwise; the
    // clockwise sweep between them is the complement of the arc's own sweep.
    if (is_ccw() && !in_cw_form())
        s = 2 * PI - s;
    return s;
}

double lPOLY_EDGE::length() const {
    if (!is_arc())
        return vector_length_f(end - start);
    return double(radius) * sweep_angle();
}

int32_t edge_length_rounded(const lPOLY_EDGE& e) {
    return round_to_int(e.length());
}

// The distance from the chord to the top of the arc. For radius 10, a counter-clockwise quarter
// from (10, 0) to (0, 10) has its chord's middle about 7.07 from the centre, so the height is
// about 2.93. The larger arc over the same chord gives about 17.07.
double lPOLY_EDGE::height() const {
    lPOINT m = ::mid_point(start, end);
    double d = vector_length_f(m);
    if ((quadrants & 31) == 31)
        return radius + d;
    bool positive = cross_sign(start, end) >= 1;
    return positive == is_ccw() ? radius - d : radius + d;
}

bool lPOLY_EDGE::is_half_or_more() const {
    if ((quadrants & 31) == 31)
        return true;
    int c = cross_sign(start, end);
    // Ends in line with the centre count as half a circle.
    if (c == 0)
        return true;
    bool ccw_traversal = is_ccw() && !in_cw_form();
    return ccw_traversal != (c > 0);
}

dPOINT lPOLY_EDGE::point_at(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (!is_arc()) {
        dPOINT a(start), b(end);
        return a + (b - a) * t;
    }
    lPOLY_EDGE cw = *this;
    cw.to_clockwise_form();
    // The fraction is measured along the travel, while the base measures it clockwise. On a
    // counter-clockwise arc, 0.25 of the way is therefore 0.75 clockwise.
    return cw.point_at_abs(is_ccw() ? 1.0 - t : t);
}

lPOINT lPOLY_EDGE::point_at_length(double d) const {
    if (!is_arc()) {
        lPOINT v = end - start;
        v.set_length(d);
        return start + v;
    }
    lPOINT s = start_rel();
    double a = std::atan2(double(s.y), double(s.x));
    // Arc length over radius gives the angle in radians: 50 along a radius of 100 turns by 0.5.
    // The distance is not limited to the length of the edge.
    double t = d / double(radius);
    a += is_ccw() ? t : -t;
    return centre + lPOINT{round_to_int(radius * std::cos(a)), round_to_int(radius * std::sin(a))};
}

// The counterpart of `point_at_length`: it starts from the travel end and turns against the
// direction of travel.
lPOINT lPOLY_EDGE::point_before_end(double d) const {
    if (!is_arc()) {
        lPOINT v = end - start;
        v.set_length(d);
        return end - v;
    }
    lPOINT e = end_point() - centre;
    double a = std::atan2(double(e.y), double(e.x));
    double t = d / double(radius);
    a += is_ccw() ? -t : t;
    return centre + lPOINT{round_to_int(radius * std::cos(a)), round_to_int(radius * std::sin(a))};
}

lPOINT lPOLY_EDGE::mid_point() const {
    if (!is_arc())
        return ::mid_point(start, end);
    // `start` is relative to the centre, so this is the point opposite the start. With centre (10,
    // 0) and start (5, 0), the circle starts at (15, 0) and the result is (5, 0).
    if ((quadrants & 31) == 31)
        return centre - start;
    return point_at(0.5).round();
}

// The vector points along the travel and isn't scaled to unit length. On an arc it is the radius
// vector turned by a quarter: at (10, 0) from the centre it is (0, 10) counter-clockwise and (0,
// -10) clockwise.
lPOINT lPOLY_EDGE::tangent_at(lPOINT p) const {
    if (!is_arc())
        return end - start;
    lPOINT v = p - centre;
    if (is_ccw())
        return {-v.y, v.x};
    return {v.y, -v.x};
}

END_PTS lPOLY_EDGE::tangent_line_at(lPOINT p) const {
    return END_PTS(p, p + tangent_at(p));
}

lPOINT lPOLY_EDGE::normal_at(lPOINT p, bool right) const {
    if (!is_arc()) {
        lPOINT c = end - start;
        return right ? lPOINT{c.y, -c.x} : lPOINT{-c.y, c.x};
    }
    lPOINT v = p - centre;
    // The right-hand side faces outward on a counter-clockwise arc and inward on a clockwise one.
    if (is_ccw() != right)
        v = -v;
    return v;
}

// A positive `d` moves the edge to the right of its travel. The segment (0, 0) to (10, 0) with 3
// drops to y = -3, while a counter-clockwise arc grows and a clockwise one shrinks. False means
// that the radius would turn negative, and the edge is then unchanged.
bool lPOLY_EDGE::offset(int32_t d) {
    if (is_arc()) {
        int64_t r = is_ccw() ? int64_t(radius) + d : int64_t(radius) - d;
        if (r < 0)
            return false;
        if (r == 0) {
            // An arc shrunk to nothing becomes a zero-length straight edge at the centre. The
            // point has to be copied before the centre is cleared.
            start = end = centre;
            flags &= ~(EDGE_ARC | EDGE_CCW | EDGE_CW_FORM);
            centre = {0, 0};
            radius = 0;
            quadrants = 0;
            return true;
        }
        start.set_length(double(r));
        end.set_length(double(r));
        // The radius is read back from the scaled ends, so that it agrees with their integer
        // coordinates.
        radius = int32_t(max_end_radius());
        return true;
    }
    lPOINT c = end - start;
    lPOINT w{c.y, -c.x};
    w.set_length(double(d));
    start += w;
    end += w;
    return true;
}

bool lPOLY_EDGE::extend(int32_t d) {
    if (!is_arc()) {
        END_PTS s(start, end);
        bool ok = s.extend(d);
        start = s.p1;
        end = s.p2;
        return ok;
    }
    // The arc is left in clockwise form after the call. A caller that needs the travel order must
    // convert it back.
    to_clockwise_form();
    return lARC::extend(d);
}

bool lPOLY_EDGE::same_shape(const lPOLY_EDGE& o) const {
    if (is_arc() != o.is_arc())
        return false;
    if (!END_PTS(start, end).same_ends(END_PTS(o.start, o.end)))
        return false;
    if (!is_arc())
        return true;
    if (centre != o.centre)
        return false;
    // One curve can be stored from A to B counter-clockwise or from B to A clockwise. Equal
    // directions therefore need equal ends, and opposite directions need exchanged ends.
    if (is_ccw() == o.is_ccw())
        return end == o.end;
    return end != o.end;
}

// Straight edges sort before arcs, then the ends decide, then the centre, and last clockwise
// before counter-clockwise. The radius takes no part. The ends are compared as stored, so edges
// sorted together should be in the same form.
bool lPOLY_EDGE::operator<(const lPOLY_EDGE& o) const {
    if (is_arc() != o.is_arc())
        return !is_arc();
    int c = compare_end_pts(END_PTS(start, end), END_PTS(o.start, o.end));
    if (c != 0)
        return c < 0;
    if (!is_arc())
        return false;
    c = compare_points(centre, o.centre);
    if (c != 0)
        return c < 0;
    return !is_ccw() && o.is_ccw();
}

bool lPOLY_EDGE::has_end_point(lPOINT p) const {
    // `p` is a local copy, made relative because the ends of an arc are stored that way.
    if (is_arc())
        p -= centre;
    return p == start || p == end;
}

int lPOLY_EDGE::near_ends(lPOINT p, int32_t d) const {
    if (is_arc())
        p -= centre;
    return END_PTS(start, end).near_ends(p, d);
}

// Negative when `a` comes first along the travel, 0 when neither does. On an arc the cross product
// orders points less than half a turn apart. Points in line with the centre fall back to a plain
// coordinate order.
int lPOLY_EDGE::compare_positions(lPOINT a, lPOINT b) const {
    if (a == b)
        return 0;
    if (is_arc()) {
        lPOINT ra = a - centre, rb = b - centre;
        int s = sign64(cross64(ra, rb));
        if (s == 0)
            return compare_points(ra, rb);
        // Clockwise travel: a comes first when b lies clockwise of it (negative cross).
        if (is_ccw())
            return s > 0 ? -1 : 1;
        return s < 0 ? -1 : 1;
    }
    // On a straight edge the distance from the start decides, whatever the side, so both points
    // should lie on the edge.
    lPOINT s = start_point();
    double da = vector_length_f(a - s), db = vector_length_f(b - s);
    return da < db ? -1 : (da > db ? 1 : 0);
}
