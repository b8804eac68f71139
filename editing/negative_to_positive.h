#pragma once
// Negative layers made positive without changing what they show: elements wholly outside the
// board outline are deleted (one undo step), then (a second undo step) every part of the layer
// moves one sublayer number up, so that former paint becomes scratch and former scratch paint,
// the board outline becomes a paint polygon in sublayer 1 under them, and the Negative state is
// cleared. The board outline is the largest polygon of the board-outline layers (type BOL), else
// the job frame's rectangle. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "geometry/lPOLYGROUP.h"

#include <memory>

// The outline the conversion uses; throws "Frame is empty. You need a frame or board outline
// layer" when there is neither.
std::unique_ptr<lPOLYGROUP> negative_conversion_outline();

// The chosen layers that are negative and active, converted; the number converted. None: the
// status line says "There are no negative layers to process" and nothing changes. Reports "%s
// converted to positive" with the set's description.
int convert_negative_to_positive(LAYER_CHOOSER_BASE set);
