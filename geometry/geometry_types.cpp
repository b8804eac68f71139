/*
 * Implements the arithmetic of integer points, segments and rectangles. Coordinate differences are
 * formed in double and integer sums in 64 bits, so that they do not overflow before being brought
 * back to 32 bits. Segment ordering rests on compare_points: normalize puts the smaller end first,
 * and the undirected comparison and the collinear split build on that. Rectangles include their
 * boundary, and an intersection without common points is expressed by inverted bounds, which
 * callers must test for.
 */
#include "foundation/geometry_types.h"

#include "geometry/lARC.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

using geometry_types_detail::wrap;

uint32_t vector_length(const lPOINT& v) {
    return round_length(vector_length_f(v));
}

int compare_vectors(const lPOINT& a, const lPOINT& b) {
    // Rounded lengths are compared first, and the direction decides between equal ones: (3,4) and
    // (5,0) both have length 5, so their pseudo-angles order them.
    const uint32_t la = vector_length(a), lb = vector_length(b);
    if (la != lb)
        return la < lb ? -1 : 1;
    const uint32_t pa = pseudo_angle(a.x, a.y), pb = pseudo_angle(b.x, b.y);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    return 0;
}

lPOINT scale_point(const lPOINT& p, double f) {
    return {round_to_int(p.x * f), round_to_int(p.y * f)};
}

void set_vector_length(lPOINT& v, uint32_t len, bool ensure_min) {
    const double l = vector_length_f(v);
    if (l == 0)
        return;
    v.x = round_to_int(double(len) * v.x / l);
    v.y = round_to_int(double(len) * v.y / l);
    // Rounding both components can leave the vector short, so the larger one is moved a unit away
    // from zero, x on a tie. For (1,1) and length 2 the scaled vector is (1,1), whose length
    // rounds to 1; it becomes (2,1).
    if (ensure_min && vector_length(v) < len) {
        if (std::llabs(v.x) >= std::llabs(v.y)) {
            if (v.x > 0)
                ++v.x;
            else if (v.x < 0)
                --v.x;
        } else {
            if (v.y < 0)
                --v.y;
            else if (v.y > 0)
                ++v.y;
        }
    }
}

bool same_parity_or_zero(int32_t a, int32_t b) {
    // Zero pairs with either parity. Otherwise the lowest bit of the exclusive or tells: 3 and 5
    // give true, 3 and 4 false.
    return a == 0 || b == 0 || ((a ^ b) & 1) == 0;
}

void translate_points(lPOINT* points, size_t count, const lPOINT& offset) {
    for (size_t i = 0; i < count; ++i)
        points[i] += offset;
}

// END_PTS

bool END_PTS::operator<(const END_PTS& o) const {
    return compare_end_pts(*this, o) < 0;
}

bool END_PTS::normalize() {
    if (compare_points(p1, p2) > 0) {
        swap_ends();
        return true;
    }
    return false;
}

// p1 stays and p2 moves along the direction: (0,0)-(3,4) with length 10 becomes (0,0)-(6,8). A
// segment without length has no direction and is left alone.
void END_PTS::set_length(double len) {
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double l = vector_length_xy(dx, dy);
    if (l == 0)
        return;
    p2 = {wrap(int64_t(p1.x) + round_to_int(dx * len / l)),
          wrap(int64_t(p1.y) + round_to_int(dy * len / l))};
}

// Changes the total length by d about the midpoint; a negative d shortens. For (0,0)-(6,8) and d =
// 10 the factor is 2, w is (12,16), and the result is (-3,-4)-(9,12). On false the segment is
// unchanged, as when d would use up the whole length.
bool END_PTS::extend(double d) {
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double f = d / vector_length_xy(dx, dy) + 1;
    // A zero-length segment gives an infinite or NaN factor: nothing sensible to extend.
    if (!(f > 0) || !std::isfinite(f))
        return false;
    const lPOINT w(round_to_int(f * dx), round_to_int(f * dy));
    if (w.x == 0 && w.y == 0)
        return false;
    // The midpoint must be taken before p1 is overwritten. p2 is then built from p1 + w, so the
    // halving of an odd w shifts the segment slightly but does not alter its extent.
    const lPOINT m = mid_point(p1, p2);
    const lPOINT h(w.x / 2, w.y / 2);
    p1 = m - h;
    p2 = p1 + w;
    return true;
}

