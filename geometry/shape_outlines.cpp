/*
 * Computes the corner points or centre line of small shapes from their sizes, and feeds outlines
 * to callbacks point by point. Sizes centred on the origin are split into a truncated half and the
 * remainder, so an odd size keeps its full extent. Rotated rectangles are reduced to centre, size
 * and angle first and expanded to corners on demand, and their bounding box is taken from those
 * corners.
 */
#include "geometry/shape_outlines.h"

#include "geometry/distance.h"
#include "geometry/orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void lPOINT::rotate_radians(double a) {
    if (a == 0)
        return;
    rotate(a);
}

void lPOINT::rotate_degrees(double d) {
    rotate_radians(d * DEG_TO_RAD);
}

// Gives p in the segment's own frame: x along it from p1, y to its left. For a segment from (0, 0)
// to (0, 10), the point (-3, 4) becomes (4, 3).
dPOINT END_PTS::to_frame_real(const dPOINT& p) const {
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double len = vector_length_xy(dx, dy);
    // A segment without length has no direction, so the frame keeps the ordinary axes and no
    // division by zero occurs.
    const double c = len == 0 ? 1 : dx / len, s = len == 0 ? 0 : dy / len;
    const double qx = p.x - p1.x, qy = p.y - p1.y;
    return {qx * c + qy * s, qy * c - qx * s};
}

// For 10 by 3 the width is 3 and the centre line runs from -3 to 4. Equal sizes give a centre line
// of zero length.
void WIDE_SEG::set_obround(int32_t w, int32_t h) {
    width = std::min(w, h);
    // The difference is formed in 64 bits because sizes of opposite sign could overflow 32.
    const int64_t len = std::llabs(int64_t(w) - h);
    const int32_t lo = int32_t(-(len / 2)), hi = int32_t(len - len / 2);
    centre_line = w >= h ? END_PTS(lo, 0, hi, 0) : END_PTS(0, lo, 0, hi);
}

void WIDE_SEG::set_rectangle(int32_t w, int32_t h) {
    width = std::min(w, h);
    const int32_t big = std::max(w, h);
    const int32_t lo = -(big / 2), hi = big - big / 2;
    centre_line = h <= w ? END_PTS(lo, 0, hi, 0) : END_PTS(0, lo, 0, hi);
}

// A width of 5 runs from -2 to 3.
void centered_rect_corners(int32_t w, int32_t h, lPOINT out[4]) {
    const int32_t x0 = -(w / 2), y0 = -(h / 2), x1 = w - w / 2, y1 = h - h / 2;
    out[0] = {x0, y0};
    out[1] = {x1, y0};
    out[2] = {x1, y1};
    out[3] = {x0, y1};
}

void symmetric_corners(int32_t x, int32_t y, lPOINT out[4]) {
    out[0] = {x, y};
    out[1] = lPOINT(x, 0) - lPOINT(0, y);
    out[2] = -lPOINT(x, y);
    out[3] = lPOINT(0, y) - lPOINT(x, 0);
}

// The middle of the diagonal p1-p3 is the centre whatever p2 is. p2 only sets the direction of a
// side; the true corner k is found by a perpendicular foot.
ROTATED_RECT ROTATED_RECT::from_three_points(const lPOINT& p1, const lPOINT& p2, const lPOINT& p3) {
    ROTATED_RECT r;
    const lPOINT c = mid_point(p1, p3);
    r.cx = c.x;
    r.cy = c.y;
    if (points_collinear(p1, p2, p3)) {
        r.w = int32_t(p1.distance_rounded(p3));
        r.h = 0;
        r.angle = std::atan2(double(p3.y) - p1.y, double(p3.x) - p1.x);
        return r;
    }
    lPOINT k;
    // The line is drawn through the end farther from p2, since a longer base is less affected by
    // rounding. With p1 (0, 0), p2 (8, 0) and p3 (10, 5) the foot is (10, 0), giving w 10, h 5 and
    // angle 0.
    if (p1.distance_rounded(p2) > p3.distance_rounded(p2)) {
        // p1 is farther from p2: the corner is the foot of p3 on the line p1-p2.
        k = closest_dpoint_on_line(END_PTS(p1, p2), dPOINT(p3)).round();
    } else {
        k = closest_dpoint_on_line(END_PTS(p2, p3), dPOINT(p1)).round();
    }
    r.w = int32_t(p1.distance_rounded(k));
    r.h = int32_t(p3.distance_rounded(k));
    r.angle = std::atan2(double(k.y) - p1.y, double(k.x) - p1.x);
    return r;
}

