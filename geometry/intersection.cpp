/*
 * Decides whether and where segments, arcs, lines, circles and rectangles meet. Straight pairs are
 * settled by side-of-line signs and then located with 128-bit rational arithmetic. The two arc
 * routines intersect whole circles or the whole line in double precision, drop points outside an
 * arc's sweep or the segment's box, and move a surviving second point into the first slot. A
 * CONTACT_RECORD then puts an edge's own end point in place of a computed one where that end
 * touches the other edge.
 */
#include "geometry/intersection.h"

#include "geometry/distance.h"
#include "geometry/orientation.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

using wide = __int128;

// n / d rounded half away from zero, exactly.
wide div_round(wide n, wide d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // The quotient truncates toward zero and r takes the sign of n, so the size of the remainder
    // decides the step away from zero: -7 / 2 gives q = -3, r = -1, r2 = 2 >= 2, hence -4. d must
    // not be zero.
    const wide q = n / d, r = n % d;
    const wide r2 = (r < 0 ? -r : r) * 2;
    if (r2 >= d)
        return n < 0 ? q - 1 : q + 1;
    return q;
}

// A value out of range becomes INVALID_COORD rather than the nearest limit, so an overflow cannot
// pass for a real coordinate.
int32_t clamp32(wide v) {
    if (v > INT32_MAX || v < INT32_MIN)
        return INVALID_COORD;
    return int32_t(v);
}

// The meeting point of the lines through a and b, exactly rounded; false for parallel lines.
bool exact_line_meeting(const END_PTS& a, const END_PTS& b, lPOINT& out) {
    const wide adx = wide(a.p2.x) - a.p1.x, ady = wide(a.p2.y) - a.p1.y;
    const wide bdx = wide(b.p2.x) - b.p1.x, bdy = wide(b.p2.y) - b.p1.y;
    // Zero for parallel directions, and also when either segment has zero length.
    const wide den = adx * bdy - ady * bdx;
    if (den == 0)
        return false;
    const wide wx = wide(b.p1.x) - a.p1.x, wy = wide(b.p1.y) - a.p1.y;
    // From cross(a.p1 + t * ad - b.p1, bd) = 0. For (0,0)-(4,4) and (0,3)-(3,0): den = -24, num =
    // -9, so x = 4 * -9 / -24 = 1.5, which rounds to 2.
    const wide num = wx * bdy - wy * bdx; // t = num / den along a
    // |adx * num| < 2^33 * 2^67: the products fit in 128 bits.
    const int32_t x = clamp32(wide(a.p1.x) + div_round(adx * num, den));
    const int32_t y = clamp32(wide(a.p1.y) + div_round(ady * num, den));
    // One coordinate out of range invalidates the whole point, yet the function still returns
    // true: the result says only that the lines are not parallel, and the point needs its own
    // test.
    out = (x == INVALID_COORD || y == INVALID_COORD) ? lPOINT::invalid() : lPOINT(x, y);
    return true;
}

// The segment's line relative to the circle's centre, intersected with the circle. Working
// relative to the centre keeps the line's constant small, so large coordinates lose nothing.
END_PTS segment_line_circle(const END_PTS& seg, const CIRCLE& c) {
    const wide x1 = wide(seg.p1.x) - c.cx, y1 = wide(seg.p1.y) - c.cy;
    const wide x2 = wide(seg.p2.x) - c.cx, y2 = wide(seg.p2.y) - c.cy;
    // These satisfy a*x + b*y + c = 0 at both ends. c is a difference of two products, so it is
    // formed in integers and rounded to double only once.
    const LINE_ABC rel(double(y2 - y1), double(x1 - x2), double(x2 * y1 - y2 * x1));
    dEND_PTS d = intersect_line_circle(rel, {0, 0, c.r});
    if (d.is_none())
        return END_PTS::invalid();
    // The centre is added while the points are still real, so the conversion to integers comes
    // last. The points belong to the whole line; callers must test them against the segment.
    const dPOINT centre(c.cx, c.cy);
    d.p1 = d.p1 + centre;
    d.p2 = d.p2 + centre;
    return d.to_end_pts();
}

