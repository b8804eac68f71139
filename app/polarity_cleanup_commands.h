#pragma once
// Fewer paint and scratch switches: Edit > Edit Selection > Paint And Scratch > Optimize (33431,
// enabled while a shown layer of the selection has a switch) and Raise To Top (33623, enabled
// while some layer's top selected part lies below its top unselected part); the layer bar's
// Paint And Scratch > Optimize (33796, the current layer); Edit > Paint And Scratch > Scratch
// Holes To Polygons... (33432: the layer choice "Scratch Hole Layers" preset with the layers
// that hold scratch parts, then layers_dcodes/layer_booleans.h). Each is one undo step, closed
// on every path; a run that changes nothing records nothing. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_optimize_polarity = 33431;
inline constexpr unsigned k_cmd_layer_optimize_polarity = 33796;
inline constexpr unsigned k_cmd_raise_to_top = 33623;
inline constexpr unsigned k_cmd_scratch_holes_to_polygons = 33432;

// The bodies (also for the automation members): Optimize over the selection, or the layer's.
int optimize_polarity_command();
int optimize_layer_polarity_command(int layer);

void register_polarity_cleanup_commands(CommandRouter& router, std::function<QWidget*()> parent);
