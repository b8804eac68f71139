#pragma once
// Real-valued carriers of the integer geometry: the line a x + b y + c = 0, the circle of an arc,
// and their meetings. Coordinates computed here are rounded half away from zero when they become
// integers; a `dEND_PTS` whose first x is +infinity means "no intersection".

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

struct lARC;

struct CIRCLE {
    int32_t cx = 0;
    int32_t cy = 0;
    double r = 0.0;
};

struct LINE_ABC {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    uint32_t flags = 0; // bit 0: normalised

    LINE_ABC() = default;
    LINE_ABC(double pa, double pb, double pc) : a(pa), b(pb), c(pc) {}
    // Through two integer points: a = y2 - y1, b = x1 - x2, c = x2 y1 - y2 x1.
    explicit LINE_ABC(const END_PTS& s);
    LINE_ABC(const lPOINT& p1, const lPOINT& p2) : LINE_ABC(END_PTS(p1, p2)) {}

    static LINE_ABC perpendicular_through(const lPOINT& q, const lPOINT& r, const lPOINT& p);
    static LINE_ABC perpendicular_bisector(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static LINE_ABC at_angle(int32_t x, int32_t y, double degrees);
    static LINE_ABC through_point_with_normal(const dPOINT& d, int32_t x, int32_t y);
    // Least-squares line: a = b = 0 for fewer than two points, the line through the first and last
    // of two; otherwise through the means, y on x when the points' box is at least as wide as
    // high, else x on y.
    static LINE_ABC best_fit(const std::vector<lPOINT>& points);
    // The bisector at V of the angle P1-V-P2 (along), or the line through V perpendicular to it.
    static LINE_ABC angle_bisector(const lPOINT& p1, const lPOINT& v, const lPOINT& p2, bool along);

    void pass_through(double x, double y);
    // Divides by the length of (a, b), choosing the sign so that c <= 0 (b >= 0 when c is 0).
    void normalize();
    double value_at(double x, double y) const { return a * x + b * y + c; }
    // Sign of the line function: -1, 0 (exactly), 1.
    int sign_at(double x, double y) const;
    double distance_to(double x, double y);
    double origin_distance();
    dPOINT project(double x, double y);
    lPOINT foot_point(double x, double y);
    double angle_to_direction(const dPOINT& d) const;
    double angle_degrees() const;
    double x_at_y(double y) const;
    double y_at_x(double x) const;
    END_PTS clip_to_box(const lRECT& box) const;
    // Rounded meeting point; the invalid point when the determinant is exactly 0.
    lPOINT intersect(const LINE_ABC& other) const;
    // False when the points lie strictly on opposite sides or both on the line.
    bool same_side(const lPOINT& p, const lPOINT& q) const;
};

// True only when the distance of p from the line through a and b, as a normalised LINE_ABC
// through them gives it (|value_at(p)| after normalize()), is certainly above `limit` (0 to 1):
// decided from the exact integer line function at p, with room for every rounding of that real
// computation, and without its square root and divisions. False says nothing: the caller works
// the distance out. Also false for a = b and for points beyond +-2^30.
inline bool line_distance_surely_above(lPOINT p, lPOINT a, lPOINT b, double limit) {
    constexpr int64_t k_bound = int64_t(1) << 30;
    for (const int64_t v :
         {int64_t(p.x), int64_t(p.y), int64_t(a.x), int64_t(a.y), int64_t(b.x), int64_t(b.y)})
        if (v <= -k_bound || v >= k_bound)
            return false;
    const int64_t la = int64_t(b.y) - a.y, lb = int64_t(a.x) - b.x;
    if (la == 0 && lb == 0)
        return false;
    // Exact: each product is below 2^61 in size, the sum below 2^63.
    const int64_t lc = int64_t(b.x) * a.y - int64_t(b.y) * a.x;
    const int64_t value = la * p.x + lb * p.y + lc;
    // The real computation rounds c by at most 256 and its other steps by less than 3e-6 for
    // points within 2^30; the conversion of `value` to a real by at most 512. With that room
    // taken off, |value| / |(a, b)| must exceed limit + 2e-5, compared in squares.
    const double room = double(value < 0 ? -value : value) - 4096.0;
    if (room <= 0)
        return false;
    const double length2 = double(la * la + lb * lb);
    const double most = limit + 2e-5;
    return room * room > most * most * length2;
}

lPOINT angle_bisector_direction(const lPOINT& u, const lPOINT& v);
// The principal direction of points (orthogonal least squares through their mean): its angle
// in radians, the mean in `mean`. 0 with the mean (0, 0) for no point.
double principal_direction(const std::vector<lPOINT>& points, dPOINT& mean);
// The points' box (the empty box for none).
lRECT point_list_bbox(const std::vector<lPOINT>& points);
END_PTS best_fit_segment(const std::vector<lPOINT>& points);
lRECT circle_bbox(const CIRCLE& c);
bool circles_touch(const CIRCLE& c1, const CIRCLE& c2);
double negated_angle_normalized(double degrees);

// Signs of the two line functions at the point differ.
bool point_between_lines(const lPOINT& p, const LINE_ABC& l1, const LINE_ABC& l2);
bool dpoint_between_lines(const dPOINT& p, const LINE_ABC& l1, const LINE_ABC& l2);

dEND_PTS intersect_line_circle(const LINE_ABC& line, const CIRCLE& circle);
// Tolerance 0.04 for tangency; equal centres give none.
dEND_PTS intersect_circles(const CIRCLE& c1, const CIRCLE& c2);

// The carrier of an edge: its line, or its circle; with the edge's absolute traversal end point.
struct LINE_OR_CIRCLE {
    LINE_ABC line;
    CIRCLE circle;
    lPOINT end_point;
    uint8_t is_arc = 0;

    static LINE_OR_CIRCLE of_segment(const END_PTS& traversal);
    static LINE_OR_CIRCLE of_arc(const lARC& arc, const lPOINT& end_abs);

    END_PTS intersect(const LINE_OR_CIRCLE& other) const;
    END_PTS intersect_circle(const CIRCLE& c) const;
};
