#pragma once
// Spline pieces of the DXF reader: a centripetal Catmull-Rom curve through the control points of
// a SPLINE (or of a hatch's spline edge), taken as points the curve passes through, cut into
// short straight pieces. Knots and weights are not read. Pure functions; any thread.

#include <functional>
#include <vector>

struct SPLINE_POINT {
    double x = 0, y = 0;
    bool operator==(const SPLINE_POINT&) const = default;
};

// The points of one segment p(t) = a t^3 + b t^2 + c t + d, t from 0 to 1.
struct CatmullRomSegment {
    SPLINE_POINT a, b, c, d;
    // The segment from p1 to p2 with p0 and p3 as its neighbours.
    CatmullRomSegment(const SPLINE_POINT& p0, const SPLINE_POINT& p1, const SPLINE_POINT& p2,
                      const SPLINE_POINT& p3);
    SPLINE_POINT point_at(double t) const;
    // Feeds n pieces (previous point, current point) to the sink.
    void
    tessellate(int n,
               const std::function<void(const SPLINE_POINT&, const SPLINE_POINT&)>& sink) const;
};

// The points with repeats of the last kept point dropped and a phantom point at each end; empty
// when fewer than four distinct points remain.
std::vector<SPLINE_POINT> SplinePrepare(const std::vector<SPLINE_POINT>& points);
// n pieces per segment of prepared points; nothing with fewer than four points.
void SplineTessellate(const std::vector<SPLINE_POINT>& points, int n,
                      const std::function<void(const SPLINE_POINT&, const SPLINE_POINT&)>& sink);