bool near_on_both_axes(const lPOINT& a, const lPOINT& b, double d) {
    return std::fabs(double(a.x) - b.x) <= d && std::fabs(double(a.y) - b.y) <= d;
}

CIRCLE circle_of(const lARC& a) {
    return {a.centre.x, a.centre.y, double(a.radius)};
}

} // namespace

bool END_PTS::crosses_or_touches(const END_PTS& b) const {
    const int s1 = b.side_of(p1), s2 = b.side_of(p2);
    // A zero sign against a non-zero one passes, so an end resting on the other segment counts as
    // a touch. Collinear segments give 0 and 0 and are reported as not meeting, even when they
    // overlap.
    if (s1 == s2)
        return false;
    return side_of(b.p1) != side_of(b.p2);
}

bool END_PTS::intersects_segment(const END_PTS& b) const {
    // A zero-length segment has no line: everything would lie "on" it. It meets the other
    // segment exactly when it lies on it.
    if (b.p1 == b.p2)
        return side_of(b.p1) == 0 && box_contains(b.p1);
    if (p1 == p2)
        return b.side_of(p1) == 0 && b.box_contains(p1);
    if (b.side_of(p1) == 0) {
        if (b.box_contains(p1))
            return true;
        // With p2 off b's line, p1 is the only point of this segment on that line, and it was just
        // found outside b.
        if (b.side_of(p2) != 0)
            return false;
        if (b.box_contains(p2))
            return true;
        // Both ends lie on b's line but outside b, so the only overlap left is b lying inside this
        // segment, and one end of b settles it: (0,0)-(10,0) against (3,0)-(5,0).
        return box_contains(b.p1);
    }
    return crosses_or_touches(b);
}

lPOINT END_PTS::intersect(const END_PTS& b) const {
    // Collinear overlapping segments satisfy intersects_segment but have no single meeting point,
    // so they give the invalid point here.
    if (!crosses_or_touches(b))
        return lPOINT::invalid();
    lPOINT q;
    // The segments cross, so their lines are not parallel, and the exactly rounded meeting point
    // lies in both (integer) boxes.
    if (!exact_line_meeting(*this, b, q))
        return lPOINT::invalid();
    return q;
}

dPOINT segment_param_intersection(const END_PTS& a, const END_PTS& b) {
    const dPOINT d1(double(a.p2.x) - a.p1.x, double(a.p2.y) - a.p1.y);
    const dPOINT d2(double(b.p2.x) - b.p1.x, double(b.p2.y) - b.p1.y);
    const dPOINT w(double(a.p1.x) - b.p1.x, double(a.p1.y) - b.p1.y);
    const double den = d2.y * d1.x - d2.x * d1.y;
    const dPOINT none(std::numeric_limits<double>::infinity(), 0);
    if (den == 0)
        return none;
    const double t = (d2.x * w.y - d2.y * w.x) / den;
    const double u = (d1.x * w.y - d1.y * w.x) / den;
    // t runs along a and u along b; both ranges are closed, so meeting at an end counts.
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return none;
    return {a.p1.x + t * d1.x, a.p1.y + t * d1.y};
}

lPOINT segment_lines_intersection(const END_PTS& a, const END_PTS& b) {
    lPOINT q;
    if (exact_line_meeting(a, b, q))
        return q;
    return a.is_collinear_with(b) ? a.p1 : lPOINT::invalid();
}

void CONTACT_RECORD::offer(const lPOINT& pt, double dev) {
    // Written as a negated comparison so that a NaN deviation is refused too.
    if (pt.is_invalid() || !(dev <= tolerance))
        return;
    // Of two points within 1 of each other the nearer stays: an end that both edges share
    // (deviation 0) is not pushed out by a neighbouring end that was offered first.
    for (int i = 0; i < count; ++i)
        if (near_on_both_axes(pt, point[i], 1.0)) {
            if (dev < deviation[i]) {
                point[i] = pt;
                deviation[i] = dev;
            }
            return;
        }
    if (count < 2) {
        point[count] = pt;
        deviation[count++] = dev;
        return;
    }
    // Slots are not kept in order, so the worse one is looked up. With deviations 0.05 and 0.02,
    // an offer of 0.03 replaces slot 0.
    const int worst = deviation[1] > deviation[0] ? 1 : 0;
    if (deviation[worst] > dev) {
        point[worst] = pt;
        deviation[worst] = dev;
    }
}

