// How an APERTURE stores its rotation. Following the current rotation or mirror selector
// (apply_transform, rotate, ...) simplifies the turned outline through the aperture recognition
// of the view: those members are view/aperture_transform.cpp.

#include <cmath>
#include <cstdlib>

#include "database/APERTURE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "foundation/round_to_int.h"

namespace {

bool has_flag(int shape, uint8_t flag) {
    return (shape_flags(shape) & flag) != 0;
}

// |v| rounded half up to 2 decimals, the sign kept.
double round_2_decimals(double v) {
    const double r = std::floor(std::fabs(v) * 100.0 + 0.5) / 100.0;
    return v < 0 ? -r : r;
}

bool one_of(int shape, std::initializer_list<int> shapes) {
    for (int s : shapes)
        if (s == shape)
            return true;
    return false;
}

} // namespace

void APERTURE::set_rotation(double a) {
    if (has_flag(shape, k_sf_no_rotation))
        return;
    if (a == 0) {
        rotation = 0;
        return;
    }
    const double v = std::fmod(round_2_decimals(a), 360.0);
    if (shape == k_shape_thermal) {
        if (owns_block()) {
            thermal_angle(block()) = v;
            build_thermal();
        }
        return;
    }
    if (std::fabs(v) == 180.0) {
        rotation =
            one_of(shape, {k_shape_square, k_shape_rectangle, k_shape_obround, k_shape_obround_x,
                           k_shape_diamond, k_shape_octagon, k_shape_rounded_rect})
                ? 0
                : v;
        return;
    }
    if (std::fmod(std::fabs(v), 180.0) == 90.0) {
        if (one_of(shape, {k_shape_square, k_shape_diamond, k_shape_octagon})) {
            rotation = 0;
        } else if (one_of(shape, {k_shape_rectangle, k_shape_obround, k_shape_rounded_rect})) {
            std::swap(x, y);
            rotation = 0;
        } else {
            rotation = v;
        }
        return;
    }
    rotation = v;
}
