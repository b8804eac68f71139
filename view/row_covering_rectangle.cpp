/*
 * Reduces the polygons to their centroids, fits a segment through these and gives up with the zero
 * rectangle when one of them strays too far. An accepted row is measured on copies turned by minus
 * the segment's angle, where the row lies level and an upright box fits it. The centre of that box
 * is then turned back by the same angle, while width and height need no turning.
 */
#include "view/row_covering_rectangle.h"

#include "geometry/LINE_ABC.h"
#include "geometry/lPOLY.h"
#include "view/element_clipping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct SEGMENT {
    double x1, y1, x2, y2;
};

// The line through the mean along the principal direction of the points, cut by their box.
SEGMENT fit_line_segment(const std::vector<lPOINT>& points) {
    double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (const lPOINT& p : points) {
        xmin = std::min(xmin, double(p.x));
        xmax = std::max(xmax, double(p.x));
        ymin = std::min(ymin, double(p.y));
        ymax = std::max(ymax, double(p.y));
    }
    // Coinciding centroids end here too: the segment has no length, the limit and the distances
    // are both 0, and the angle comes out as 0.
    if (xmin == xmax || ymin == ymax)
        return {xmin, ymin, xmax, ymax};
    dPOINT mean;
    const double theta = principal_direction(points, mean);
    const double mx = mean.x, my = mean.y;
    const double dx = std::cos(theta), dy = std::sin(theta);
    // The parameter range of the line inside the box (slab clipping; the mean lies inside).
    double t0 = -1e300, t1 = 1e300;
    const auto clip = [&](double origin, double d, double lo, double hi) {
        // A line parallel to this pair of sides is not limited by them, and the division below
        // would blow up.
        if (std::fabs(d) < 1e-15)
            return;
        double a = (lo - origin) / d, b = (hi - origin) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    };
    clip(mx, dx, xmin, xmax);
    clip(my, dy, ymin, ymax);
    return {mx + t0 * dx, my + t0 * dy, mx + t1 * dx, my + t1 * dy};
}

double distance_to_segment(const SEGMENT& s, double x, double y) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double len2 = dx * dx + dy * dy;
    // A segment of no length has no direction to project on; t = 0 measures to its single point.
    double t = len2 > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

} // namespace

ROTATED_RECT row_covering_rectangle(const std::vector<const lPOLY*>& polygons) {
    if (polygons.size() < 2)
        return {};
    std::vector<lPOINT> centroids;
    centroids.reserve(polygons.size());
    for (const lPOLY* p : polygons)
        centroids.push_back(p->centroid());
    const SEGMENT s = fit_line_segment(centroids);
    const double length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    // A segment 1000 long tolerates centroids up to 80 away from it.
    for (const lPOINT& c : centroids)
        if (distance_to_segment(s, c.x, c.y) > 0.08 * length)
            return {};
    const double angle = std::atan2(s.y2 - s.y1, s.x2 - s.x1);
    const double degrees = angle * 180.0 / std::numbers::pi;
    lRECT box = lRECT::empty();
    for (const lPOLY* p : polygons) {
        // The turn changes the polygon, so it is done on a copy.
        lPOLY turned(*p);
        turned.rotate(-degrees);
        box.include(ring_extent_with_arcs(turned));
    }
    ROTATED_RECT r;
    r.w = int32_t(int64_t(box.xmax) - box.xmin);
    r.h = int32_t(int64_t(box.ymax) - box.ymin);
    // The halving drops the fraction: a box from 0 to 5 has its middle at 2.
    const double mx = double((int64_t(box.xmin) + box.xmax) / 2);
    const double my = double((int64_t(box.ymin) + box.ymax) / 2);
    // At an angle of 90 degrees a centre of (10, 0) goes to (0, 10).
    r.cx = int32_t(std::lround(mx * std::cos(angle) - my * std::sin(angle)));
    r.cy = int32_t(std::lround(mx * std::sin(angle) + my * std::cos(angle)));
    r.angle = angle;
    return r;
}
