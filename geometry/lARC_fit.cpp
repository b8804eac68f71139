// Fitting arcs whose ends do not lie on one integer circle, arc centres from radii, the sweep
// tests of arc directions, and the box and end-move operations of `lARC`.

#include "geometry/lARC.h"

#include "foundation/exceptions.h"
#include "foundation/small_numeric.h"
#include "geometry/LINE_ABC.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

[[noreturn]] void arc_fit_failed() {
    throw_internal_error(nullptr);
}

int32_t rounded_length(const lPOINT& v) {
    return int32_t(vector_length(v));
}

uint32_t rounded_distance(const dPOINT& a, const dPOINT& b) {
    return round_length(vector_length_xy(a.x - b.x, a.y - b.y));
}

// The chord vector p1->p2 scaled to length h and turned a quarter toward the side of c.
dPOINT offset_toward(const dPOINT& p1, const dPOINT& p2, const dPOINT& c, double h) {
    // For p1 = (0,0), p2 = (10,0), c = (5,3) and h = 4 the result is (0,4). A c on the chord's own
    // line falls to the second turn.
    dPOINT v = p2 - p1;
    v.set_length(h);
    const lPOINT chord = (p2 - p1).round(), to_c = (c - p1).round();
    if (cross_sign(chord, to_c) > 0)
        v.rotate_90();
    else
        v.rotate_270();
    return v;
}

} // namespace

bool lARC::arc_sweep_contains(int32_t dx, int32_t dy) const {
    return sweep_contains(start, {dx, dy}, end);
}

bool lARC::arc_covers_direction(int32_t dx, int32_t dy) const {
    const lPOINT q(dx, dy);
    // A zero byte means the arc stays within a quarter turn, so neither the full-circle nor the
    // major-arc case can apply.
    if (quadrants & 15) {
        if (is_full_circle())
            return true;
        // Beyond a half turn the arc is judged through its complement, the shorter sweep from end
        // to start: a direction is covered when it is not in there.
        if (cross_sign(start, end) > 0)
            return !sweep_contains(end, q, start);
    }
    return sweep_contains(start, q, end);
}

// Only the direction from the centre is tested. A caller that needs the point on the arc must
// check its distance too, as add_arc_contacts does.
bool lARC::arc_covers_point(int32_t x, int32_t y) const {
    const lPOINT q = lPOINT(x, y) - centre;
    return arc_covers_direction(q.x, q.y);
}

bool lARC::is_clockwise_of_end(int which, int32_t x, int32_t y) const {
    return cross_sign(which == 0 ? start : end, lPOINT(x, y) - centre) < 0;
}

bool lARC::complete(bool ccw) {
    if (start == end) {
        radius = rounded_length(start);
        // Equal ends mean a full circle, except at radius 0. This path returns before the swap, so
        // such arcs never receive the counter-clockwise mark.
        quadrants = radius == 0 ? 0 : ARC_FULL_CIRCLE;
        return false;
    }
    // The ends are put in clockwise order before fitting, but the mark is set only afterwards,
    // because update_quadrants inside fix_arc_centre clears the byte.
    if (ccw)
        std::swap(start, end);
    const bool moved = fix_arc_centre();
    if (ccw)
        quadrants |= ARC_FROM_CCW;
    return moved;
}

