#pragma once
// The stencil checks under Special Modules > Stencil Apertures: Ratios > Stencil Thickness...
// (34010), Area Ratio (34002), Surface Area Ratio (34013) and Aspect Ratio (34011); Sanity
// Check... (33911) with Display Check Results (33912) and Store Check Markers in Empty Layers
// (33935) on the markers it leaves; and the Check Point Tool (34109), whose boxes go to the
// stencil checkplot and whose end writes its file. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_stencil_thickness = 34010;
inline constexpr unsigned k_cmd_stencil_area_ratio = 34002;
inline constexpr unsigned k_cmd_stencil_surface_area_ratio = 34013;
inline constexpr unsigned k_cmd_stencil_aspect_ratio = 34011;
inline constexpr unsigned k_cmd_stencil_sanity_check = 33911;
inline constexpr unsigned k_cmd_stencil_display_check_results = 33912;
inline constexpr unsigned k_cmd_stencil_store_check_markers = 33935;
inline constexpr unsigned k_cmd_check_point_tool = 34109;

void register_stencil_check_commands(CommandRouter& router, std::function<QWidget*()> parent);

// Stencil Thickness: "Stencil Wall Thickness" on the kept thickness; a length above 0 is
// required. True when a new thickness was stored.
bool prompt_stencil_wall_thickness(QWidget* parent);
// Sanity Check: "Allowed Center Offset (Percent)" (0 to 100) on the kept value, then the check.
// The number of markers; -1 when cancelled or refused.
int on_stencil_sanity_check(QWidget* parent);