void CONTACT_RECORD::add_line_contacts(const END_PTS& p, const END_PTS& s) {
    LINE_ABC line(s);
    for (const lPOINT& pt : {p.p2, p.p1})
        if (s.covers_point(pt))
            offer(pt, line.distance_to(pt.x, pt.y));
}

bool CONTACT_RECORD::sort() {
    if (count < 2)
        return false;
    if (deviation[1] < deviation[0])
        swap();
    return true;
}

void CONTACT_RECORD::swap() {
    std::swap(point[0], point[1]);
    std::swap(deviation[0], deviation[1]);
}

void CONTACT_RECORD::add_segment_contacts(const END_PTS& a, const END_PTS& b) {
    add_line_contacts(a, b);
    add_line_contacts(b, a);
    sort();
}

void CONTACT_RECORD::add_arc_contacts(const lARC& arc, const lPOINT& c1, const lPOINT& c2) {
    const bool uneven = arc.ends_at_different_radii();
    const lPOINT s_abs = arc.start_abs(), e_abs = arc.end_abs();
    for (const lPOINT& pt : {c1, c2}) {
        // Unlike offer, slots here go to the first points found: a later point never displaces an
        // earlier one, even with a smaller deviation.
        if (count >= 2)
            break;
        if (pt.is_invalid())
            continue;
        bool skip = false;
        for (int i = 0; i < count; ++i)
            skip = skip || near_on_both_axes(pt, point[i], 1.0);
        if (skip || !arc.arc_covers_point(pt.x, pt.y))
            continue;
        const double dist = pt.distance(arc.centre);
        double dev = std::fabs(dist - arc.radius);
        // An arc with uneven ends stores the longer end's length as its radius, so a point one
        // unit inside is equally good: radius 100 and distance 99 give deviation 0 instead of 1.
        if (uneven)
            dev = std::min(dev, std::fabs(dist - arc.radius + 1));
        if (!(dev <= tolerance))
            continue;
        // An exact match with the arc's own end is marked 0, which intersect_arc_segment reads as
        // a certain contact.
        if (pt == s_abs || pt == e_abs)
            dev = 0;
        point[count] = pt;
        deviation[count++] = dev;
    }
}

void CONTACT_RECORD::add_arc_pair_contacts(const lARC& a, const lARC& b) {
    add_arc_contacts(a, b.start_abs(), b.end_abs());
    add_arc_contacts(b, a.start_abs(), a.end_abs());
}

END_PTS intersect_arc_segment(const lARC& arc, const END_PTS& seg) {
    END_PTS q = segment_line_circle(seg, circle_of(arc));
    auto keeps = [&](const lPOINT& p) {
        return !p.is_invalid() && arc.arc_covers_point(p.x, p.y) && seg.box_contains(p);
    };
    // p2 is checked first so that the point moved down when p1 fails has already passed.
    if (!keeps(q.p2))
        q.p2 = lPOINT::invalid();
    if (!keeps(q.p1)) {
        q.p1 = q.p2;
        q.p2 = lPOINT::invalid();
    }
    CONTACT_RECORD r(0.2);
    r.add_arc_contacts(arc, seg.p1, seg.p2);
    r.add_line_contacts({arc.start_abs(), arc.end_abs()}, seg);
    // Two contacts outrank the computed points, and with no computed point left the contacts are
    // the whole answer, possibly empty.
    if (r.count == 2 || q.p1.is_invalid())
        return r.points();
    if (r.count == 1) {
        const lPOINT c = r.point[0];
        // A single contact replaces the computed point it lies next to; failing that, an exact
        // contact takes the first slot.
        if (!q.p2.is_invalid() && near_on_both_axes(q.p2, c, 1.0))
            q.p2 = c;
        else if (r.deviation[0] == 0 || near_on_both_axes(q.p1, c, 1.0))
            q.p1 = c;
    }
    return q;
}

