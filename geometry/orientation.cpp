#include "geometry/orientation.h"

using orientation_detail::sign_of;
using orientation_detail::wide;

int dot_sign_of_segments(const END_PTS& a, const END_PTS& b) {
    const wide ax = wide(a.p2.x) - a.p1.x, ay = wide(a.p2.y) - a.p1.y;
    const wide bx = wide(b.p2.x) - b.p1.x, by = wide(b.p2.y) - b.p1.y;
    return sign_of(ax * bx + ay * by);
}

bool points_collinear(const lPOINT& p, const lPOINT& q, const lPOINT& r) {
    return (wide(p.x) - q.x) * (wide(r.y) - q.y) == (wide(p.y) - q.y) * (wide(r.x) - q.x);
}

bool points_strictly_same_side(const lPOINT& a, const lPOINT& b, const lPOINT& p, const lPOINT& q) {
    const int sp = point_side_of_line(p, a, b), sq = point_side_of_line(q, a, b);
    return sp != 0 && sp == sq;
}

bool sweep_contains(const lPOINT& a, const lPOINT& q, const lPOINT& b) {
    if (cross_sign(a, q) > 0)
        return false;
    // q x b = 0 also holds opposite b, but for sweeps below a half turn that direction was
    // already refused by the first test.
    return cross_sign(q, b) <= 0;
}

int END_PTS::side_of(const lPOINT& p) const {
    return point_side_of_line(p, p1, p2);
}

bool END_PTS::is_collinear_with(const END_PTS& o) const {
    return o.side_of(p1) == 0 && o.side_of(p2) == 0;
}

double END_PTS::reverse_cross() const {
    return double(p2.x) * p1.y - double(p2.y) * p1.x;
}

int END_PTS::near_ends(const lPOINT& p, int32_t d) const {
    return (p.is_near(p1, d) ? 1 : 0) | (p.is_near(p2, d) ? 2 : 0);
}

int outcode(const lRECT& box, int32_t x, int32_t y) {
    int c = 0;
    if (x < box.xmin)
        c |= 4;
    else if (x > box.xmax)
        c |= 1;
    if (y < box.ymin)
        c |= 8;
    else if (y > box.ymax)
        c |= 2;
    return c;
}

namespace {

// Moves one end of `s` (the first when `first`) onto the box edge named by the first bit of its
// code in the order 4, 1, 8, 2.
void clip_move_end(END_PTS& s, bool first, int code, const lRECT& box) {
    const double x1 = s.p1.x, y1 = s.p1.y;
    const double dx = double(s.p2.x) - x1, dy = double(s.p2.y) - y1;
    lPOINT np;
    if (code & 4)
        np = {box.xmin, round_to_int(y1 - round_to_int((x1 - box.xmin) * dy / dx))};
    else if (code & 1)
        np = {box.xmax, round_to_int(y1 + round_to_int((box.xmax - x1) * dy / dx))};
    else if (code & 8)
        np = {round_to_int(x1 + round_to_int((box.ymin - y1) * dx / dy)), box.ymin};
    else
        np = {round_to_int(x1 + round_to_int((box.ymax - y1) * dx / dy)), box.ymax};
    (first ? s.p1 : s.p2) = np;
}

} // namespace

bool clip_segment_to_box(END_PTS& out, const END_PTS& seg, const lRECT& box) {
    int c1 = outcode(box, seg.p1.x, seg.p1.y), c2 = outcode(box, seg.p2.x, seg.p2.y);
    if (c1 == 0 && c2 == 0)
        return false;
    out = seg;
    // Each move clears at least one bit of one code for good, so eight rounds always suffice;
    // the bound only guards against a pathological rounding cycle.
    for (int round = 0; round < 16 && (c1 & c2) == 0; ++round) {
        if (c1 == 0 && c2 == 0)
            return true;
        const bool first = c1 != 0;
        clip_move_end(out, first, first ? c1 : c2, box);
        if (first)
            c1 = outcode(box, out.p1.x, out.p1.y);
        else
            c2 = outcode(box, out.p2.x, out.p2.y);
    }
    return c1 == 0 && c2 == 0;
}

DRAW_CLIP_STATE g_draw_clip;

bool clip_segment_to_window() {
    const lRECT window(0, 0, g_draw_clip.width, g_draw_clip.height);
    const END_PTS seg(g_draw_clip.x1, g_draw_clip.y1, g_draw_clip.x2, g_draw_clip.y2);
    END_PTS out;
    if (outcode(window, seg.p1.x, seg.p1.y) == 0 && outcode(window, seg.p2.x, seg.p2.y) == 0)
        return true;
    if (!clip_segment_to_box(out, seg, window))
        return false;
    g_draw_clip.x1 = out.p1.x;
    g_draw_clip.y1 = out.p1.y;
    g_draw_clip.x2 = out.p2.x;
    g_draw_clip.y2 = out.p2.y;
    return true;
}
