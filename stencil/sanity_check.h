#pragma once
// The stencil sanity check and the storing of check markers. The check compares the two visible
// layers with data, the lower-numbered L1 (the pads) and L2 (the stencil openings): every opening
// must touch pads and sit on them (one pad: the opening's centre inside the pad's box and either
// one box inside the other, or the centres apart by at most the allowed fraction of the pad's
// width and height; several pads: every one inside the opening), and every pad must touch an
// opening. Shapes with holes take no part. Each problem is a point marker (layers L1 and L2) of
// the marker list, which then holds result kind 8 and opens in the navigator as "Stencil Check
// Problems"; an opening's centre is marked once. When nothing is wrong the user may stamp "NO
// PROBLEMS WERE FOUND - <date>" into the layer above the highest one in use. The compared layers
// never change. User-interface thread only.

#include <functional>

inline constexpr int k_stencil_check_marker_kind = 8;

// The check with the allowed centre offset in percent (0 to 100); the number of markers made
// (-1 when refused: not exactly two visible layers with data).
int check_stencil_against_pads(double percent);

// Whether the marker list holds the stencil check's markers (kind 8, at least one).
bool stencil_check_markers_present();

// Store Check Markers in Empty Layers: each distinct marker layer (group) gets its own layer of
// the lowest run of empty layers from 1 (layer 255 never used), lowest group first; every marker
// becomes a 40 mil target pad (D codes from 5000) at its location there, in one undo step, and
// "Markers stored in layer(s) %s" reports the run ("40-42", or "40" for one). The first layer of
// the run; 0 when nothing was stored ("Can't find an empty layer", "Can't find %d consecutive
// empty layers", or no D code).
int store_check_markers_in_empty_layers();
