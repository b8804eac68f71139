#include "polyops/arc_circles.h"

#include <cmath>
#include <cstdlib>

int64_t circle_miss(lPOINT p, const std::vector<ARC_CIRCLE>& circles) {
    int64_t miss = 0;
    for (const ARC_CIRCLE& c : circles)
        miss += std::llabs(
            std::llround(std::hypot(double(p.x) - c.centre.x, double(p.y) - c.centre.y)) -
            c.radius);
    return miss;
}

lPOINT point_on_circles(lPOINT p, dPOINT exact, const std::vector<ARC_CIRCLE>& circles,
                        int reach) {
    lPOINT best = p;
    int64_t best_miss = circle_miss(p, circles);
    double best_d = std::hypot(p.x - exact.x, p.y - exact.y);
    for (int r = 1; r <= reach && best_miss > 0; ++r)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                const lPOINT q{p.x + dx, p.y + dy};
                const int64_t m = circle_miss(q, circles);
                const double d = std::hypot(q.x - exact.x, q.y - exact.y);
                if (m < best_miss || (m == best_miss && d < best_d)) {
                    best = q;
                    best_miss = m;
                    best_d = d;
                }
            }
    return best;
}
