#pragma once
// Real meeting points for tests.

#include "foundation/geometry_types.h"

#include <cmath>
#include <vector>

// The points of a real answer: none, one or two (a first x of +infinity means none).
inline std::vector<dPOINT> dend_points(const dEND_PTS& d) {
    std::vector<dPOINT> out;
    if (!d.is_none()) {
        out.push_back(d.p1);
        if (std::isfinite(d.p2.x))
            out.push_back(d.p2);
    }
    return out;
}
