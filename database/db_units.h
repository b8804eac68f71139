#pragma once
// Size and coordinate limits of database units: every coordinate or size lies within
// +/-1,000,000,000 units. The unit state itself (RESOLUTION, METRIC_UNITS, the user unit and
// its factor) is foundation/units.h.

#include <cstdint>

#include "foundation/units.h"

inline constexpr int32_t k_max_db_magnitude = 1000000000;

// 0 to 1,000,000,000 taken as an unsigned value, so negatives fail.
inline bool is_valid_size(int32_t v) {
    return static_cast<uint32_t>(v) <= 1000000000u;
}
inline bool is_positive_size(int32_t v) {
    return v >= 1 && v <= 1000000000;
}
