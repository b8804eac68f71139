#pragma once
// The argument checks of the analyses' automation entry points: a length in the display unit
// as database units (halves away from zero; false for one that is not a number from 0 to
// 1,000,000,000 units) and error 136 naming a refused value. User-interface thread only.

#include <cstdint>

bool user_length_to_db(double user, int32_t& out);
void report_bad_real_argument(double value);