END_PTS intersect_arcs(const lARC& a, const lARC& b) {
    END_PTS q = END_PTS::invalid();
    // Concentric arcs of equal radius overlap along a stretch, so the answer is made of arc ends
    // that lie on the other arc rather than crossing points.
    if (a.centre == b.centre) {
        if (!a.same_radius(b))
            return q;
        int n = 0;
        auto take = [&](const lPOINT& p, bool check_first) {
            if (n >= 2 || (check_first && n == 1 && p == q.p1))
                return;
            (n == 0 ? q.p1 : q.p2) = p;
            ++n;
        };
        for (const lPOINT& p : {b.end_abs(), b.start_abs()})
            if (a.arc_covers_point(p.x, p.y))
                take(p, false);
        for (const lPOINT& p : {a.end_abs(), a.start_abs()})
            if (n < 2 && b.arc_covers_point(p.x, p.y))
                take(p, true);
    } else {
        q = intersect_circles(circle_of(a), circle_of(b)).to_end_pts();
        auto keeps = [&](const lPOINT& p) {
            return !p.is_invalid() && a.arc_covers_point(p.x, p.y) && b.arc_covers_point(p.x, p.y);
        };
        if (!keeps(q.p2))
            q.p2 = lPOINT::invalid();
        if (!keeps(q.p1)) {
            q.p1 = q.p2;
            q.p2 = lPOINT::invalid();
        }
    }
    if (q.p1.is_invalid()) {
        CONTACT_RECORD r(0.1);
        r.add_arc_pair_contacts(a, b);
        return r.points();
    }
    const END_PTS b_ends(b.start_abs(), b.end_abs());
    const lPOINT as = a.start_abs(), ae = a.end_abs();
    // Bit 0 is set when a's start is also an end of b, bit 1 when a's end is; 3 means the arcs
    // share both ends, which are then the answer.
    const int rel = (b_ends.which_end(as) ? 1 : 0) | (b_ends.which_end(ae) ? 2 : 0);
    if (rel == 3)
        return {as, ae};
    if (rel != 0) {
        const lPOINT s = rel == 1 ? as : ae;
        // The result nearer the shared end is brought into p1 and overwritten, so the other
        // meeting point survives.
        if (q.nearest_end(s.x, s.y))
            q.swap_ends();
        q.p1 = s;
    }
    return q;
}

END_PTS END_PTS::intersect_circle(int32_t cx, int32_t cy, double r) const {
    END_PTS q = segment_line_circle(*this, {cx, cy, r});
    if (q.p1.is_invalid() || !is_near_point(q.p1, 1)) {
        q.p1 = q.p2;
        if (q.p1.is_invalid() || !is_near_point(q.p1, 1))
            q.p1 = lPOINT::invalid();
    }
    return q;
}

lPOINT END_PTS::intersect_line(const LINE_ABC& line) const {
    LINE_ABC own(*this);
    const lPOINT q = own.intersect(line);
    // The lines are parallel. Normalized coefficients can be compared directly, and a segment
    // lying on the line answers with its p1.
    if (q.is_invalid()) {
        LINE_ABC a = own, b = line;
        a.normalize();
        b.normalize();
        return (a.a == b.a && a.b == b.b && a.c == b.c) ? p1 : lPOINT::invalid();
    }
    // The meeting point was rounded to integers and may sit slightly off the segment, hence the
    // allowance of 1.
    return is_near_point(q, 1) ? q : lPOINT::invalid();
}

bool END_PTS::crosses_rect(const lRECT& box) const {
    END_PTS out;
    return clip_segment_to_box(out, *this, box);
}

bool END_PTS::meets_rect(const lRECT& box) const {
    return box.contains_segment(*this) || crosses_rect(box);
}

std::list<lPOINT> lRECT::boundary_crossings(const LINE_ABC& line) const {
    // The set merges a corner found on two adjoining sides: the diagonal of a square yields four
    // hits but two points. Results come in lPOINT order, not along the line.
    std::set<lPOINT> found;
    for (const END_PTS& s : sides()) {
        const lPOINT p = s.intersect_line(line);
        if (!p.is_invalid())
            found.insert(p);
    }
    return {found.begin(), found.end()};
}
