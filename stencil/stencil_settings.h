#pragma once
// The settings-store fields of the stencil pages and the stencil models. Lengths are in
// database units. The ten value texts are zero-terminated normal forms (at most 14 characters)
// in 15-byte slots.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
// Gap between window segments.
inline constexpr Setting<int32_t> windows_gap{620};
// Segments per side in X and Y (1 to 1000).
inline constexpr Setting<int32_t> windows_num_x{624};
inline constexpr Setting<int32_t> windows_num_y{628};
// Bits: 0x01 windows use diagonal gaps, 0x02 reduce/expand is asymmetrical, 0x10 pairs face
// out, 0x20 round the corners, 0x40 variant Split, 0x80 variant Rounded.
inline constexpr Setting<uint8_t> stencil_flags{632};
// Corner radius of the rounded-corners page.
inline constexpr Setting<int32_t> rounded_radius{768};
// Bit 0x01: the Rounded variant of the inverted homebase is Simple (one arc).
inline constexpr Setting<uint8_t> stencil_flags2{1512};
// 0 crosshatch, 1 ascending, 2 descending.
inline constexpr Setting<uint8_t> windows_diagonal_mode{1513};
} // namespace settings_field

namespace stencil_flag {
inline constexpr uint8_t diagonal_gaps = 0x01;
inline constexpr uint8_t asymmetrical = 0x02;
inline constexpr uint8_t facing_out = 0x10;
inline constexpr uint8_t round_corners = 0x20;
inline constexpr uint8_t split = 0x40;
inline constexpr uint8_t rounded = 0x80;
inline constexpr uint8_t simple = 0x01; // in stencil_flags2
} // namespace stencil_flag

// Slots of the stencil value texts.
enum STENCIL_VALUE_SLOT : int {
    STENCIL_SLOT_SYMMETRICAL = 0,
    STENCIL_SLOT_LEFT = 1, // outward in pair mode
    STENCIL_SLOT_RIGHT = 2, // inward in pair mode
    STENCIL_SLOT_BOTTOM = 3,
    STENCIL_SLOT_TOP = 4,
    STENCIL_SLOT_HOMEBASE_NOSE = 5,
    STENCIL_SLOT_HOMEBASE_SHOULDER = 6,
    STENCIL_SLOT_INVERTED_NOSE = 7,
    STENCIL_SLOT_DEPTH = 8,
    STENCIL_SLOT_FEET = 9,
    STENCIL_SLOT_COUNT = 10
};

// The text of a slot of g_app_settings, and storing one (a text longer than 14 characters is
// refused with false and the slot left unchanged).
CString stencil_value_text(int slot);
bool set_stencil_value_text(int slot, const char* text);
