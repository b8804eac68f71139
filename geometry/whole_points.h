#pragma once
// Whole points on circles: the outlines of round pens end their arcs on whole points whose
// distance from the arc's centre rounds to the arc's radius, so that the engine reads each arc
// one way, through its ends and on its stored circle.

#include "foundation/geometry_types.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

// A circle an outline's arc runs on: the whole points whose distance from `centre` rounds to
// `radius`.
struct ON_CIRCLE {
    lPOINT centre;
    int64_t radius;
};

// The distance of p from the centre, rounded as a radius is.
inline int64_t whole_point_radius(lPOINT p, lPOINT centre) {
    return int64_t(vector_length(p - centre));
}

// Of the whole points that `keep` accepts in the nearest square ring about q's nearest whole
// point that holds any (out to `k_reach`), the nearest to q; false when there is none.
template <class KEEP> bool nearest_whole_point(const dPOINT& q, KEEP keep, lPOINT& found) {
    constexpr int32_t k_reach = 16;
    const lPOINT nearest{int32_t(std::llround(q.x)), int32_t(std::llround(q.y))};
    if (keep(nearest)) {
        found = nearest;
        return true;
    }
    for (int32_t k = 1; k <= k_reach; ++k) {
        double best_d = std::numeric_limits<double>::infinity();
        for (int32_t dy = -k; dy <= k; ++dy)
            for (int32_t dx = -k; dx <= k; dx += (dy == -k || dy == k) ? 1 : 2 * k) {
                const lPOINT p{nearest.x + dx, nearest.y + dy};
                const double d = std::hypot(p.x - q.x, p.y - q.y);
                if (d < best_d && keep(p)) {
                    found = p;
                    best_d = d;
                }
            }
        if (best_d < std::numeric_limits<double>::infinity())
            return true;
    }
    return false;
}

// The whole point near the exact point q that lies on every one of the circles; q rounded when
// none lies within 16 units. An arc edge whose ends round to different radii keeps the larger,
// and the engine then reads it two ways, through its ends and on the stored circle, up to a unit
// apart: the ends of a pen's caps and of a band's arcs are taken through here so that they round
// onto the circles they run on.
lPOINT whole_point_on(const dPOINT& q, std::initializer_list<ON_CIRCLE> circles);
