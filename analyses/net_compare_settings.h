#pragma once
// The settings fields of net compare and its error browser.

#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"

namespace settings_field {
// Bit 1 FlagOnlyNUT, 2 UsePadCenter, 4 MismatchedNCs, 8 REFInconsistencies.
inline constexpr Setting<uint8_t> net_compare_options{4228};
// The error browser's "View only outer layers".
inline constexpr Setting<uint8_t> net_compare_outer_only{4229};
inline constexpr Setting<VALUE_WITH_UNITS> net_compare_tolerance{4232}; // to 4247
} // namespace settings_field
