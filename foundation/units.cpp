/*
 * Holds the process-wide unit state and converts between user units and database units.
 * set_display_unit() is the central step: it stores the user unit, derives the database system
 * from it and recomputes the cached factors and decimals. change_unit_system() wraps it for a job
 * with data, first working out the scale, checking the limits and running the conversion hook. The
 * cached values depend on RESOLUTION as well, so they match a new resolution only after
 * set_display_unit() has run again.
 */
#include "foundation/units.h"

#include "foundation/APP_SETTINGS.h"

#include "foundation/keywords.h"
#include "foundation/round_to_int.h"

#include <cmath>

// Both name tables follow the unit indices, and the closing null gives a keyword search its end.
const char* const g_unit_names[6] = {"inch", "mil", "cm", "mm", "micron", nullptr};
const char* const g_unit_plural_names[6] = {"inches", "mils", "cm", "mm", "micron", nullptr};

const double g_unit_conversion[5][5] = {
    {1.0, 1000.0, 2.54, 25.4, 25400.0},
    {0.001, 1.0, 0.00254, 0.0254, 25.4},
    {0.39370078740157477, 393.7007874015748, 1.0, 10.0, 10000.0},
    {0.03937007874015748, 39.37007874015748, 0.1, 1.0, 1000.0},
    {3.937007874015748e-05, 0.03937007874015748, 0.0001, 0.001, 1.0},
};

int RESOLUTION = 100;
uint8_t METRIC_UNITS = 0;
// These starting values belong together: an English database at resolution 100, shown in inches,
// has 1,000,000 database units per inch and 1000 per mil.
double g_user_unit_factor = 100 * 10000.0;
double g_db_units_per_mil = 100 * 10.0;
int g_user_unit_decimals = 6;
double g_file_scale = 1.0;

namespace {

void (*g_convert_database_units)() = nullptr;

} // namespace

int current_user_unit() {
    return g_app_settings.get(settings_field::user_unit);
}

double unit_conversion_factor(int from, int to) {
    if (!is_valid_unit(from) || !is_valid_unit(to))
        return 0.0;
    return g_unit_conversion[from][to];
}

const char* unit_name(int unit) {
    return is_valid_unit(unit) ? g_unit_names[unit] : "";
}

const char* current_unit_name() {
    return unit_name(current_user_unit());
}

// The decimal base differs by system: an English database counts RESOLUTION * 10 units per mil, a
// metric one RESOLUTION per micron. At resolution 100 a mil is 1000 units in the first and 2540 in
// the second.
double db_units_per(int unit) {
    const double r = RESOLUTION;
    const bool metric_db = METRIC_UNITS != 0;
    switch (unit) {
    case k_unit_inch:
        return metric_db ? r * 10000 * 2.54 : r * 10000;
    case k_unit_mil:
        return metric_db ? r * 10 * 2.54 : r * 10;
    case k_unit_cm:
        return metric_db ? r * 10000 : r * 10000 / 2.54;
    case k_unit_mm:
        return metric_db ? r * 1000 : r * 1000 / 2.54;
    case k_unit_micron:
        return metric_db ? r : r / 2.54;
    default:
        return 0.0;
    }
}

int display_decimals(int unit) {
    int d = 6;
    if (unit == k_unit_mil)
        d = 3;
    else if (unit == k_unit_mm)
        d = 5;
    else if (unit == k_unit_micron)
        d = 2;
    return RESOLUTION == 1000 ? d + 1 : d;
}

void set_display_unit(int unit) {
    if (!is_valid_unit(unit))
        return;
    g_app_settings.set(settings_field::user_unit, static_cast<int8_t>(unit));
    // The system must be set before the factors below, which are computed for the new system.
    // Existing coordinates are not touched here; change_unit_system() has them converted.
    METRIC_UNITS = is_metric_unit(unit) ? 1 : 0;
    const double r = RESOLUTION;
    g_db_units_per_mil = METRIC_UNITS ? r * 10 * 2.54 : r * 10;
    // The database system equals the user unit's system, so no 2.54 enters here.
    switch (unit) {
    case k_unit_inch:
    case k_unit_cm:
        g_user_unit_factor = r * 10000;
        break;
    case k_unit_mil:
        g_user_unit_factor = r * 10;
        break;
    case k_unit_mm:
        g_user_unit_factor = r * 1000;
        break;
    default:
        g_user_unit_factor = r;
        break;
    }
    g_user_unit_decimals = display_decimals(unit);
}

