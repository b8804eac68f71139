#pragma once
// The rows of the pad-pattern, component validation and element measure commands:
// Components > Validate Components (33936), Validation Options... (33988), Find Similar
// Footprints (34048), Convert Footprints to Components... (34069: asks for the designator prefix,
// enabled while pads are selected), Select > Special > Area Range... (34112) and Special Modules
// > Validate Ratios... (34075). The prompting handler of Pad Spacing Correction is here too,
// reached by no row. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

inline constexpr unsigned k_cmd_validate_components = 33936;
inline constexpr unsigned k_cmd_validation_options = 33988;
inline constexpr unsigned k_cmd_find_similar_footprints = 34048;
inline constexpr unsigned k_cmd_convert_footprints = 34069;
inline constexpr unsigned k_cmd_area_range = 34112;
inline constexpr unsigned k_cmd_validate_ratios = 34075;

class QWidget;
void register_landing_commands(CommandRouter& router, std::function<QWidget*()> parent);

// "Reference Designator Prefix", then the conversion; the number of components made.
int prompt_convert_footprints_to_components();
// "Desired Pad to Pad Spacing" on the kept spacing, then the correction; the number made.
int prompt_correct_pad_spacing();
// Area Range: the "Range of Areas" dialog, then the selection; -1 when cancelled.
int area_range_command(QWidget* parent);
// Validate Ratios: the ratio dialog, the selection and its report; -1 when cancelled or
// refused.
int validate_ratios_command(QWidget* parent);
