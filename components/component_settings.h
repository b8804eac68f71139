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
} // namespace settings_field
