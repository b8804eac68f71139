#pragma once
// Seeded random self-crossing rings for the repair's cross-checks and benchmark: corners in any
// order around a centre (so the ring crosses itself, often winding twice somewhere), some edges
// replaced by half circles over their chord.

#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <cstdint>
#include <random>

inline lPOLY random_crossing_ring(std::mt19937_64& rng, int64_t scale, lPOINT centre) {
    auto uniform = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    const int corners = int(uniform(4, 9));
    lPOLY_COLLECTOR collector;
    collector.start();
    lPOINT last;
    for (int k = 0; k < corners; ++k) {
        const lPOINT p{int32_t(centre.x + uniform(-scale, scale)),
                       int32_t(centre.y + uniform(-scale, scale))};
        const lPOINT d = p - last;
        // A half circle needs a whole centre: chord ends that differ by even amounts.
        if (k > 0 && k % 2 == 0 && uniform(0, 1) == 1 && d.x % 2 == 0 && d.y % 2 == 0 &&
            p != last) {
            const lPOINT mid{last.x + d.x / 2, last.y + d.y / 2};
            lPOLY_EDGE arc;
            arc.set_arc_3_points(last, mid + lPOINT{-d.y / 2, d.x / 2}, p);
            collector.add_edge(arc);
        } else {
            collector.add_point(p);
        }
        last = p;
    }
    lPOLY ring;
    collector.get(ring);
    ring.recount();
    return ring;
}
