/*
 * Turns a text height into a pen diameter and keeps or finds a D-code slot with a circle of that
 * size.
 */
#include "editing/text_pen.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>

int32_t text_pen_diameter(int32_t height) {
    // 0.01 mil in database units: at least one unit.
    const double step = std::max(1.0, g_db_units_per_mil / 100.0);
    // Dividing before converting drops the remainder: with 1000 units per mil, height 7040 gives
    // 1005, which the step of 10 rounds to 1010.
    const double d = std::round(double(height / 7) / step) * step;
    return std::max<int32_t>(1, int32_t(d));
}

bool text_pen_dcode(int& slot, int32_t height, bool quiet) {
    const int32_t d = text_pen_diameter(height);
    if (const APERTURE* a = aperture_of_slot(slot); a && slot >= 0 && slot < k_no_dcode_slot &&
                                                    a->shape == k_shape_circle &&
                                                    std::fabs(double(a->x) - d) <= 0.2)
        return true;
    APERTURE circle;
    circle.reset(k_shape_circle);
    circle.x = d;
    circle.y = 0;
    return get_dcode_slot_for(&slot, circle, 4, 10, quiet);
}
