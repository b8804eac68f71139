#pragma once
// The design-rule and netlist rows of the shell: Tools > Design Rules Check (Run Vector DRC...
// 33000, Run Raster DRC... 33001, Generate Histogram... 33091, Display Errors... 33111, Save
// Errors To File... 33283, Load Errors From File... 33284, Add Errors From File... 33599),
// Tools > Netlist (Show Short Circuits... 33558) and Special Modules > Calculate Copper Area
// (32847). The DRC errors window and the short-circuit point list of the result windows
// (analyses/result_windows.h) are filled here.
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_run_vector_drc = 33000;
inline constexpr unsigned k_cmd_run_raster_drc = 33001;
inline constexpr unsigned k_cmd_drc_histogram = 33091;
inline constexpr unsigned k_cmd_drc_display_errors = 33111;
inline constexpr unsigned k_cmd_drc_save_errors = 33283;
inline constexpr unsigned k_cmd_drc_load_errors = 33284;
inline constexpr unsigned k_cmd_drc_add_errors = 33599;
inline constexpr unsigned k_cmd_show_short_circuits = 33558;
inline constexpr unsigned k_cmd_calculate_copper_area = 32847;

void register_drc_commands(CommandRouter& router, std::function<QWidget*()> main_window);
