/*
 * Works in doubles with lines a x + b y + c = 0 and circles: builds lines from points, angles and
 * point sets, measures against them, and intersects them with boxes, lines and circles. The sign
 * of value_at() tells the side of a line, but its size is a distance only after normalize(), which
 * the distance and projection methods call themselves. Since normalize() can flip that sign, a
 * sign test may answer differently after such a call. LINE_OR_CIRCLE picks the routine that fits a
 * pair of edges and returns integer points.
 */
#include "geometry/LINE_ABC.h"

#include "foundation/small_numeric.h"
#include "geometry/SIN_COS.h"
#include "geometry/lARC.h"
#include "geometry/orientation.h"

#include <cmath>
#include <numbers>

// Operands are widened to double before subtracting, since int32_t differences could overflow.
// From (0, 0) to (10, 0) the result is a = 0, b = -10, c = 0, and (5, 3) gives -30: with y
// upwards, the left of the direction is negative.
LINE_ABC::LINE_ABC(const END_PTS& s)
    : a(double(s.p2.y) - s.p1.y), b(double(s.p1.x) - s.p2.x),
      c(double(s.p2.x) * s.p1.y - double(s.p2.y) * s.p1.x) {}

LINE_ABC LINE_ABC::perpendicular_through(const lPOINT& q, const lPOINT& r, const lPOINT& p) {
    const double a = double(r.x) - q.x, b = double(r.y) - q.y;
    return {a, b, -(a * p.x + b * p.y)};
}

LINE_ABC LINE_ABC::perpendicular_bisector(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double a = double(x2) - x1, b = double(y2) - y1;
    return {a, b, -((double(x1) + x2) * a + (double(y1) + y2) * b) / 2};
}

LINE_ABC LINE_ABC::at_angle(int32_t x, int32_t y, double degrees) {
    const double t = degrees * DEG_TO_RAD;
    const double a = std::sin(t), b = -std::cos(t);
    return {a, b, -(a * x + b * y)};
}

LINE_ABC LINE_ABC::through_point_with_normal(const dPOINT& d, int32_t x, int32_t y) {
    return {d.y, d.x, -(y * d.x + x * d.y)};
}

lRECT point_list_bbox(const std::vector<lPOINT>& points) {
    lRECT box;
    for (const lPOINT& p : points)
        box.include_point(p);
    return box;
}