bool lARC::fix_arc_centre() {
    const int32_t rs = rounded_length(start), re = rounded_length(end);
    const int64_t e = std::llabs(int64_t(rs) - re);
    if (e == 0) {
        radius = rs;
        update_quadrants();
        return false;
    }
    // With ends at most 2 apart on each axis the uneven radii are accepted and the centre stays;
    // the longer length becomes the radius.
    if (std::max(std::llabs(int64_t(end.x) - start.x), std::llabs(int64_t(end.y) - start.y)) < 3) {
        radius = std::max(rs, re);
        update_quadrants();
        return false;
    }
    // sweep_angle reads the full-circle mark, so the byte has to match the current ends first.
    update_quadrants();
    if (sweep_angle() < 1.8849555921538759) {
        lARC copy = *this;
        copy.to_absolute();
        const double rm = (vector_length_f(start) + vector_length_f(end)) / 2;
        const LINE_ABC bisector =
            LINE_ABC::perpendicular_bisector(copy.start.x, copy.start.y, copy.end.x, copy.end.y);
        // A point on the chord's bisector at distance rm from the start is equally far from the
        // end, so both results are possible centres for the mean radius.
        const dEND_PTS cand = intersect_line_circle(bisector, {copy.start.x, copy.start.y, rm});
        if (cand.is_none())
            arc_fit_failed();
        const lPOINT c1 = cand.p1.to_lpoint(), c2 = cand.p2.to_lpoint();
        const LINE_ABC chord(copy.start, copy.end);
        // The candidate on the old centre's side of the chord is taken, which keeps the arc
        // bulging the same way.
        copy.centre = chord.same_side(centre, c2) ? c2 : c1;
        copy.to_relative();
        const int32_t e2 = copy.radius_mismatch();
        // Rounding the candidate to integers can undo the gain. If the mismatch is no smaller than
        // before, the old centre stays and the longer end sets the radius.
        if (e2 >= e) {
            radius = std::max(rs, re);
            update_quadrants();
            return false;
        }
        // Only a mismatch of 0 or 1 is adopted. Starting from e = 5, e2 = 1 is taken, while e2 = 3
        // goes on to the integer search below.
        if (e2 < 2) {
            *this = copy;
            fit_radius();
            update_quadrants();
            return true;
        }
    }
    // The ends must keep their absolute places while the centre moves, so they are re-expressed
    // around the new centre afterwards.
    to_absolute();
    centre = best_integer_centre(dPOINT(centre), dPOINT(start), dPOINT(end), false);
    to_relative();
    if (radius_mismatch() > 1)
        arc_fit_failed();
    fit_radius();
    update_quadrants();
    return true;
}

