#pragma once
// The special selections that compare elements geometrically and the selection reports:
// View > Selection > D Codes... (33143) and NC Tools... (33144), the lists of what the selection
// uses; Select > By Intersection... (33281); and the rows of Select > Special that compare
// elements with other elements: Approx Duplicate Elements (33862, asks a tolerance, kept in the
// settings), Covered Elements (33567), Pads With Plated Holes (34040, asks the layer) and Off
// Center Pads in Two Layers (34042, the layer list "Pick Two Layers To Compare" that takes
// exactly two layers, passed in ascending order). Enabled while the job holds elements.
// User-interface thread only.

#include "app/CommandRouter.h"
#include "foundation/APP_SETTINGS.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_selection_dcodes = 33143;
inline constexpr unsigned k_cmd_selection_tools = 33144;
inline constexpr unsigned k_cmd_select_by_intersection = 33281;
inline constexpr unsigned k_cmd_select_covered = 33567;
inline constexpr unsigned k_cmd_select_approx_duplicates = 33862;
inline constexpr unsigned k_cmd_select_pads_with_plated_holes = 34040;
inline constexpr unsigned k_cmd_select_off_centre_pads = 34042;

// Approx Duplicate Elements' tolerance (database units), kept from one run to the next.
inline constexpr Setting<int32_t> k_approx_duplicate_tolerance{4276};

void register_comparison_selection_commands(CommandRouter& router,
                                         std::function<QWidget*()> parent);
