#pragma once
// Small shapes as point lists (boxes, obrounds, rotated rectangles, square-pen strokes) and
// rotations by cached angles. Every result is rounded half away from zero.

#include "foundation/geometry_types.h"
#include "geometry/SIN_COS.h"

#include <cstdint>
#include <functional>
#include <vector>

// A rotation followed by a move to (x, y).
struct ORIGIN_ROTATION {
    int32_t x = 0;
    int32_t y = 0;
    double sin = 0.0;
    double cos = 1.0;

    dPOINT apply(const dPOINT& p) const {
        return {cos * p.x - sin * p.y + x, cos * p.y + sin * p.x + y};
    }
};

// A stroke: a width along a centre line.
struct WIDE_SEG {
    int32_t width = 0;
    END_PTS centre_line;

    // Width min(w, h), centre line of length |w - h| centred on the origin.
    void set_obround(int32_t w, int32_t h);
    // Width the smaller size, centre line over the whole larger size.
    void set_rectangle(int32_t w, int32_t h);
};

struct ROTATED_RECT {
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t w = 0;
    int32_t h = 0;
    double angle = 0.0; // radians

    // Corner p1, a point p2 on the adjacent side's line, the opposite corner p3.
    static ROTATED_RECT from_three_points(const lPOINT& p1, const lPOINT& p2, const lPOINT& p3);
    // None when w is 0; two points when h is 0; else four, counter-clockwise from the first.
    std::vector<lPOINT> corners() const;
    // The empty box when there are no corners.
    lRECT bbox() const;
};

// (-w/2, -h/2), (w - w/2, -h/2), (w - w/2, h - h/2), (-w/2, h - h/2).
void centered_rect_corners(int32_t w, int32_t h, lPOINT out[4]);
// (x, y), (x, -y), (-x, -y), (-x, y).
void symmetric_corners(int32_t x, int32_t y, lPOINT out[4]);

// The same for the box from (hx - w, hy - h) to (hx, hy), (hx, hy) = half_extent(w, h).
int centered_box_for_each_outline_point(OUTLINE_CALLBACK callback, uint32_t w, uint32_t h,
                                        void* context);
// Walks the points from the last to the first, each shifted by (dx, dy), calling back with each
// that differs from the point before it (the last is compared with the first, so a closing
// duplicate is skipped).
void for_each_distinct_point_reversed(const lPOINT* points, size_t n,
                                      const std::function<void(const lPOINT&)>& callback,
                                      int32_t dx, int32_t dy);
// Six corners, clockwise, of the area a (2 wx) x (2 wy) rectangle sweeps along the segment.
void square_stroke_outline(const END_PTS& seg, int32_t wx, int32_t wy, lPOINT out[6]);
