#pragma once
// The option properties of the automation interface: the import, export and view options the
// option pages edit, read and written by a client at once (nothing is saved until the settings
// file is), as Boolean bits, lengths in the display unit, keywords and option lists. The
// design-rule options belong to the design-rule check and join with it.
// User-interface thread only.

#include "foundation/APP_SETTINGS.h"

#include <string>

namespace settings_field {
// Options only the automation interface sets: bit 0 origin at zero, bit 1 discard paths on
// import, bit 2 BTI environment comments in Gerber output, bit 3 knockout in Gerber output.
inline constexpr Setting<uint8_t> automation_option_flags{3881};
// The Gerber export knockout distance (database units, unsigned).
inline constexpr Setting<uint32_t> export_knockout_distance{3884};
// The resolution of the raster tools, 0.005 to 20; 0 (never set) stands for 1.
inline constexpr Setting<double> raster_resolution{3888};
} // namespace settings_field

inline constexpr uint8_t k_option_origin_at_zero = 0x01;
inline constexpr uint8_t k_option_discard_paths = 0x02;
inline constexpr uint8_t k_option_bti_env = 0x04;
inline constexpr uint8_t k_option_knockout = 0x08;

// The raster tools' resolution.
double raster_tool_resolution();

// A Gerber data format as the list "Left=2, Right=4, Absolute, English, ASCII, Trailing,
// 360-Degree" (flags as the format bytes keep them; code 0 ASCII, 1 EBCDIC, 2 EIA).
std::string data_format_text(uint8_t flags, int integer_digits, int decimal_digits, int code);

void install_option_automation_members();
