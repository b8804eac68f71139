#pragma once
// The options of the polygon command Add Round Chamfers, kept in the settings: the chamfer arc
// given by its radius (method 0) or by its largest distance from the vertex (method 1).

#include "foundation/APP_SETTINGS.h"

namespace settings_field {
inline constexpr Setting<VALUE_WITH_UNITS> round_chamfer_radius{4260}; // default 10 mil
inline constexpr Setting<VALUE_WITH_UNITS> round_chamfer_offset{4276}; // default 2 mil
inline constexpr Setting<int32_t> round_chamfer_method{4292};          // 0 radius, 1 offset
} // namespace settings_field