std::vector<lPOINT> ROTATED_RECT::corners() const {
    std::vector<lPOINT> pts;
    if (w == 0)
        return pts;
    if (h == 0)
        pts = {{0, 0}, {w, 0}};
    else
        pts = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // Corners are shifted by the half size before turning, so the rotation is about the centre. A
    // width of 5 has half 2 and spans -2 to 3 before the turn.
    const lPOINT half(int32_t(uint32_t(w) >> 1), int32_t(uint32_t(h) >> 1));
    for (lPOINT& p : pts) {
        p -= half;
        p.rotate(angle);
        p += lPOINT(cx, cy);
    }
    return pts;
}

lRECT ROTATED_RECT::bbox() const {
    lRECT box;
    for (const lPOINT& p : corners())
        box.include_point(p);
    return box;
}

// Returns a pointer to the last point written, not one past it. The buffer needs room for four
// points; a single point fills one and a flat box two.
lPOINT* lRECT::outline_points(lPOINT* out, const lRECT& box) {
    if (box.xmin == box.xmax && box.ymin == box.ymax) {
        out[0] = box.min_corner();
        return out;
    }
    if (box.xmin == box.xmax || box.ymin == box.ymax) {
        out[0] = box.min_corner();
        out[1] = box.max_corner();
        return out + 1;
    }
    out[0] = {box.xmin, box.ymin};
    out[1] = {box.xmax, box.ymin};
    out[2] = {box.xmax, box.ymax};
    out[3] = {box.xmin, box.ymax};
    return out + 3;
}

// Calls back once for a point, three times for a flat box and five times otherwise, the first
// point being repeated to close the outline. The callback's result does not stop the walk; the
// last one is returned.
int lRECT::for_each_outline_point(OUTLINE_CALLBACK callback, const lRECT& box, void* context) {
    lPOINT pts[4];
    const lPOINT* last = outline_points(pts, box);
    int result = 0;
    for (const lPOINT* p = pts; p <= last; ++p)
        result = callback(*p, context);
    if (last != pts)
        result = callback(pts[0], context);
    return result;
}

int centered_box_for_each_outline_point(OUTLINE_CALLBACK callback, uint32_t w, uint32_t h,
                                        void* context) {
    const lPOINT he = half_extent(w, h);
    // The unsigned sizes are subtracted in 64 bits, so the lower corner can go negative without
    // wrapping.
    const lRECT box(int32_t(int64_t(he.x) - w), int32_t(int64_t(he.y) - h), he.x, he.y);
    return lRECT::for_each_outline_point(callback, box, context);
}

void for_each_distinct_point_reversed(const lPOINT* points, size_t n,
                                      const std::function<void(const lPOINT&)>& callback,
                                      int32_t dx, int32_t dy) {
    if (n == 0)
        return;
    const lPOINT shift(dx, dy);
    // Seeded with the first point: A B B C A yields C, B, A. A lone point, or a list of equal
    // points, yields no call.
    lPOINT before = points[0] + shift;
    for (size_t i = n; i-- > 0;) {
        const lPOINT p = points[i] + shift;
        if (p != before)
            callback(p);
        before = p;
    }
}

// Works on a normalised copy, so the caller's segment is untouched and the corner order does not
// depend on its direction. Each end gives three of its rectangle's corners; the fourth lies inside
// the swept area.
void square_stroke_outline(const END_PTS& seg, int32_t wx, int32_t wy, lPOINT out[6]) {
    END_PTS s = seg;
    s.normalize();
    const lPOINT& a = s.p1;
    const lPOINT& b = s.p2;
    // For a rising segment from (0, 0) to (10, 10) with wx = wy = 1 the corners start (9, 11),
    // (11, 11), (11, 9) and go on with (1, -1), (-1, -1), (-1, 1).
    if (a.y <= b.y) {
        out[0] = b + lPOINT(-wx, wy);
        out[1] = b + lPOINT(wx, wy);
        out[2] = b + lPOINT(wx, -wy);
        out[3] = a + lPOINT(wx, -wy);
        out[4] = a + lPOINT(-wx, -wy);
        out[5] = a + lPOINT(-wx, wy);
    } else {
        out[0] = b + lPOINT(wx, wy);
        out[1] = b + lPOINT(wx, -wy);
        out[2] = b + lPOINT(-wx, -wy);
        out[3] = a + lPOINT(-wx, -wy);
        out[4] = a + lPOINT(-wx, wy);
        out[5] = a + lPOINT(wx, wy);
    }
}
