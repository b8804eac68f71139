#pragma once
// Seeded random self-crossing rings for the repair's cross-checks and benchmark: corners in any
// order around a centre (so the ring crosses itself, often winding twice somewhere), some edges
// replaced by half circles over their chord.

#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <cstdint>
#include <random>

// Adds the corner p after `last` (the k-th corner of a ring): an edge into an even-numbered
// corner is sometimes a half circle over its chord (when the chord's ends differ by even amounts,
// so that its centre is a whole point), else a straight edge. `coin` draws 0 or 1; it is drawn
// only for the corners that may take an arc.
template <class COIN>
void add_corner_or_half_circle(lPOLY_COLLECTOR& collector, int k, lPOINT last, lPOINT p,
                               COIN&& coin) {
    const lPOINT d = p - last;
    if (k > 0 && k % 2 == 0 && coin() == 1 && d.x % 2 == 0 && d.y % 2 == 0 && p != last) {
        const lPOINT mid{last.x + d.x / 2, last.y + d.y / 2};
        lPOLY_EDGE arc;
        arc.set_arc_3_points(last, mid + lPOINT{-d.y / 2, d.x / 2}, p);
        collector.add_edge(arc);
    } else {
        collector.add_point(p);
    }
}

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
        add_corner_or_half_circle(collector, k, last, p, [&] { return uniform(0, 1); });
        last = p;
    }
    lPOLY ring;
    collector.get(ring);
    ring.recount();
    return ring;
}
