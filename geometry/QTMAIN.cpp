/*
 * Halves boxes at their midpoint to walk down a quadtree, and tells in which quadrant a point or
 * box falls. Each step shrinks the box towards the current centre and then recomputes the centre,
 * so box and centre have to change together. QTMAIN and BOX_WALK share the same helpers, so both
 * number and split quadrants alike.
 */
#include "geometry/QTMAIN.h"

#include <algorithm>
#include <cmath>

BOX_WALK g_box_walk;

namespace {

lRECT shrink_to_quadrant(lRECT box, const lPOINT& c, int q) {
    switch (q) {
    case 0:
        box.xmin = c.x;
        box.ymin = c.y;
        break;
    case 2:
        box.xmax = c.x;
        box.ymax = c.y;
        break;
    case 3:
        box.ymin = c.y;
        box.xmax = c.x;
        break;
    default:
        box.xmin = c.x;
        box.ymax = c.y;
        break;
    }
    return box;
}

lPOINT box_centre(const lRECT& box) {
    return mid_point(box.min_corner(), box.max_corner());
}

int quadrant_of_rect_around(const lRECT& box, const lPOINT& c) {
    const int qa = (box.min_corner() - c).quadrant(), qb = (box.max_corner() - c).quadrant();
    return qa == qb ? qa : -1;
}

} // namespace

void QTMAIN::set_depth_for_count(uint32_t n) {
    if (n == 0) {
        depth = 7;
        return;
    }
    // Each level divides the items by four: 128 items give log4(64) = 3, so depth 4.
    const int32_t d = round_to_int(std::log(double(n) / 2) / std::log(4.0)) + 1;
    depth = std::min(d, 7);
}

void QTMAIN::init(const lRECT& box, uint32_t expected_count) {
    bounds = box;
    current_box = lRECT::empty();
    // A placeholder, not the midpoint of bounds: set_box() has to run before the first descent.
    centre = {0, 0};
    set_depth_for_count(expected_count);
}

void QTMAIN::set_box(const lRECT& box) {
    current_box = box;
    centre = box_centre(box);
}

void QTMAIN::enter_quadrant(int q) {
    set_box(shrink_to_quadrant(current_box, centre, q));
}

int QTMAIN::descend_to_point(const lPOINT& p) {
    const int q = (p - centre).quadrant();
    enter_quadrant(q);
    return q;
}

int QTMAIN::quadrant_of_rect(const lRECT& box) const {
    return quadrant_of_rect_around(box, centre);
}

int quadrant_of_point_in_rect(int32_t x, int32_t y, const lRECT& box) {
    return (lPOINT(x, y) - box_centre(box)).quadrant();
}

int quadrant_of_rect_in_rect(const lRECT& box, const lRECT& outer) {
    return quadrant_of_rect_around(box, box_centre(outer));
}

lRECT quadrant_box_of_rect(const lRECT& box, int q) {
    return shrink_to_quadrant(box, box_centre(box), q);
}

void BOX_WALK::set_cell(const lRECT& box) {
    cell = box;
    centre = box_centre(box);
}

void BOX_WALK::enter_quadrant(int q) {
    set_cell(shrink_to_quadrant(cell, centre, q));
}

void BOX_WALK::enter_single(int mask) {
    const int q = mask == 1 ? 0 : mask == 2 ? 1 : mask == 4 ? 2 : 3;
    enter_quadrant(q);
}

int BOX_WALK::query_mask() const {
    const lPOINT lo = query.min_corner() - centre, hi = query.max_corner() - centre;
    if (lo.x == 0 || lo.y == 0 || hi.x == 0 || hi.y == 0)
        return 31;
    const int qa = lo.quadrant(), qb = hi.quadrant();
    if (qa == qb)
        return 1 << qa;
    // Neighbouring quadrants differ by 1 or 3, opposite ones by 2. Corners in quadrants 2 and 1
    // give 4 | 2 | 16 = 22, while corners in 2 and 0 span the whole cell and fall through to 31.
    if ((qa - qb) % 2 != 0)
        return (1 << qa) | (1 << qb) | 16;
    return 31;
}
