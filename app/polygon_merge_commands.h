#pragma once
// Edit > Edit Selection > Convert To Polygons (33435: each selected element replaced by the
// polygons of its outline), Replace With Merged Polygons (33242: the selected elements of each
// layer replaced by the polygons of their merged area) and ...Per Board Layer (33258: merged per
// board layer into its first layer); Edit > Region Clipping... (34085) and Edit > Layer Boolean
// Ops > OR (Union)... (34090), AND (Intersection)... (34091), MINUS (Difference)... (34092):
// the "Pick Layers" two-layer picker over the active layers with data, then the layer Boolean of
// layers_dcodes/layer_booleans.h, the first layer receiving the result; Edit > Convert Negative
// To Positive... (33653: "There are no negative layers", else the "Convert To Positive" layer
// choice preset with the negative layers with data, then editing/negative_to_positive.h in two
// undo steps, enabled while a negative layer holds data).
//
// Each command is one undo step; an error or an abort closes the step on every path (the merge
// changes nothing before its area is complete). The selection commands are enabled while the
// selection is in use and shown, the layer commands while two layers or more hold elements.
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_convert_to_polygons = 33435;
inline constexpr unsigned k_cmd_replace_with_merged_polygons = 33242;
inline constexpr unsigned k_cmd_merged_polygons_per_board_layer = 33258;
inline constexpr unsigned k_cmd_region_clipping = 34085;
inline constexpr unsigned k_cmd_layer_or = 34090;
inline constexpr unsigned k_cmd_layer_and = 34091;
inline constexpr unsigned k_cmd_layer_minus = 34092;
inline constexpr unsigned k_cmd_negative_to_positive = 33653;
inline constexpr unsigned k_cmd_o_pads_to_traces = 33835;

// Runs an edit of the selection in one undo step (wait cursor, busy guard, edit bracket): the
// pending elements are committed when the body returns (with commit_to_selected, all of them
// into the selected table) and returned when it throws; the step is closed on every path.
void run_selection_edit(const std::function<void()>& body, bool commit_to_selected = false);

// The bodies of the commands (also for the automation members): the number of elements
// converted; false when the user stopped at the block warning.
int convert_to_polygons_command();
// Edit > Edit Selection > Special > Convert O-type Pads to Traces (33835): "%d %s %s" with "pad"
// and "converted to traces".
int o_pads_to_traces_command();
bool merged_polygons_command(bool per_board_layer);
// The layer Booleans by command id with the two layers, reported as the menu reports them;
// the count the operation handed back (0 when it failed or changed nothing).
int layer_boolean_command(unsigned command, int first, int second);

void register_polygon_merge_commands(CommandRouter& router, std::function<QWidget*()> parent);