LINE_ABC LINE_ABC::best_fit(const std::vector<lPOINT>& pts) {
    if (pts.size() < 2)
        return {0, 0, 0};
    if (pts.size() == 2)
        return LINE_ABC(pts.front(), pts.back());
    double mx = 0, my = 0;
    for (const lPOINT& p : pts) {
        mx += p.x;
        my += p.y;
    }
    mx /= double(pts.size());
    my /= double(pts.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (const lPOINT& p : pts) {
        const double dx = p.x - mx, dy = p.y - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    const lRECT box = point_list_bbox(pts);
    // Regressing along the longer side of the box keeps the slope moderate. A tall point set gets
    // x = m y + k, which can also describe a vertical line, where y on x would divide by an sxx of
    // 0.
    if (box.width() >= box.height()) {
        const double m = sxy / sxx;
        return {m, -1, my - m * mx};
    }
    const double m = sxy / syy;
    return {-1, m, mx - m * my};
}

double principal_direction(const std::vector<lPOINT>& points, dPOINT& mean) {
    mean = {0, 0};
    if (points.empty())
        return 0;
    for (const lPOINT& p : points) {
        mean.x += p.x;
        mean.y += p.y;
    }
    mean.x /= double(points.size());
    mean.y /= double(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const lPOINT& p : points) {
        sxx += (p.x - mean.x) * (p.x - mean.x);
        syy += (p.y - mean.y) * (p.y - mean.y);
        sxy += (p.x - mean.x) * (p.y - mean.y);
    }
    // Half the atan2 angle is the axis of largest spread, from -pi/2 to pi/2. Points on y = x have
    // sxx = syy and sxy > 0, so atan2 gives pi/2 and the result is pi/4.
    return 0.5 * std::atan2(2 * sxy, sxx - syy);
}

lPOINT angle_bisector_direction(const lPOINT& u, const lPOINT& v) {
    if (cross_sign(u, v) == 0)
        return lPOINT(0, u.x) - lPOINT(u.y, 0);
    lPOINT a = u, b = v;
    const double la = vector_length_f(a), lb = vector_length_f(b);
    // The midpoint of two vectors lies on their bisector when they are equally long. Stretching
    // the shorter one loses less to integer rounding than cutting the longer one.
    if (la < lb)
        a.set_length(lb);
    else
        b.set_length(la);
    return mid_point(a, b);
}

LINE_ABC LINE_ABC::angle_bisector(const lPOINT& p1, const lPOINT& v, const lPOINT& p2, bool along) {
    const lPOINT d = angle_bisector_direction(p1 - v, p2 - v);
    if (along)
        return LINE_ABC(v, v + d);
    return perpendicular_through(v, v + d, v);
}

void LINE_ABC::pass_through(double x, double y) {
    c = -a * x - b * y;
    // The new c may break the sign rule of normalize(), so the bit is cleared even though a and b
    // keep their length.
    flags &= ~1u;
}

void LINE_ABC::normalize() {
    if (flags & 1u)
        return;
    double n = a == 0 ? std::fabs(b) : (b == 0 ? std::fabs(a) : std::sqrt(a * a + b * b));
    if (n == 0)
        return;
    // A negative divisor flips all three coefficients: (3, 4, 10) has length 5, is divided by -5
    // and becomes (-0.6, -0.8, -2). The origin then lies on the negative side, or on the line.
    if (c > 0 || (c == 0 && b < 0))
        n = -n;
    a /= n;
    b /= n;
    c /= n;
    flags |= 1u;
}

int LINE_ABC::sign_at(double x, double y) const {
    const double v = value_at(x, y);
    return v < 0 ? -1 : (v == 0 ? 0 : 1);
}

double LINE_ABC::distance_to(double x, double y) {
    normalize();
    const double v = value_at(x, y);
    return v == 0 ? 0 : std::fabs(v);
}

double LINE_ABC::origin_distance() {
    normalize();
    return -c;
}

dPOINT LINE_ABC::project(double x, double y) {
    normalize();
    const double v = value_at(x, y);
    return {x - a * v, y - b * v};
}

lPOINT LINE_ABC::foot_point(double x, double y) {
    return project(x, y).round();
}

// The acute angle in radians between d and the normal (a, b), not between d and the line itself:
// for a horizontal line, d = (0, 1) gives 0 and d = (1, 0) gives pi/2. The branches keep the
// slopes from dividing by 0.
double LINE_ABC::angle_to_direction(const dPOINT& d) const {
    const double half_pi = std::numbers::pi / 2;
    if (b == 0) {
        if (d.y == 0)
            return 0;
        if (d.x == 0)
            return half_pi;
        return std::atan(std::fabs(d.y / d.x));
    }
    const double m = a / b;
    if (d.y != 0) {
        const double k = d.x / d.y;
        const double den = k * m + 1;
        return den == 0 ? half_pi : std::atan(std::fabs((k - m) / den));
    }
    return m == 0 ? half_pi : std::atan(std::fabs(1 / m));
}

double LINE_ABC::angle_degrees() const {
    if (b == 0)
        return 90;
    // (-b, a) is the line's direction, folded so that both directions of travel give the same
    // angle below 180. From (0, 0) to (-10, 0) atan2 yields 180, which the last step turns into 0.
    double d = std::atan2(a, -b) * 180 / std::numbers::pi;
    if (d < 0)
        d += 180;
    if (d == 180)
        d = 0;
    return d;
}

double LINE_ABC::x_at_y(double y) const {
    return a == 0 ? 2147483647.0 : -(b * y + c) / a;
}

double LINE_ABC::y_at_x(double x) const {
    return b == 0 ? 2147483647.0 : -(a * x + c) / b;
}

// Tries the right, top, left and bottom sides in that order and keeps the first two different
// rounded points. For y = x in the box (0, 0) to (10, 10) the corner (10, 10) is found twice, the
// repeat is dropped, and (0, 0) comes second. A single hit is returned in p2 with p1 invalid.
END_PTS LINE_ABC::clip_to_box(const lRECT& box) const {
    lPOINT found[2];
    int n = 0;
    auto consider = [&](const lPOINT& p, bool in_range) {
        if (n < 2 && in_range && (n == 0 || found[0] != p))
            found[n++] = p;
    };
    auto free_y = [&](int32_t x) {
        const double y = y_at_x(x);
        const int32_t ry = round_to_int(y);
        consider({x, ry}, b != 0 && ry >= box.ymin && ry <= box.ymax);
    };
    auto free_x = [&](int32_t y) {
        const double x = x_at_y(y);
        const int32_t rx = round_to_int(x);
        consider({rx, y}, a != 0 && rx >= box.xmin && rx <= box.xmax);
    };
    free_y(box.xmax);
    free_x(box.ymax);
    free_y(box.xmin);
    free_x(box.ymin);
    if (n < 2)
        return {lPOINT::invalid(), n == 1 ? found[0] : lPOINT::invalid()};
    return {found[0], found[1]};
}

lPOINT LINE_ABC::intersect(const LINE_ABC& o) const {
    const double det = a * o.b - o.a * b;
    if (det == 0)
        return lPOINT::invalid();
    return dPOINT((o.c * b - c * o.b) / det, (c * o.a - o.c * a) / det).to_lpoint();
}

bool LINE_ABC::same_side(const lPOINT& p, const lPOINT& q) const {
    const int sp = sign_at(p.x, p.y), sq = sign_at(q.x, q.y);
    if (sp == 0 && sq == 0)
        return false;
    return sp * sq >= 0;
}

END_PTS best_fit_segment(const std::vector<lPOINT>& points) {
    const lRECT box = point_list_bbox(points);
    // Points on one horizontal or vertical line need no fit, as the box corners are their exact
    // ends. This also keeps a zero sum of squares away from the divisions in best_fit().
    if (box.width() == 0 || box.height() == 0)
        return {box.min_corner(), box.max_corner()};
    return LINE_ABC::best_fit(points).clip_to_box(box);
}

lRECT circle_bbox(const CIRCLE& c) {
    lRECT box = lRECT::of_point({c.cx, c.cy});
    box.inflate(round_to_int(c.r));
    return box;
}

bool circles_touch(const CIRCLE& c1, const CIRCLE& c2) {
    return int64_t(lPOINT(c1.cx, c1.cy).distance_rounded(c2.cx, c2.cy)) <=
           int64_t(round_to_int(c1.r + c2.r));
}

double negated_angle_normalized(double degrees) {
    double a = std::fmod(-degrees, 360.0);
    if (a < 0)
        a += 360;
    return a;
}

// For parallel lines this means "between" when both normals point the same way. Reversing one line
// inverts the answer for points off both lines.
bool point_between_lines(const lPOINT& p, const LINE_ABC& l1, const LINE_ABC& l2) {
    return l1.sign_at(p.x, p.y) != l2.sign_at(p.x, p.y);
}

bool dpoint_between_lines(const dPOINT& p, const LINE_ABC& l1, const LINE_ABC& l2) {
    return l1.sign_at(p.x, p.y) != l2.sign_at(p.x, p.y);
}

bool END_PTS::straddles_line(const LINE_ABC& line) const {
    return line.sign_at(p1.x, p1.y) != line.sign_at(p2.x, p2.y);
}

double END_PTS::line_distance(double x, double y) const {
    // A local line is needed because distance_to() normalises its object. It measures to the
    // endless line, not to the segment.
    LINE_ABC l(*this);
    return l.distance_to(x, y);
}

dEND_PTS intersect_line_circle(const LINE_ABC& line, const CIRCLE& circle) {
    const double a = line.a, b = line.b, r = circle.r;
    const double v = a * circle.cx + b * circle.cy + line.c;
    dEND_PTS out = dEND_PTS::none();
    if (b == 0) {
        if (a == 0)
            return out;
        const double x = -v / a;
        const double y = sqrt_diff_squares_real(r, x);
        if (y < 0)
            return out;
        out.p1 = {x, y};
        out.p2 = {x, -y};
    } else {
        QUADRATIC_ROOTS q;
        const double n = a * a + b * b;
        // Solves for the coordinate that leaves the larger of |a| and |b| as divisor for the other
        // one. The line (0, 1, -3) and radius 5 at the origin give x * x - 16 = 0, hence (4, 3)
        // and (-4, 3).
        if (std::fabs(b) > std::fabs(a)) {
            if (!q.solve(n, 2 * a * v, v * v - r * r * b * b))
                return out;
            out.p1 = {q.r1, -(a * q.r1 + v) / b};
            out.p2 = {q.r2, -(a * q.r2 + v) / b};
        } else {
            if (!q.solve(n, 2 * b * v, v * v - r * r * a * a))
                return out;
            out.p1 = {a == 0 ? 2147483647.0 : -(b * q.r1 + v) / a, q.r1};
            out.p2 = {a == 0 ? 2147483647.0 : -(b * q.r2 + v) / a, q.r2};
        }
    }
    const dPOINT c(circle.cx, circle.cy);
    out.p1 = out.p1 + c;
    out.p2 = out.p2 + c;
    return out;
}

dEND_PTS intersect_circles(const CIRCLE& c1, const CIRCLE& c2) {
    constexpr double TOL = 0.04;
    const double inf = std::numeric_limits<double>::infinity();
    dEND_PTS out = dEND_PTS::none();
    const double dx = double(c2.cx) - c1.cx, dy = double(c2.cy) - c1.cy;
    if (dx == 0 && dy == 0)
        return out;
    const double r1 = c1.r, r2 = c2.r;
    const double d = vector_length_xy(dx, dy), s = r1 + r2;
    const double diff = std::fabs(r1 - r2);
    if (d - s > TOL || d - diff < -TOL)
        return out;
    const dPOINT o(c1.cx, c1.cy);
    if (d >= s - TOL) {
        out.p1 = o + dPOINT(dx, dy) * (r1 / s);
        return out;
    }
    if (d - diff > TOL) {
        // t is the foot of the common chord as a fraction of the way between the centres, k half
        // the chord in units of d. Radii 5 at (0, 0) and (6, 0) give t = 0.5 and k = 0.667, so the
        // points are (3, 4) and (3, -4).
        const double t = ((r1 + r2) * (r1 - r2) / (d * d) + 1) / 2;
        double h2 = r1 * r1 / (d * d) - t * t;
        if (h2 < 0) {
            if (round_to_int(h2) != 0)
                return out;
            h2 = 0;
        }
        const dPOINT foot = o + dPOINT(dx, dy) * t;
        const double k = std::sqrt(h2);
        if (k * dy == 0 && k * dx == 0) {
            out.p1 = foot;
            return out;
        }
        out.p1 = {foot.x - k * dy, foot.y + k * dx};
        out.p2 = {foot.x + k * dy, foot.y - k * dx};
        return out;
    }
    // Inner tangency, with one point beyond the smaller circle's centre: radii 10 and 4, centres 6
    // apart, give 10 / 6 of the way. Different integer centres are at least 1 apart, so equal
    // radii have returned above and the divisor is not 0.
    out.p1 = o + dPOINT(dx, dy) * (r1 / (r1 - r2));
    out.p2 = {inf, 0};
    return out;
}

LINE_OR_CIRCLE LINE_OR_CIRCLE::of_segment(const END_PTS& s) {
    LINE_OR_CIRCLE c;
    c.line = LINE_ABC(s);
    c.end_point = s.p2;
    return c;
}

LINE_OR_CIRCLE LINE_OR_CIRCLE::of_arc(const lARC& arc, const lPOINT& end_abs) {
    LINE_OR_CIRCLE c;
    c.circle = {arc.centre.x, arc.centre.y, double(arc.radius)};
    c.end_point = end_abs;
    c.is_arc = 1;
    return c;
}

namespace {

// The points where the line from the circle's centre through p meets the circle: p's direction
// first, then the opposite point.
END_PTS centre_ray_points(const CIRCLE& c, const lPOINT& p) {
    dPOINT v(double(p.x) - c.cx, double(p.y) - c.cy);
    if (v.x == 0 && v.y == 0)
        return END_PTS::invalid();
    v.set_length(c.r);
    const dPOINT centre(c.cx, c.cy);
    return {(centre + v).to_lpoint(), (centre - v).to_lpoint()};
}

} // namespace

END_PTS LINE_OR_CIRCLE::intersect(const LINE_OR_CIRCLE& o) const {
    if (!is_arc && !o.is_arc)
        return {line.intersect(o.line), lPOINT::invalid()};
    if (!is_arc)
        return intersect_line_circle(line, o.circle).to_end_pts();
    if (!o.is_arc)
        return intersect_line_circle(o.line, circle).to_end_pts();
    if (circle.cx != o.circle.cx || circle.cy != o.circle.cy)
        return intersect_circles(circle, o.circle).to_end_pts();
    // intersect_circles() gives none for equal centres, so they are settled here. Radii less than
    // 1 apart count as one circle, on which this edge's end point picks the answer; swapping the
    // operands can change it.
    if (std::fabs(circle.r - o.circle.r) >= 1.0)
        return END_PTS::invalid();
    return centre_ray_points(circle, end_point);
}

END_PTS LINE_OR_CIRCLE::intersect_circle(const CIRCLE& c) const {
    if (!is_arc)
        return intersect_line_circle(line, c).to_end_pts();
    if (circle.cx == c.cx && circle.cy == c.cy)
        return centre_ray_points(circle, end_point);
    return intersect_circles(circle, c).to_end_pts();
}
