#pragma once
// Database lengths in the user's terms: tolerances written in mils become database units at
// the current resolution and unit system, and database lengths become display text in the
// current user unit. They read the factors that set_display_unit keeps up to date.

#include "platform/CString.h"

#include <cstdint>

// mils * g_db_units_per_mil, halves away from zero, saturating at the int range.
int32_t to_db_units(double mils);
// The length in the current user unit with its display decimals, trailing zeros removed.
CString format_db_length(int32_t length);
CString format_db_length_d(double length);
