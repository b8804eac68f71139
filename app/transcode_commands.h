#pragma once
// The menu rows that move elements from D code to D code: Edit > Edit Selection > Transcode...
// (Ctrl+T: the selection onto one chosen D code), Scale... and Swell... (the selection resized,
// its apertures resized or transcoded with it), Setup > Unique Shapes... (D codes of equal
// apertures merged, through "Similar Shapes Consolidation"), Edit > Edit Selection > Special >
// Convert Circles To Pads... and Special Modules > Pads To Holes... and Holes To Pads... (over the
// layers picked in the layers list). User-interface thread only.

#include "app/CommandRouter.h"

#include <cstdint>

void register_transcode_commands(CommandRouter& router);

// Ctrl+T's steps after its D-code prompt: the chosen D code becomes current and the selection
// moves onto it. False when the prompt was cancelled.
bool transcode_selection_command();
// Unique Shapes: the dialog over the kept parameters, then the consolidation. False when the
// dialog was cancelled.
bool unique_shapes_command();
// Edit > Edit Selection > Scale... and Swell...: the dialog over the kept parameters, then the
// scale or swell of the selection. False when the dialog was cancelled or the command refused.
bool scale_command();
bool swell_command();
// Convert Circles To Pads: the question "Include D Code width also?" (Cancel ends), then the
// conversion of the selection.
bool convert_circles_command();
// Pads To Holes (direction 1) and Holes To Pads (0): the layers list over the active layers with
// data, the current layer chosen, then the conversion. False when cancelled.
bool pads_and_holes_command(uint8_t direction);
