#include "geometry/polygon_as_circle.h"

#include "foundation/geometry_types.h"

#include <algorithm>
#include <cmath>

CIRCLE_FIT polygon_as_circle(const lPOLY& a, uint32_t tolerance) {
    CIRCLE_FIT out;
    const lRECT& b = a.box;
    // The sides and their sum in 64 bits: near the coordinate limit each side alone is up to
    // 2e9 and the sum would overflow 32 bits.
    const int64_t d = (b.width() + b.height()) / 2;
    const lPOINT c = mid_point(b.min_corner(), b.max_corner());
    const double t = 2.0 * std::max<uint32_t>(tolerance, 3);
    const double outer = (double(d) + t) / 2, inner = double(d) > t ? (double(d) - t) / 2 : -1;
    bool ok = !a.is_degenerate();
    a.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        for (const lPOINT& p : {e.start_point(), e.mid_point()}) {
            const double r = std::hypot(double(p.x) - c.x, double(p.y) - c.y);
            ok = ok && r <= outer && r >= inner;
        }
    });
    out.d = d;
    if (ok) {
        out.x = c.x;
        out.y = c.y;
    }
    return out;
}
