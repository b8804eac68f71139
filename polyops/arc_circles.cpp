/*
 * Nudges an integer point so that its rounded distances to given centres match their radii;
 * point_on_circles scores each candidate by circle_miss, which sums the errors that
 * rounded_distance measures.
 */
#include "polyops/arc_circles.h"

#include <cmath>
#include <cstdlib>

namespace {

// The distance from c to p rounded to whole units (halves away from zero), exactly: the square
// root's guess is corrected until (2s - 1)^2 <= 4 d^2 < (2s + 1)^2.
int64_t rounded_distance(lPOINT p, lPOINT c) {
    using i128 = __int128;
    const int64_t dx = int64_t(p.x) - c.x, dy = int64_t(p.y) - c.y;
    // Coordinate differences can approach 2^32, so their squares need more than 64 bits.
    const i128 four_d2 = 4 * (i128(dx) * dx + i128(dy) * dy);
    int64_t s = int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)) + 0.5);
    while (i128(2 * s + 1) * (2 * s + 1) <= four_d2)
        ++s;
    while (s > 0 && i128(2 * s - 1) * (2 * s - 1) > four_d2)
        --s;
    return s;
}

} // namespace

int64_t circle_miss(lPOINT p, const std::vector<ARC_CIRCLE>& circles) {
    int64_t miss = 0;
    for (const ARC_CIRCLE& c : circles)
        miss += std::llabs(rounded_distance(p, c.centre) - c.radius);
    return miss;
}

lPOINT point_on_circles(lPOINT p, dPOINT exact, const std::vector<ARC_CIRCLE>& circles,
                        int reach) {
    lPOINT best = p;
    int64_t best_miss = circle_miss(p, circles);
    // Distances compare squared.
    auto d2_of = [&](lPOINT q) {
        const double dx = q.x - exact.x, dy = q.y - exact.y;
        return dx * dx + dy * dy;
    };
    double best_d = d2_of(p);
    // The squares grow until one holds a point that misses nothing, and that square is still
    // scanned to its end so that distance to `exact` settles ties. With centre (0, 0), radius 5, p
    // (3, 3) and exact (3.4, 3.1), both (3, 4) and (4, 3) miss by 0, and (4, 3) wins as the
    // nearer.
    for (int r = 1; r <= reach && best_miss > 0; ++r)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                const lPOINT q{p.x + dx, p.y + dy};
                const int64_t m = circle_miss(q, circles);
                const double d = d2_of(q);
                if (m < best_miss || (m == best_miss && d < best_d)) {
                    best = q;
                    best_miss = m;
                    best_d = d;
                }
            }
    return best;
}
