#pragma once
// Special Modules > Generate Polygon Outlines... (33092, "Replace elements with equivalent
// polygons"): the property sheet "Outlines" with the shared pages "Layer Selection" (the source
// layers, remembered while the job lasts, and the destination, "Same" replacing in place, with
// "Clear destination layers first"), "Options" (current D code, reference frame, milestone) and
// "Outlines Settings"; OK runs editing/outline_generation.h in one undo step, closed on every
// path. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_generate_polygon_outlines = 33092;

// The generation over the layers whose picked bit is set, with the kept parameters (the
// automation's GenerateOutlines): the number of elements outlined.
int generate_outlines_on_picked_layers();

void register_outline_generation_commands(CommandRouter& router, std::function<QWidget*()> parent);
