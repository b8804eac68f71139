#pragma once
// The settings-store fields of the component commands.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
// Index of the separator chosen last for the centroid file: 0 tab, 1 comma, 2 semicolon,
// 3 space.
inline constexpr Setting<uint8_t> centroid_separator{4196};
// Component labels turn and mirror with their component when set; 0 keeps them horizontal
// (Setup > Preferences > Show Text Horizontally is checked while it is 0).
inline constexpr Setting<uint8_t> labels_follow_placement{3080};
// Select > Special > Area Range: the two limits, each an area in its own unit (the number as a
// float, the unit index plus one; 0 means no limit was ever set, an undefined unit).
inline constexpr Setting<float> area_range_low{4312};
inline constexpr Setting<float> area_range_high{4316};
inline constexpr Setting<uint8_t> area_range_low_unit{4320};
inline constexpr Setting<uint8_t> area_range_high_unit{4321};
} // namespace settings_field
