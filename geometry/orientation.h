#pragma once
// Exact orientation predicates on integer vectors (64-bit cross and dot products, signs -1, 0, 1),
// sweep tests of arc directions, the box outcode and segment clipping.

#include "foundation/geometry_types.h"

#include <cstdint>

// The signs of exact products, inline: the engine's hot loops call them.
namespace orientation_detail {
// Products of two 33-bit differences need 66 bits; the 128-bit type keeps them exact.
using wide = __int128;
inline int sign_of(wide v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
} // namespace orientation_detail

// u.x * v.y - v.x * u.y, exact. Inputs up to full 32-bit magnitude: each product fits in 63 bits
// and their difference is formed in 128 bits where it could overflow.
inline int cross_sign(const lPOINT& u, const lPOINT& v) {
    using orientation_detail::wide;
    return orientation_detail::sign_of(wide(u.x) * v.y - wide(v.x) * u.y);
}
inline bool cross_is_negative(const lPOINT& u, const lPOINT& v) {
    return cross_sign(u, v) < 0;
}
inline bool cross_is_positive(const lPOINT& u, const lPOINT& v) {
    return cross_sign(u, v) > 0;
}
// Sign of u.x * v.x + u.y * v.y, exact.
inline int vector_pair_dot_sign(const lPOINT& u, const lPOINT& v) {
    using orientation_detail::wide;
    return orientation_detail::sign_of(wide(u.x) * v.x + wide(u.y) * v.y);
}
inline bool dot_is_negative(const lPOINT& u, const lPOINT& v) {
    return vector_pair_dot_sign(u, v) < 0;
}
int dot_sign_of_segments(const END_PTS& a, const END_PTS& b);

// Sign of (b - a) x (p - a): 1 left of a->b, -1 right, 0 on the line.
inline int point_side_of_line(const lPOINT& p, const lPOINT& a, const lPOINT& b) {
    using orientation_detail::wide;
    const wide dx = wide(b.x) - a.x, dy = wide(b.y) - a.y;
    const wide px = wide(p.x) - a.x, py = wide(p.y) - a.y;
    return orientation_detail::sign_of(dx * py - dy * px);
}
bool points_collinear(const lPOINT& p, const lPOINT& q, const lPOINT& r);
// p and q strictly on one side of the line a->b (false when either lies on it).
bool points_strictly_same_side(const lPOINT& a, const lPOINT& b, const lPOINT& p, const lPOINT& q);

// q in the clockwise sweep from a to b, both bounds included (sweeps up to a half turn).
bool sweep_contains(const lPOINT& a, const lPOINT& q, const lPOINT& b);

// Outcode of a point against a box: 4 x < xmin, 1 x > xmax, 8 y < ymin, 2 y > ymax.
int outcode(const lRECT& box, int32_t x, int32_t y);
// Cohen-Sutherland: false without writing `out` when both ends are inside; otherwise `out` is the
// clipped segment and the answer is whether a part of it lies in the box.
bool clip_segment_to_box(END_PTS& out, const END_PTS& seg, const lRECT& box);

// The drawing segment and window of the drawing code, clipped in place by
// `clip_segment_to_window`: true when a visible part remains.
struct DRAW_CLIP_STATE {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t width = 0, height = 0;
};
extern DRAW_CLIP_STATE g_draw_clip;
bool clip_segment_to_window();