bool END_PTS::is_near(const END_PTS& o, int32_t tol) const {
    return p1.is_near(o.p1, tol) && p2.is_near(o.p2, tol);
}

bool END_PTS::is_near_either(const END_PTS& o, int32_t tol) const {
    if (!p1.is_near(o.p1, tol))
        return p1.is_near(o.p2, tol) && p2.is_near(o.p1, tol);
    return p2.is_near(o.p2, tol);
}

int END_PTS::which_end(const lPOINT& p) const {
    // A bit mask: 0 for neither end, 1 for p1, 2 for p2, and 3 when the segment is a point equal
    // to p.
    return (p == p1 ? 1 : 0) | (p == p2 ? 2 : 0);
}

bool END_PTS::same_ends(const END_PTS& o) const {
    return (p1 == o.p1 && p2 == o.p2) || (p1 == o.p2 && p2 == o.p1);
}

int END_PTS::shared_end_bits(const END_PTS& o) const {
    // The bits name this segment's ends, not those of o.
    return (o.which_end(p1) ? 1 : 0) | (o.which_end(p2) ? 2 : 0);
}

int END_PTS::shared_end_count(const END_PTS& o) const {
    const int b = shared_end_bits(o);
    return (b & 1) + ((b >> 1) & 1);
}

// Turns the two segments so that both finish at the shared end, p2 == o.p2. (0,0)-(5,0) and
// (0,0)-(0,7) become (5,0)-(0,0) and (0,7)-(0,0). When false is returned neither has been changed.
bool END_PTS::orient_to_common_end(END_PTS& o) {
    if (o.p1 == o.p2 && which_end(o.p1))
        return false;
    if (p1 == o.p1) {
        swap_ends();
        o.swap_ends();
    } else if (p1 == o.p2) {
        swap_ends();
    } else if (p2 == o.p1) {
        o.swap_ends();
    } else if (p2 != o.p2) {
        return false;
    }
    return true;
}

bool END_PTS::same_side(const lPOINT& a, const lPOINT& b) const {
    const int sa = point_side_of_line(a, p1, p2), sb = point_side_of_line(b, p1, p2);
    // Two points on the line count as no side at all, while a single one on it agrees with either
    // side because the product is 0.
    if (sa == 0 && sb == 0)
        return false;
    return sa * sb >= 0;
}

bool END_PTS::strictly_same_side(const lPOINT& a, const lPOINT& b) const {
    return points_strictly_same_side(p1, p2, a, b);
}

bool END_PTS::overlaps_collinear(const END_PTS& o) const {
    if (!is_collinear_with(o))
        return false;
    const lRECT i = bounding_box().intersection(o.bounding_box());
    // Collinear segments share a stretch only if the common box has some extent. (0,0)-(4,4) and
    // (4,4)-(9,9) have just the point (4,4) in common, which gives false.
    return !i.is_inverted() && (i.xmin != i.xmax || i.ymin != i.ymax);
}

bool END_PTS::box_contains(const lPOINT& p) const {
    return bounding_box().contains(p);
}

lRECT END_PTS::bounding_box() const {
    return lRECT(*this);
}

dPOINT END_PTS::mid_point_real() const {
    return {(double(p1.x) + p2.x) / 2, (double(p1.y) + p2.y) / 2};
}

// Follows the whole line, so an x beyond the ends extrapolates. The segment must not be vertical,
// since dx is the divisor; x_at likewise needs a segment that is not horizontal.
int32_t END_PTS::y_at(int32_t x) const {
    const double dy = double(p2.y) - p1.y, dx = double(p2.x) - p1.x;
    return wrap(int64_t(p1.y) + round_to_int(dy * (double(x) - p1.x) / dx));
}

