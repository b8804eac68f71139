// Segment outline polygons: the outline of a trace, a segment drawn with a width.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY.h"
#include "geometry/whole_points.h"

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
    // Round ends: the band along the segment, clockwise, with half circles of radius hw about
    // its ends. The caps run on the pen's own circles, about the (whole) ends, and their ends
    // are whole points that round onto those circles: a cap about a point moved off the end, or
    // ending off its circle (and refitted about a moved centre), lies up to a unit inside the
    // pen's circle, and where another element's round end meets it at the same point the
    // engine takes the two nearly equal circles for one and keeps the inner.
    s.normalize();
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    const double length = std::hypot(dx, dy);
    const int64_t hw = width / 2;
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    // The whole point on the pen's circle about the end p nearest the point `offset` to the
    // left of p (to the right when negative).
    auto beside = [&](lPOINT p, double offset) {
        return whole_point_on(dPOINT(p.x - offset * uy, p.y + offset * ux), {ON_CIRCLE{p, hw}});
    };
    // The right side is placed 2 hw from the left one, not hw from the end: the roundings of
    // the points hw to either side of a whole point mirror each other and would add up across
    // the band.
    auto across = [&](lPOINT p, lPOINT left) {
        const double offset = (double(left.x) - p.x) * -uy + (double(left.y) - p.y) * ux;
        return beside(p, offset - 2.0 * double(hw));
    };
    const lPOINT ts = beside(s.p1, double(hw)), te = beside(s.p2, double(hw));
    const lPOINT be = across(s.p2, te), bs = across(s.p1, ts);
    EDGE_CHAIN chain;
    chain.append_edge(straight_edge(ts, te));
    chain.append_edge(arc_edge_about(s.p2, te, be, false));
    chain.append_edge(straight_edge(be, bs));
    chain.append_edge(arc_edge_about(s.p1, bs, ts, false));
    lPOLY band;
    band.assign_edge_chain(chain);
    if (band.is_degenerate())
        return;
    band.normalize(4, 3);
    band.fix_arc_records();
    *this = std::move(band);
}
