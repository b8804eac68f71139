#pragma once
// Database units: the least the aperture and tool code needs of the unit settings. One database
// unit is 0.1 or 1 microinch (English) or 1 or 10 nanometres (metric); RESOLUTION is 1000 (fine)
// or 100 (coarse). Every coordinate or size lies within +/-1,000,000,000 units.

#include <cstdint>

extern int32_t RESOLUTION;
extern uint8_t METRIC_UNITS;

inline constexpr int32_t kMaxDbMagnitude = 1000000000;

// 0 to 1,000,000,000 taken as an unsigned value, so negatives fail.
inline bool is_valid_size(int32_t v) {
    return static_cast<uint32_t>(v) <= 1000000000u;
}
inline bool is_positive_size(int32_t v) {
    return v >= 1 && v <= 1000000000;
}

// Database units per inch in the current system and resolution.
double db_units_per_inch();
inline double db_units_per_mil() {
    return db_units_per_inch() / 1000.0;
}

// The display unit: 0 inch, 1 mil, 2 cm, 3 mm, 4 micron.
int current_user_unit();
void set_current_user_unit(int unit);
// Database units per display unit.
double user_unit_factor();
// Decimals shown for lengths in the display unit.
int user_unit_decimals();