int32_t END_PTS::x_at(int32_t y) const {
    const double dy = double(p2.y) - p1.y, dx = double(p2.x) - p1.x;
    return wrap(int64_t(p1.x) + round_to_int(dx * (double(y) - p1.y) / dy));
}

void END_PTS::rotate_quarters(int q) {
    for (lPOINT* p : {&p1, &p2})
        rotate_lpoint_quarters(*p, q);
}

namespace {

// Brings a difference of two atan2 results to the unsigned angle in 0 to pi: 3/2 pi becomes 1/2
// pi.
double fold_half_turn(double a) {
    a = std::fabs(a);
    if (a > std::numbers::pi)
        a = 2 * std::numbers::pi - a;
    return a;
}

} // namespace

double END_PTS::vector_angle() const {
    // Here p1 and p2 are read as two vectors from the origin, not as the ends of a segment;
    // turn_angle does the same.
    return fold_half_turn(std::atan2(double(p1.y), double(p1.x)) -
                          std::atan2(double(p2.y), double(p2.x)));
}

double END_PTS::turn_angle() const {
    double a = std::atan2(double(p2.y), double(p2.x)) - std::atan2(double(p1.y), double(p1.x));
    if (a < 0)
        a += 2 * std::numbers::pi;
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi; fmod brings that back
    // to 0, so the result stays below a full turn.
    return std::fmod(a, 2 * std::numbers::pi);
}

double END_PTS::line_angle() const {
    double a = std::atan2(double(p2.y) - p1.y, double(p2.x) - p1.x) * 180.0 / std::numbers::pi;
    // Opposite directions describe the same line, so the angle is folded into the range above -90
    // up to and including 90: 135 becomes -45, and -90 becomes 90.
    if (a > 90)
        a -= 180;
    else if (a <= -90)
        a += 180;
    return a;
}

double angle_between_segments(const END_PTS& a, const END_PTS& b) {
    return fold_half_turn(std::atan2(double(a.p2.y) - a.p1.y, double(a.p2.x) - a.p1.x) -
                          std::atan2(double(b.p2.y) - b.p1.y, double(b.p2.x) - b.p1.x));
}

dEND_PTS END_PTS::to_dend_pts() const {
    auto conv = [](const lPOINT& p) {
        // Either sign of the invalid coordinate in x becomes +infinity, the mark that is_none
        // looks for in p1.
        const bool inv = p.x == INVALID_COORD || p.x == -INVALID_COORD;
        return dPOINT(inv ? std::numeric_limits<double>::infinity() : double(p.x), double(p.y));
    };
    return {conv(p1), conv(p2)};
}

int compare_end_pts(const END_PTS& a, const END_PTS& b) {
    const int c = compare_points(a.p1, b.p1);
    return c != 0 ? c : compare_points(a.p2, b.p2);
}

int compare_undirected(const END_PTS& a, const END_PTS& b) {
    END_PTS na = a, nb = b;
    na.normalize();
    nb.normalize();
    return compare_end_pts(na, nb);
}

bool points_equal(const END_PTS& s) {
    return s.p1 == s.p2;
}

uint32_t segment_length(const END_PTS& s) {
    return round_length(vector_length_xy(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y));
}

lPOINT segment_midpoint(const END_PTS& s) {
    return mid_point(s.p1, s.p2);
}

// Cuts two overlapping collinear segments at their ends and appends the pieces in order to out,
// which is not cleared. The result is the position of the shared piece among those appended, or -1
// with nothing appended. 0 to 10 and 4 to 15 on one axis give 0-4, 4-10, 10-15 and the result 1.
int split_collinear(END_PTS a, END_PTS b, std::vector<END_PTS>& out) {
    if (!a.is_collinear_with(b))
        return -1;
    const lRECT i = a.bounding_box().intersection(b.bounding_box());
    if (i.xmin == i.xmax && i.ymin == i.ymax)
        return -1;
    a.normalize();
    b.normalize();
    if (a == b) {
        out.push_back(a);
        return 0;
    }
    // From here a starts no later than b, so the only possible leading piece belongs to a and runs
    // up to b's start.
    if (compare_points(a.p1, b.p1) > 0)
        std::swap(a, b);
    int result = 0;
    if (a.p1 != b.p1) {
        out.emplace_back(a.p1, b.p1);
        result = 1;
    }
    if (compare_points(a.p2, b.p2) < 0) {
        out.emplace_back(b.p1, a.p2);
        out.emplace_back(a.p2, b.p2);
    } else {
        out.push_back(b);
        if (b.p2 != a.p2)
            out.emplace_back(b.p2, a.p2);
    }
    return result;
}

