#pragma once
// Select > Special > Pads With Plated Holes and Off Center Pads in Two Layers: pads compared with
// other layers through their outline polygons. Both replace the selection. Reads the element,
// D-code and tool tables; user-interface thread only.

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <vector>

struct REGION;

// The outlines (holes left out) of the layer's paint pads in both tables, one group per pad at
// its position; pads whose aperture has no extent in one direction, or whose outline is made of
// several groups, are left out.
lPOLYGROUP_CHAIN pad_outlines_of_layer(int layer);
// The layer's type is DRI or PTH.
bool is_plain_drill_layer(int layer);
// For the component commands' walk: the reference points (with step-and-repeat copies) of a pad
// group are appended to the list, except for drill-tool apertures of tools that are not Plated;
// other kinds are passed over. Always continues the walk (true).
bool collect_drill_hits(const REGION* group, std::vector<lPOINT>& points);

// Selects the paint pads of the layer whose position lies inside a pad of the layer that holds
// a plated hole (plated or via tool) of a DRI or PTH layer, or of a via layer whose span (from
// its name) includes the layer's board layer. "There are no plated holes" and -1 when there is
// none (the selection unchanged); else the number selected.
int select_pads_with_plated_holes(int layer);
// Selects the pads of A and B that overlap a pad of the other layer (of several A pads the one
// with the smallest area) whose outline box centre lies more than 2 units away in x or y. The
// number selected.
int select_off_centre_pads(int layer_a, int layer_b);
