#pragma once
// The view's distance readout: the Distance Measurement Tool (33030, key D) and View > Distance >
// From Edge (33032). Starting the tool, and each of its clicks, anchors the readout at the
// crosshair: a line runs from the anchor to the cursor, a marker sits at the anchor and the
// Position bar shows the line's dx and dy ("dx:", "dy:"). With From Edge on, the anchor is the
// outline of the element picked at the crosshair instead: the line runs from the outline's point
// nearest to the cursor (none while the cursor is inside it); with nothing picked, or an element
// without an outline, error 36 ("Element has no outline") is reported and the readout stays off.
// Ending the tool ends the readout. Measuring: a click anchors the readout and the next click
// measures from it (then anchors anew there, unless the anchor is an edge), or a press dragged
// to a release measures from the press to the release; either way the status line shows
// "Distance: <d>  dx: <dx>  dy: <dy>" in the current units. The overlay is the edit tracker's
// closest-element distance. Process-wide state; user-interface thread only.

#include "view/distance_mode.h"

#include <memory>

class lPOLYGROUP_CHAIN;

// Turns the readout off, or on: from `outline` when one is given; else from the element picked at
// the crosshair when From Edge is on (false with error 36 when there is none with an outline),
// else from the crosshair. The Position bar's delta display follows.
bool set_distance_anchor(bool on, std::shared_ptr<const lPOLYGROUP_CHAIN> outline = nullptr);

// Flips From Edge; a readout being shown starts again at the crosshair under the new rule.
void toggle_distance_from_edge();

// Registers the tool's start, click and end with the view (idempotent).
void install_distance_tool();