// dEND_PTS

dEND_PTS dEND_PTS::none() {
    const double inf = std::numeric_limits<double>::infinity();
    return {{inf, 0}, {inf, 0}};
}

bool dEND_PTS::is_none() const {
    return !std::isfinite(p1.x);
}

END_PTS dEND_PTS::to_end_pts() const {
    return {p1.to_lpoint(), p2.to_lpoint()};
}

// lRECT

lRECT::lRECT(const END_PTS& s)
    : xmin(std::min(s.p1.x, s.p2.x)), ymin(std::min(s.p1.y, s.p2.y)),
      xmax(std::max(s.p1.x, s.p2.x)), ymax(std::max(s.p1.y, s.p2.y)) {}

lRECT lRECT::centred(int32_t w, int32_t h) {
    // Each half is truncated, so an odd size loses one unit: a width of 5 gives -2 to 2.
    return {-(w / 2), -(h / 2), w / 2, h / 2};
}

void lRECT::normalize() {
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
}

lRECT lRECT::intersection(const lRECT& o) const {
    return {std::max(xmin, o.xmin), std::max(ymin, o.ymin), std::min(xmax, o.xmax),
            std::min(ymax, o.ymax)};
}

lRECT lRECT::union_with(const lRECT& o) const {
    return {std::min(xmin, o.xmin), std::min(ymin, o.ymin), std::max(xmax, o.xmax),
            std::max(ymax, o.ymax)};
}

void lRECT::include_point(int32_t x, int32_t y) {
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
}

void lRECT::include(const lRECT& o) {
    // An inverted rectangle holds no points, and union_with would take its bounds at face value
    // and could grow this one.
    if (o.is_inverted())
        return;
    *this = union_with(o);
}

bool lRECT::contains(const lPOINT& p) const {
    return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
}

bool lRECT::contains_segment(const END_PTS& s) const {
    return contains(s.p1) && contains(s.p2);
}

bool lRECT::contains_rect(const lRECT& o) const {
    return contains(o.min_corner()) && contains(o.max_corner());
}

bool lRECT::is_inside(const lRECT& o) const {
    return o.contains_rect(*this);
}

bool lRECT::strictly_inside(const lRECT& o) const {
    return xmin > o.xmin && xmax < o.xmax && ymin > o.ymin && ymax < o.ymax;
}

bool lRECT::is_disjoint(const lRECT& o) const {
    // Touching rectangles are not disjoint here, but they are for interiors_disjoint: 0 to 10 and
    // 10 to 20 give false here and true there.
    return xmin > o.xmax || xmax < o.xmin || ymin > o.ymax || ymax < o.ymin;
}

bool lRECT::is_disjoint_margin(const lRECT& o, int32_t d) const {
    lRECT g = o;
    g.inflate(d);
    return is_disjoint(g);
}

bool lRECT::interiors_disjoint(const lRECT& o) const {
    return xmin >= o.xmax || xmax <= o.xmin || ymin >= o.ymax || ymax <= o.ymin;
}

// Returns 0 when the interiors do not meet, 2 when this rectangle lies within o, 3 when o lies
// within this one, and 1 for a partial overlap. Equal rectangles give 2, because that test comes
// first.
int lRECT::classify_overlap(const lRECT& o) const {
    if (interiors_disjoint(o))
        return 0;
    if (o.xmin <= xmin) {
        if (xmax <= o.xmax && ymin >= o.ymin && ymax <= o.ymax)
            return 2;
        // With o reaching farther left, o cannot lie within this one. Equal left sides still allow
        // it, so they go on to the next test.
        if (o.xmin < xmin)
            return 1;
    }
    if (o.xmax <= xmax && o.ymin >= ymin && o.ymax <= ymax)
        return 3;
    return 1;
}

