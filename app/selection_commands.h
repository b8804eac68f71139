#pragma once
// The main frame's selection and active-element rows: Go > Active Element (First, Next,
// Previous), Go > Closest Active Element (Properties, Center Of Closest), Go > Center Of
// Selection, View > Selection > Properties, View > Info > Components Text (enabled while the
// document holds component text), and Select > Special by sizes and polarity with
// their prompts. The size thresholds
// asked for are kept in the settings for the next prompt, also in later runs. User-interface thread
// only.

#include "app/CommandRouter.h"
#include "foundation/APP_SETTINGS.h"

#include <cstdint>
#include <functional>

// Thresholds of the Select > Special prompts, in database units, kept in the settings (and
// converted with them when the database units change).
namespace settings_field {
inline constexpr Setting<int32_t> select_larger_than{3296};
inline constexpr Setting<int32_t> select_smaller_than{3300};
inline constexpr Setting<int32_t> select_range_low{3304};
inline constexpr Setting<int32_t> select_range_high{3308};
inline constexpr Setting<int32_t> select_diameter_larger_than{3312};
inline constexpr Setting<int32_t> select_diameter_smaller_than{3316};
inline constexpr Setting<int32_t> select_shorter_than{3320};
} // namespace settings_field

// Go > Center Of Selection: the crosshair to the middle of the selected elements of the visible
// layers, the view centred on it; a beep when nothing is selected.
void center_of_selection();

// Registers the rows with the frame's table; `focus_view` gives the keyboard back to the view.
void register_selection_commands(CommandRouter& router, std::function<void()> focus_view);