lPOINT lARC::best_integer_centre(const dPOINT& c, const dPOINT& p1, const dPOINT& p2, bool mean) {
    const double d1 = vector_length_xy(p1.x - c.x, p1.y - c.y);
    const double d2 = vector_length_xy(p2.x - c.x, p2.y - c.y);
    // Rounded distances that differ by at most 1 are good enough, so the given centre is only
    // rounded.
    if (std::llabs(int64_t(round_to_int(d1)) - round_to_int(d2)) < 2)
        return c.round();
    const double r = mean ? (d1 + d2) / 2 : std::min(d1, d2);
    const double L = vector_length_xy(p2.x - p1.x, p2.y - p1.y);
    // This is twice the centre's distance from the chord: r = 5 and L = 6 give sqrt(100 - 36) = 8,
    // and the factor 0.5 below yields 4. Under 2 the chord's midpoint serves as the centre.
    const double h = sqrt_diff_squares_real(2 * r, L);
    dPOINT centre((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    if (h >= 2.0) {
        const dPOINT v = offset_toward(p1, p2, c, h);
        centre = centre + v * 0.5;
    }
    const dPOINT q1(p1.round()), q2(p2.round());
    const double fx = std::floor(centre.x), fy = std::floor(centre.y);
    const double cx = std::ceil(centre.x), cy = std::ceil(centre.y);
    const dPOINT tries[4] = {{fx, fy}, {cx, fy}, {fx, cy}, {cx, cy}};
    lPOINT best = dPOINT(fx, fy).round();
    int64_t best_mismatch = INT64_MAX;
    // Tries the integer points around the real centre, measuring against rounded ends as stored
    // arcs do. The strict comparison lets the earliest of equal candidates win.
    for (const dPOINT& t : tries) {
        const int64_t m =
            std::llabs(int64_t(rounded_distance(t, q1)) - int64_t(rounded_distance(t, q2)));
        if (m < best_mismatch) {
            best_mismatch = m;
            best = t.round();
            if (m == 0)
                break;
        }
    }
    return best;
}

dPOINT lARC::fit_centre_real(const dPOINT& c, const lPOINT& p1, const lPOINT& p2, bool mean) {
    const dPOINT a(p1), b(p2);
    const double d1 = vector_length_xy(a.x - c.x, a.y - c.y);
    const double d2 = vector_length_xy(b.x - c.x, b.y - c.y);
    const double r = mean ? (d1 + d2) / 2 : std::max(d1, d2);
    const double L = vector_length_xy(b.x - a.x, b.y - a.y);
    // Here h is the distance itself, not twice it as in best_integer_centre, so it is applied
    // without halving and the limit is 1 instead of 2. The result stays real and, unless mean is
    // set, uses the longer of the two distances.
    const double h = sqrt_diff_squares_real(r, L / 2);
    const dPOINT mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    if (h > 1.0)
        return mid + offset_toward(a, b, c, h);
    return mid;
}

dPOINT arc_centre_from_radius(const lPOINT& p1, const lPOINT& p2, double r, const lPOINT* hint,
                              bool flag) {
    const uint32_t L = p1.distance_rounded(p2);
    const dPOINT mid((double(p1.x) + p2.x) / 2, (double(p1.y) + p2.y) / 2);
    if (L == 0)
        return hint ? dPOINT(*hint) : dPOINT(p1);
    // A chord about as long as the diameter leaves no room for an offset: with r = 5, a chord of 9
    // or more puts the centre at its midpoint.
    if (int64_t(L) >= 2 * int64_t(round_to_int(r)) - 1)
        return mid;
    dPOINT c1, c2;
    // Axis-parallel chords are solved directly, so one coordinate of the centre comes straight
    // from the midpoint. For (0,0), (0,6) and r = 5, h = 4 gives (4,3) and (-4,3).
    if (p1.x == p2.x) {
        const double h = sqrt_diff_squares_real(r, (double(p1.y) - p2.y) / 2);
        c1 = {p1.x + h, mid.y};
        c2 = {p1.x - h, mid.y};
    } else if (p1.y == p2.y) {
        const double h = sqrt_diff_squares_real(r, (double(p1.x) - p2.x) / 2);
        c1 = {mid.x, p1.y + h};
        c2 = {mid.x, p1.y - h};
    } else {
        const dEND_PTS cand = intersect_line_circle(
            LINE_ABC::perpendicular_bisector(p1.x, p1.y, p2.x, p2.y), {p1.x, p1.y, r});
        if (cand.is_none())
            return mid;
        c1 = cand.p1;
        c2 = cand.p2;
    }
    if (c1 == c2)
        return c1;
    const lPOINT r1 = c1.round();
    // Side tests work on integer points. When the hint or the rounded candidate falls on the
    // chord's line it cannot tell the sides apart, and the flag decides.
    if (hint && point_side_of_line(*hint, p1, p2) != 0 && point_side_of_line(r1, p1, p2) != 0) {
        // The hint is a point of the arc: the centre lies on the other side of the chord.
        return point_side_of_line(r1, p1, p2) != point_side_of_line(*hint, p1, p2) ? c1 : c2;
    }
    // About (4,3), going from (0,0) to (0,6) has cross product -24, a clockwise turn, so a clear
    // flag selects that centre and a set flag the other.
    const bool clockwise = cross_is_negative(p1 - r1, p2 - r1);
    return flag == clockwise ? c2 : c1;
}

bool lARC::intersects_rect(const lRECT& box) const {
    // Past this quick rejection only crossings with the four sides count, so an arc lying inside
    // the box without reaching a side gives false.
    if (bounding_box().is_disjoint(box))
        return false;
    const int64_t r = radius;
    auto crossing_counts = [&](int64_t along, int64_t fixed, bool vertical, int64_t lo,
                               int64_t hi) {
        if (along < lo || along > hi)
            return false;
        // The casts cannot lose bits: fixed was limited to the radius by side_hit, and along is a
        // half-chord of the same circle.
        return vertical ? arc_covers_direction(int32_t(fixed), int32_t(along))
                        : arc_covers_direction(int32_t(along), int32_t(fixed));
    };
    auto side_hit = [&](int64_t c, bool vertical, int64_t lo, int64_t hi) {
        if (c > r || c < -r)
            return false;
        // A side's line at distance c from the centre meets the circle at plus and minus h: radius
        // 5 and c = 3 give 4 and -4. Each hit must lie within the side and within the sweep.
        const int64_t h = sqrt_diff_squares(radius, int32_t(c));
        if (h < 0)
            return false;
        return crossing_counts(h, c, vertical, lo, hi) || crossing_counts(-h, c, vertical, lo, hi);
    };
    // Box limits relative to the centre can exceed 32 bits, hence the widening before subtraction.
    const int64_t xmin = int64_t(box.xmin) - centre.x, xmax = int64_t(box.xmax) - centre.x;
    const int64_t ymin = int64_t(box.ymin) - centre.y, ymax = int64_t(box.ymax) - centre.y;
    return side_hit(ymin, false, xmin, xmax) || side_hit(ymax, false, xmin, xmax) ||
           side_hit(xmin, true, ymin, ymax) || side_hit(xmax, true, ymin, ymax);
}

bool lARC::stretch_end(bool move_end) {
    if (transform_offset == lPOINT(0, 0))
        return true;
    // A full circle has no separate end to pull, so the whole circle moves by the offset.
    if (is_full_circle()) {
        centre += transform_offset;
        return true;
    }
    // The work is done on a copy, so a false result or an exception from complete leaves this arc
    // as it was.
    lARC copy = *this;
    // From here on the end that moves is copy.end and the one that stays is copy.start.
    if (!move_end)
        std::swap(copy.start, copy.end);
    const dPOINT v(copy.end - copy.start);
    const dPOINT w = v + dPOINT(transform_offset);
    const double vv = v.x * v.x + v.y * v.y;
    // Ends that coincide give no chord to turn or scale.
    if (vv == 0)
        return false;
    // s and c turn and scale the old chord v into the new chord w. With v = (10,0) and offset
    // (0,10), w = (10,10) and s = c = 1: a turn of 45 degrees and a stretch by sqrt(2).
    const double s = (v.x * w.y - v.y * w.x) / vv, c = (v.x * w.x + v.y * w.y) / vv;
    const dPOINT st(copy.start);
    const lPOINT turned = dPOINT(st.x * c - st.y * s, st.x * s + st.y * c).round();
    // The start vector changes by d and the centre by -d, so the start keeps its absolute place.
    // In the same example, start (-5,0) about (0,0) becomes (-5,-5) about (0,5), still (-5,0) in
    // absolute terms, and the end reaches (5,10).
    const lPOINT d = turned - copy.start;
    copy.centre -= d;
    copy.start = turned;
    copy.end += transform_offset + d;
    // With the start moving, complete() swaps the ends back into clockwise order.
    copy.complete(!move_end);
    // The arc's source direction has not changed: keep its counter-clockwise mark as it was.
    copy.quadrants = uint8_t((copy.quadrants & ~ARC_FROM_CCW) | (quadrants & ARC_FROM_CCW));
    // The range test comes after complete, which may have moved the centre; it covers the two ends
    // but not the centre.
    const lPOINT s_abs = copy.start_abs(), e_abs = copy.end_abs();
    if (!is_valid_point(s_abs.x, s_abs.y) || !is_valid_point(e_abs.x, e_abs.y))
        return false;
    *this = copy;
    return true;
}