bool lRECT::on_boundary(const lPOINT& p) const {
    if ((p.x == xmin || p.x == xmax) && p.y >= ymin && p.y <= ymax)
        return true;
    return (p.y == ymin || p.y == ymax) && p.x >= xmin && p.x <= xmax;
}

lRECT lRECT::offset_by(const lPOINT& v) const {
    return {wrap(int64_t(xmin) + v.x), wrap(int64_t(ymin) + v.y), wrap(int64_t(xmax) + v.x),
            wrap(int64_t(ymax) + v.y)};
}

void lRECT::inflate_xy(int32_t dx, int32_t dy) {
    xmin = wrap(int64_t(xmin) - dx);
    xmax = wrap(int64_t(xmax) + dx);
    ymin = wrap(int64_t(ymin) - dy);
    ymax = wrap(int64_t(ymax) + dy);
}

void lRECT::inflate_real(double d) {
    xmin = round_to_int(xmin - d);
    ymin = round_to_int(ymin - d);
    xmax = round_to_int(xmax + d);
    ymax = round_to_int(ymax + d);
}

// Overwrites the rectangle with the absolute values of its bounds, which may leave them inverted.
// x from -7 to 3 and y from -2 to 5 become 7, 3 and 2, 5, and the answer is (7,5).
lPOINT lRECT::max_abs_corner() {
    auto abs32 = [](int32_t v) { return wrap(std::llabs(int64_t(v))); };
    xmin = abs32(xmin);
    ymin = abs32(ymin);
    xmax = abs32(xmax);
    ymax = abs32(ymax);
    return {std::max(xmin, xmax), std::max(ymin, ymax)};
}

void lRECT::corners(lPOINT out[4], bool flag) const {
    out[0] = {xmin, ymin};
    out[2] = {xmax, ymax};
    // The flag chooses the way round from the same first corner: true goes along the bottom side
    // first, counter-clockwise with y upward, and false goes the other way.
    out[1] = flag ? lPOINT(xmax, ymin) : lPOINT(xmin, ymax);
    out[3] = flag ? lPOINT(xmin, ymax) : lPOINT(xmax, ymin);
}

END_PTS lRECT::side(int k) const {
    // The sides form a closed loop, each starting where the one before ends. Any other k gives a
    // segment of zeros.
    switch (k) {
    case 0:
        return {xmin, ymin, xmax, ymin};
    case 1:
        return {xmax, ymin, xmax, ymax};
    case 2:
        return {xmax, ymax, xmin, ymax};
    case 3:
        return {xmin, ymax, xmin, ymin};
    default:
        return {0, 0, 0, 0};
    }
}

std::vector<END_PTS> lRECT::sides() const {
    return {side(0), side(1), side(2), side(3)};
}

void lRECT::for_each_side(const std::function<void(const END_PTS&)>& fn) const {
    for (int k = 0; k < 4; ++k)
        fn(side(k));
}

void lRECT::for_each_corner(const std::function<void(const lPOINT&)>& fn) const {
    fn({xmin, ymin});
    fn({xmax, ymin});
    fn({xmax, ymax});
    fn({xmin, ymax});
}

// Numbers agree with side(k), and a corner belongs to the side that starts there: (xmax,ymax)
// gives 2. Only equality with the bounds is tested, so p must already be known to lie on the
// boundary for the answer to name a side that holds it.
int lRECT::side_of_point(const lPOINT& p) const {
    if (p.x == xmin)
        return p.y == ymin ? 0 : 3;
    if (p.x == xmax)
        return p.y == ymax ? 2 : 1;
    if (p.y == ymin)
        return 0;
    if (p.y == ymax)
        return 2;
    return -1;
}
