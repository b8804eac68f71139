/*
 * Turns a list of points into short chords along a smooth curve through them. SplinePrepare drops
 * repeats and adds a point beyond each end; SplineTessellate then slides a window of four points
 * along that list, each CatmullRomSegment covering the stretch between its middle two. Chords
 * reach the sink in curve order.
 */
#include "importers/dxf_spline.h"

#include <cmath>

namespace {

SPLINE_POINT operator-(const SPLINE_POINT& p, const SPLINE_POINT& q) {
    return {p.x - q.x, p.y - q.y};
}
SPLINE_POINT operator+(const SPLINE_POINT& p, const SPLINE_POINT& q) {
    return {p.x + q.x, p.y + q.y};
}
SPLINE_POINT operator*(double f, const SPLINE_POINT& p) {
    return {f * p.x, f * p.y};
}

// Distances along an axis are exact.
double distance(const SPLINE_POINT& p, const SPLINE_POINT& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    if (dx == 0)
        return std::fabs(dy);
    if (dy == 0)
        return std::fabs(dx);
    return std::hypot(dx, dy);
}

} // namespace

CatmullRomSegment::CatmullRomSegment(const SPLINE_POINT& p0, const SPLINE_POINT& p1,
                                     const SPLINE_POINT& p2, const SPLINE_POINT& p3) {
    // Square roots of the distances space the knots (centripetal form). p0 must differ from p1 and
    // p2 from p3: a zero t01 or t23 turns the tangents into NaN.
    const double t01 = std::sqrt(distance(p1, p0));
    const double t12 = std::sqrt(distance(p2, p1));
    const double t23 = std::sqrt(distance(p3, p2));
    const SPLINE_POINT m1 =
        (p2 - p1) + t12 * ((1.0 / t01) * (p1 - p0) - (1.0 / (t01 + t12)) * (p2 - p0));
    const SPLINE_POINT m2 =
        (p2 - p1) + t12 * ((1.0 / t23) * (p3 - p2) - (1.0 / (t12 + t23)) * (p3 - p1));
    // Hermite cubic with end tangents m1 and m2: t = 0 gives p1, t = 1 gives p2.
    a = 2.0 * (p1 - p2) + m1 + m2;
    b = (-3.0 * (p1 - p2) - 2.0 * m1) - m2;
    c = m1;
    d = p1;
}

SPLINE_POINT CatmullRomSegment::point_at(double t) const {
    return t * t * t * a + t * t * b + t * c + d;
}

void CatmullRomSegment::tessellate(
    int n, const std::function<void(const SPLINE_POINT&, const SPLINE_POINT&)>& sink) const {
    SPLINE_POINT previous = point_at(0);
    const double step = 1.0 / n;
    for (int s = 1; s <= n; ++s) {
        // s * step can miss 1 by rounding, so the last point takes t = 1 exactly.
        const SPLINE_POINT current = s == n ? point_at(1.0) : point_at(s * step);
        sink(previous, current);
        previous = current;
    }
}

std::vector<SPLINE_POINT> SplinePrepare(const std::vector<SPLINE_POINT>& points) {
    std::vector<SPLINE_POINT> kept;
    for (const SPLINE_POINT& p : points)
        if (kept.empty() || !(kept.back() == p))
            kept.push_back(p);
    // Counted after neighbouring repeats are dropped; SplineTessellate draws nothing from the
    // empty result.
    if (kept.size() < 4)
        return {};
    std::vector<SPLINE_POINT> out;
    out.reserve(kept.size() + 2);
    // Starting with (0,0) and (10,0), the added point is (-0.5,0).
    out.push_back(kept[0] + 0.05 * (kept[0] - kept[1]));
    out.insert(out.end(), kept.begin(), kept.end());
    const SPLINE_POINT& last = kept.back();
    out.push_back(last + 0.01 * (last - kept[kept.size() - 2]));
    return out;
}

void SplineTessellate(const std::vector<SPLINE_POINT>& points, int n,
                      const std::function<void(const SPLINE_POINT&, const SPLINE_POINT&)>& sink) {
    if (points.size() < 4 || n < 1)
        return;
    // Four kept points become six, giving three segments that join all four.
    for (size_t k = 0; k + 3 < points.size(); ++k)
        CatmullRomSegment(points[k], points[k + 1], points[k + 2], points[k + 3])
            .tessellate(n, sink);
}
