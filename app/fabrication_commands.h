#pragma once
// The fabrication rows of the main menu: Tools > Sort By Proximity > Using Distance (112) and
// Using Max( X, Y ) (114); Special Modules > Fill F-Polygonal Outlines (33049 to 33053) and
// Venting (33054 to 33060).
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

void register_fabrication_commands(CommandRouter& router,
                                   const std::function<QWidget*()>& parent);

// Sort By Proximity with the distance (false) or the larger of the X and Y distances (true).
void proximity_sort_command(bool use_max);
