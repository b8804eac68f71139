#pragma once
// The Tools > Drill rows of the main menu: Show Path... (33724, ticked while the drill path is
// shown; a second use closes it), Proximity Sort LL... (33725), Serpentine Sort... (33726),
// Serpentine Sort X... (33858), Serpentine Sort Y... (33859) and Proximity Sort UL... (33924).
// Each asks for the layers in the layer list dialog first. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

void register_drill_commands(CommandRouter& router, const std::function<QWidget*()>& parent);

// Whether the markers navigator shows the drill path.
bool drill_path_is_shown();
// Show Path: closes a shown drill path, else asks for the layers and shows their path.
void show_drill_path_command();
// The sorts: asks for the layers, sorts them by the method and shows the result.
bool sort_drill_holes_command(int method);
