#pragma once
// The outline of the selection that the Move and Copy tools (32831, 32862) drag with the cursor
// between their clicks: the edit tracker's dragged selection outline. One selected element (not
// a step-and-repeat block) shows its own outline; several, or one without an outline, show the
// box of the selection. The outline follows the cursor translated by (cursor - reference point).
// Process-wide state (the tracker's); user-interface thread only.

#include "foundation/geometry_types.h"

#include <memory>

class lPOLYGROUP_CHAIN;

// Shows (non-null) or hides the outline that follows the cursor; hiding drops it.
void set_dragged_outline(std::shared_ptr<const lPOLYGROUP_CHAIN> outline, lPOINT reference);

// Starts dragging the selection's outline: the reference point is the crosshair, or the lower
// left corner of `box` (the selection's box when null) when from_cursor is false. Nothing is
// shown for an empty selection.
void start_selection_drag(const lRECT* box, bool from_cursor);
