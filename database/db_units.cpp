/*
 * Converts between inches, the current user unit and database units from three process-wide
 * settings: the resolution, the unit system and the user unit.
 */
#include "database/db_units.h"

int32_t RESOLUTION = 1000;
uint8_t METRIC_UNITS = 0;

namespace {
int g_user_unit = 0;
}

double db_units_per_inch() {
    return METRIC_UNITS ? RESOLUTION * 25400.0 : RESOLUTION * 10000.0;
}

int current_user_unit() {
    return g_user_unit;
}

// Values outside 0 to 4 are ignored, which keeps the index into the table of user_unit_decimals in
// bounds.
void set_current_user_unit(int unit) {
    if (unit >= 0 && unit <= 4)
        g_user_unit = unit;
}

double user_unit_factor() {
    const double inch = db_units_per_inch();
    switch (g_user_unit) {
    case 1:
        return inch / 1000.0;
    case 2:
        return inch / 2.54;
    case 3:
        return inch / 25.4;
    case 4:
        return inch / 25400.0;
    default:
        return inch;
    }
}

int user_unit_decimals() {
    static const int decimals[5] = {5, 2, 4, 3, 1};
    return decimals[g_user_unit];
}
