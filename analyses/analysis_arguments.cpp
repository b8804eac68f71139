/*
 * Rounds automation lengths to whole database units, leaving the output untouched on refusal, and
 * prints refused values with up to ten significant digits.
 */
#include "analyses/analysis_arguments.h"

#include "foundation/messages.h"
#include "foundation/units.h"

#include <cmath>
#include <cstdio>

bool user_length_to_db(double user, int32_t& out) {
    const double v = std::round(user * g_user_unit_factor);
    if (!std::isfinite(v) || v < 0 || v > 1e9)
        return false;
    out = int32_t(v);
    return true;
}

void report_bad_real_argument(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    report_error(136, text);
}
