#pragma once
// The benchmarks' many-edge polygon: a counter-clockwise ring of `teeth` teeth (2 * teeth
// edges) about `centre`, its vertices alternating between the radii `outer` and `inner`.

#include "geometry/lPOLY.h"

#include <cmath>
#include <vector>

inline lPOLY toothed_ring(int teeth, double inner, double outer, lPOINT centre = {0, 0}) {
    std::vector<lPOINT> pts;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 2 * teeth; ++k) {
        const double a = pi * k / teeth;
        const double r = (k % 2) ? inner : outer;
        pts.push_back({int32_t(centre.x + std::lround(r * std::cos(a))),
                       int32_t(centre.y + std::lround(r * std::sin(a)))});
    }
    return lPOLY(pts.data(), int(pts.size()));
}
