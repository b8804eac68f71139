// Segment outline polygons: the outline of a trace, a segment drawn with a width.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY.h"

#include <cmath>
#include <cstdint>

lPOLY::lPOLY(const END_PTS& segment, int width, int end_style) : lPOLY() {
    // A negative width is no width: taken unsigned it would ask for an outline billions of
    // units wide.
    if (width <= 1 || end_style < 0 || end_style > 2)
        return;
    END_PTS s = segment;
    if (end_style == 0 || end_style == 2) {
        if (end_style == 2 && !s.extend(double(width)))
            return;
        lPOINT n = s.p2 - s.p1;
        if (n.x == 0 && n.y == 0)
            return;
        n.set_length(double(width));
        n = lPOINT{n.y, -n.x}; // turned by 270 degrees
        const lPOINT h{n.x / 2, n.y / 2};
        const lPOINT pts[4] = {s.p1 + h, s.p2 + h, s.p2 + h - n, s.p1 + h - n};
        *this = lPOLY(pts, 4);
        recount();
        return;
    }
    // Round ends: the band about the segment's midpoint along its direction, clockwise.
    s.normalize();
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    const double length = std::hypot(dx, dy);
    const int64_t L = std::llround(length);
    const int64_t hw = width / 2, l2 = L / 2;
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const lPOINT mid = mid_point(s.p1, s.p2);
    auto at = [&](double a, double b) {
        return lPOINT{int32_t(std::llround(mid.x + a * ux - b * uy)),
                      int32_t(std::llround(mid.y + a * uy + b * ux))};
    };
    const lPOINT ts = at(-double(l2), double(hw)), te = at(double(L - l2), double(hw));
    const lPOINT be = at(double(L - l2), -double(hw)), bs = at(-double(l2), -double(hw));
    EDGE_CHAIN chain;
    chain.append_edge(straight_edge(ts, te));
    chain.append_edge(arc_edge_about(at(double(L - l2), 0), te, be, false));
    chain.append_edge(straight_edge(be, bs));
    chain.append_edge(arc_edge_about(at(-double(l2), 0), bs, ts, false));
    lPOLY band;
    band.assign_edge_chain(chain);
    if (band.is_degenerate())
        return;
    band.normalize(4, 3);
    band.fix_arc_records();
    *this = std::move(band);
}
