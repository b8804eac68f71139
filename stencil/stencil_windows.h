#pragma once
// The windows step of stencil generation: every selected pad (of the model's shape, when the
// model names one) is cut into a grid of windows separated by gaps, or by diagonal gaps, after
// the model's reduce/expand; the pieces replace the pad through the element operation engine
// (pending selected table, the pad deleted with an undo record). User-interface thread only.

#include "geometry/lPOLYGROUP_CHAIN.h"

struct APERTURE;
class STENCIL_MODEL;

// Runs the step over the selected elements.
void split_into_windows(STENCIL_MODEL& model);
// The windows of one pad of the aperture, centred on the origin and turned by the aperture's
// rotation; empty when the pad cannot be split (reduced to nothing, or nothing left).
lPOLYGROUP_CHAIN split_pad(STENCIL_MODEL& model, const APERTURE& aperture);
// Whether the X and Y counts are exchanged for a pad turned by the rotation: the angle taken
// modulo 180 lies strictly between 45 and 135 degrees.
bool windows_counts_swapped(double rotation);
