#pragma once
// The five user units and the process-wide state that ties them to the database units: the
// resolution, the database's unit system, the current user unit with its factor and decimals,
// and the scale of a file being read or written. Unit index: 0 inch, 1 mil, 2 cm, 3 mm,
// 4 micron (0 and 1 English, 2 to 4 metric); -1 means no unit.
// User-interface thread only; the state is process-wide and unsynchronised.

#include <cstdint>

enum : int {
    k_unit_none = -1,
    k_unit_inch = 0,
    k_unit_mil = 1,
    k_unit_cm = 2,
    k_unit_mm = 3,
    k_unit_micron = 4
};

inline bool is_valid_unit(int unit) {
    return unit >= 0 && unit <= 4;
}
inline bool is_metric_unit(int unit) {
    return unit >= 2;
}

extern const char* const g_unit_names[6];        // "inch", "mil", "cm", "mm", "micron", null
extern const char* const g_unit_plural_names[6]; // "inches", "mils", "cm", "mm", "micron", null
// Target units in one source unit, [source][target].
extern const double g_unit_conversion[5][5];

extern int RESOLUTION;            // database sub-units: 100 or 1000
extern uint8_t METRIC_UNITS;      // the database is metric; follows the current user unit
extern double g_user_unit_factor; // database units per current user unit
extern double g_db_units_per_mil; // database units per mil in the current database system
extern int g_user_unit_decimals;  // decimals shown for lengths in the current user unit
extern double g_file_scale;       // file coordinates to database: 1.0, 2.54 or 1/2.54

// The current user unit (kept in the settings record's user_unit field).
int current_user_unit();

// The table entry; 0.0 when either index is not a unit.
double unit_conversion_factor(int from, int to);
// "" for an index that is not a unit.
const char* unit_name(int unit);
const char* current_unit_name();
// Database units per one unit in the current database system; 0.0 for an index not a unit.
double db_units_per(int unit);
// mil 3, mm 5, micron 2, else 6; one more at resolution 1000.
int display_decimals(int unit);
// Makes unit the current user unit and sets the database system to match; an index that is
// not a unit changes nothing.
void set_display_unit(int unit);
// 1.0 when to_metric equals the database system, else 2.54 or 1/2.54 (see the job reader).
double unit_system_factor(bool from_db, bool to_metric);
// Switches to unit; when the unit system changes, the whole database is converted by
// g_file_scale first. With a box {x1, y1, x2, y2}: when the converted box would leave
// +/-1,000,000,000, nothing is converted, the current system stays (shown in cm or inch) and
// the answer is false.
bool change_unit_system(int unit, const int box[4]);
// The element database installs its whole-job conversion here; until then a unit change has
// nothing to convert.
void set_convert_database_units_hook(void (*convert)());

// Both values times g_file_scale, in place.
void scale_real_point_for_unit_change(double point[2]);
// Each int from first to last inclusive times g_file_scale, halves away from zero.
void scale_ints_for_unit_change(int* first, int* last);

// First plural unit name that text abbreviates (ignoring case); -1 for null, empty or none.
int find_unit_keyword(const char* text);
// The unit word at the start of text ('c', 'cm', 'in..', 'm', 'mil', 'mils', 'mic', 'mm', 'u',
// 'um'); *matched (when given) receives the characters used. -1 and 0 for anything else.
int parse_unit_word(const char* text, int* matched);
