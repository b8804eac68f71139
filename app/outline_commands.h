#pragma once
// The main frame's commands on element outlines: Select > Special > Small Area... (33850: the
// area prompt "Area Smaller Than", then the elements whose outline covers less) and Invalid
// Polygons (34044: the polygons whose rings cross or touch), and Edit > Shave Pads > Shave
// Selected... (33916, enabled for two pads or a pad and a trace or arc of one layer: the "Gap"
// prompt, then the pad, and a pad partner, replaced by its outline cut back to the gap) and
// Shave Pads vs Trace... (34058: the "Gap" prompt, then scratch polygons that cut the selected
// pads back from the one selected trace), each in one undo step. The answers are kept in the
// settings for the next prompt, also in later runs. Refusals are shown as errors and change
// nothing; a cancelled prompt is silent. User-interface thread only.

#include "app/CommandRouter.h"
#include "foundation/APP_SETTINGS.h"

#include <cstdint>

inline constexpr unsigned k_cmd_small_area = 33850;
inline constexpr unsigned k_cmd_invalid_polygons = 34044;
inline constexpr unsigned k_cmd_shave_selected = 33916;
inline constexpr unsigned k_cmd_shave_pads_vs_trace = 34058;

namespace settings_field {
// The Small Area threshold in database units squared (follows a change of database units).
inline constexpr Setting<double> small_area_below{4164};
// The Shave Pads vs Trace gap in database units.
inline constexpr Setting<int32_t> shave_gap{4172};
} // namespace settings_field

// Shave Pads vs Trace after its prompt: the selection's pads shaved back from its trace by the
// gap. False with the refusal shown when the selection is not pads and one trace of one layer,
// or (as information) when the pads are already at the gap.
bool shave_pads_vs_trace(int32_t gap);
// Shave Selected after its prompt. False with the refusal shown: not two pads or a pad and a
// trace of one layer, "Pad shape is too complex", "Gap is already large enough (%s)" with the
// present distance.
bool shave_selected(int32_t gap);

void register_outline_commands(CommandRouter& router);
