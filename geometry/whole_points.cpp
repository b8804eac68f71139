#include "geometry/whole_points.h"

// The circles of a cap and of a band's arc touch where they meet, and for a draw whose end lies
// off its circle (its ends rounded one by one) the points within half a unit of both can lie a
// few units along them.
lPOINT whole_point_on(const dPOINT& q, std::initializer_list<ON_CIRCLE> circles) {
    lPOINT p{int32_t(std::llround(q.x)), int32_t(std::llround(q.y))};
    nearest_whole_point(
        q,
        [&](lPOINT p) {
            for (const ON_CIRCLE& c : circles)
                if (whole_point_radius(p, c.centre) != c.radius)
                    return false;
            return true;
        },
        p);
    return p;
}
