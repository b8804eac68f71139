/*
 * Both overloads share one template: a single pass gathers the count, union box and summed
 * heights, from which an exponent k is chosen, then lowered while slabs would be too thin.
 */
#include "polyops/SLAB_PLAN.h"

#include "geometry/lPOLY.h"

#include <algorithm>
#include <cmath>

namespace {

template <class POLYGONS> SLAB_PLAN plan_over(const POLYGONS& polygons, bool flag) {
    SLAB_PLAN p;
    p.flag = flag;
    double heights = 0;
    for (const lPOLY* poly : polygons) {
        if (!poly)
            continue;
        ++p.count;
        p.box.include(poly->box);
        heights += double(std::max<int64_t>(0, poly->box.height()));
    }
    const int64_t h = p.box.is_inverted() ? 0 : p.box.height();
    int k = 0;
    if (p.count > 5) {
        const double n = p.count, big_h = double(h);
        double m = heights / n;
        double v = 0;
        if (flag) {
            m *= 1.2;
            // m is never negative, so passing this test means big_h is above 0 and can divide.
            if (big_h - m > 0)
                v = std::sqrt(n) * (big_h - m) / big_h;
        } else {
            v = std::max(m > 0 ? big_h / m : 256.0, n / 45);
        }
        // log2 of more than 256 rounds to 8 or more: capped before it can overflow.
        if (v > 1)
            k = v >= 256 ? 8 : std::min(8, int(std::lround(std::log2(v))));
    }
    // For h = 1000 and k = 4, 62 is too thin, so k drops to 3 (125).
    while (k > 0 && (h >> k) <= 100)
        --k;
    p.slab_count = 1 << k;
    // Adding 1 makes up for the shift rounding down: 8 slabs of 126 span 1008, past h = 1000.
    p.slab_height = int32_t(std::min<int64_t>(INT32_MAX, (h >> k) + 1));
    return p;
}

} // namespace

SLAB_PLAN SLAB_PLAN::plan(const std::list<const lPOLY*>& polygons, bool flag) {
    return plan_over(polygons, flag);
}

SLAB_PLAN SLAB_PLAN::plan(std::span<const lPOLY* const> polygons, bool flag) {
    return plan_over(polygons, flag);
}
