/*
 * Fills the cached sine and cosine from an angle or, without trigonometry, from a vector's
 * components over its length.
 */
#include "geometry/SIN_COS.h"

#include <cmath>

void SIN_COS::set_degrees(double d) {
    degrees = d;
    radians = d * DEG_TO_RAD;
    sin = std::sin(radians);
    cos = std::cos(radians);
}

void SIN_COS::set_direction(const lPOINT& v) {
    const double l = vector_length_f(v);
    if (l == 0) {
        sin = 0;
        cos = 1;
        return;
    }
    sin = v.y / l;
    cos = v.x / l;
}
