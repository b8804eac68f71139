#pragma once
// Database units: the resolution (fine 1000: 0.1 microinch or 1 nm; coarse 100: 1 microinch or
// 10 nm), conversions between the English and metric systems, the range checks of coordinates
// and boxes (every value within +/-1,000,000,000), and the conversion of the whole job (apertures,
// tools, elements and the unit-bearing settings) when the unit system or the resolution changes.
//
// A conversion happens whole or not at all: it is refused, with the job unchanged, when the
// converted extent would leave the coordinate range (error 126) or when an aperture cannot be
// scaled (error 75). The unit state itself (RESOLUTION, METRIC_UNITS, the current user unit,
// g_file_scale) is foundation/units.h. User-interface thread only.

#include "database/db_units.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

struct lARC;
struct LIST_HOLDER;

bool is_fine_resolution();
void set_fine_resolution();
void set_coarse_resolution();
// Decimals that show one database unit in inches or millimetres: 7 fine, 6 coarse.
int db_unit_decimals();
// "nanometer", "0.1 microinch", "10 nanometer" or "1 microinch".
CString resolution_text();
// "1 meter", "100 inches", "10 meters" or "1000 inches".
CString extent_limit_text();

// A length of the metric (English) system in the current system.
double metric_to_db_units(double v);
double english_to_db_units(double v);
int32_t english_to_db_units_int(int32_t v);
double db_to_english_units(double v);

bool is_valid_db_point(const lPOINT& p);
bool is_valid_rect(const lRECT& r);
// True for an ordered box within range; anything else becomes {0, 0, 0, 0} and false.
bool validate_rect(lRECT& r);
bool arc_has_valid_points(const lARC& arc);
// Valid points, the quadrant byte below 64 and both ends within 1 of the radius (their lengths
// rounded to whole units, as lARC's fit measures them).
bool arc_is_valid(const lARC& arc);

// |v| times g_file_scale rounded; above 100 a last digit 9 goes up one and 1 down one, so that
// round inch values stay round in nanometres. Sign kept.
void scale_coordinate_snap(int32_t* v);

// Settings that hold database lengths, points or boxes, converted with the job.
enum class UnitSetting : int {
    snapped_length, // int32 through scale_coordinate_snap
    rounded_length, // int32 times the factor, rounded
    real_times,     // double times the factor
    real_divided,   // double divided by the factor (a density per length)
    point,          // lPOINT
    rect            // lRECT, normalised after scaling
};
// A field of the settings record (byte offset in its image).
void register_unit_setting(UnitSetting kind, uint32_t settings_offset);
// A process-wide variable elsewhere.
void register_unit_variable(UnitSetting kind, void* address);
// Called after the settings are converted (view state, densities, limit frames).
void add_unit_conversion_hook(void (*hook)());
// Applies g_file_scale to every registered setting.
void convert_unit_settings();

// Applies g_file_scale to apertures, tools and the elements of the unselected and selected
// tables; false (nothing changed, error 75 reported) when an aperture cannot be scaled.
bool convert_database();
// Converts the groups of a list in place; degenerate elements are removed with their counts.
void convert_region_chain(LIST_HOLDER* holder);
// Whether the unselected or selected table holds anything.
bool job_has_elements();

// Changes the display unit; when the unit system changes the job is converted (after "Convert
// existing data" when asked and there are elements; No is a cancel: nothing changes and the
// answer is false). A unit above 4 means the current system's default. False on failure or
// cancel (job unchanged).
bool set_units_convert(int unit, bool ask);
// Switches between fine (true) and coarse resolution, converting the job; false when refused.
// Nothing happens when the resolution is already the asked one.
bool set_database_resolution(bool fine);

// Installs the whole-job conversion as the foundation's unit-change hook and registers the
// settings with database lengths.
void install_database_units();