double unit_system_factor(bool from_db, bool to_metric) {
    const bool metric_db = METRIC_UNITS != 0;
    if (to_metric == metric_db)
        return 1.0;
    // Going from a metric database to English, or from an English file into a metric database, are
    // opposite cases: the first gives 1/2.54, the second 2.54.
    return metric_db == from_db ? 0.39370078740157477 : 2.54;
}

void set_convert_database_units_hook(void (*convert)()) {
    g_convert_database_units = convert;
}

bool change_unit_system(int unit, const int box[4]) {
    if (!is_valid_unit(unit))
        return false;
    // Must be worked out before set_display_unit(), which switches METRIC_UNITS and would make
    // both systems look equal.
    g_file_scale = unit_system_factor(true, is_metric_unit(unit));
    // The exact comparison is reliable because unit_system_factor() returns the literal 1.0 when
    // the systems agree. A change such as inch to mil therefore only alters the display.
    if (g_file_scale == 1.0) {
        set_display_unit(unit);
        return true;
    }
    if (box) {
        for (int i = 0; i < 4; ++i) {
            // Tests the box in reals, before any data is changed: an edge at 400,000,000 going
            // from English to metric would land at 1,016,000,000 and is refused.
            if (std::fabs(box[i] * g_file_scale) > 1000000000.0) {
                set_display_unit(METRIC_UNITS ? k_unit_cm : k_unit_inch);
                return false;
            }
        }
    }
    // The hook runs while METRIC_UNITS and the cached factors still describe the old system; the
    // scale to apply is already in g_file_scale.
    if (g_convert_database_units)
        g_convert_database_units();
    set_display_unit(unit);
    return true;
}

void scale_real_point_for_unit_change(double point[2]) {
    point[0] *= g_file_scale;
    point[1] *= g_file_scale;
}

void scale_ints_for_unit_change(int* first, int* last) {
    // The end is inclusive, so last points at the final int and not one past it. A null first does
    // nothing.
    for (int* p = first; p && p <= last; ++p)
        *p = round_to_int(*p * g_file_scale);
}

int find_unit_keyword(const char* text) {
    return find_keyword(text, g_unit_plural_names);
}

int parse_unit_word(const char* text, int* matched) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    int unit = k_unit_none;
    int n = 0;
    // Each character is read only if the one before it was not the terminator, so short texts are
    // never read past their end.
    const char c0 = text ? lower(text[0]) : '\0';
    const char c1 = c0 ? lower(text[1]) : '\0';
    const char c2 = c1 ? lower(text[2]) : '\0';
    const char c3 = c2 ? lower(text[3]) : '\0';
    if (c0 == 'c') {
        unit = k_unit_cm;
        n = c1 == 'm' ? 2 : 1;
    } else if (c0 == 'i' && c1 == 'n') {
        unit = k_unit_inch;
        const char* word = "inches";
        n = 0;
        // Counts how much of "inches" is matched, so "in", "inch" and "inches" use 2, 4 and 6
        // characters, and "in5" uses 2. The terminator of text also ends the loop.
        while (word[n] && lower(text[n]) == word[n])
            ++n;
    } else if (c0 == 'm') {
        if (c1 == 'm') {
            unit = k_unit_mm;
            n = 2;
        } else if (c1 == 'i') {
            // After "mi" the third letter decides: "mic" is micron, "mil" or a bare "mi" is mil.
            // At most four characters count as used, so "micron" reports 4.
            if (c2 == 'l') {
                unit = k_unit_mil;
                n = c3 == 's' ? 4 : 3;
            } else if (c2 == 'c') {
                unit = k_unit_micron;
                n = c3 == 'r' ? 4 : 3;
            } else {
                unit = k_unit_mil;
                n = 2;
            }
        } else {
            unit = k_unit_mil;
            n = 1;
        }
    } else if (c0 == 'u') {
        unit = k_unit_micron;
        n = c1 == 'm' ? 2 : 1;
    }
    if (matched)
        *matched = n;
    return unit;
}
