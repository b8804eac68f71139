/*
 * Mils are multiplied by one shared factor to give stored lengths; stored lengths are divided by
 * another to give text.
 */
#include "database/db_lengths.h"

#include "foundation/number_text.h"
#include "foundation/units.h"

int32_t to_db_units(double mils) {
    return round_to_int_saturating(mils * g_db_units_per_mil);
}

CString format_db_length(int32_t length) {
    return format_db_length_d(length);
}

CString format_db_length_d(double length) {
    return format_real_trimmed(length / g_user_unit_factor, g_user_unit_decimals);
}
