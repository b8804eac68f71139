#pragma once
// The flashed pads of a layer as records for the raster analyses.

#include "analyses/PAD_DESCRIPTION.h"

#include <vector>

// One pad as placed: its description with the step-and-repeat offset of the copy added to the
// position. The group and item stay owned by the database.
using FLASH_RECORD = PAD_DESCRIPTION;

// Every pad of the layer's unselected and then (when that walk was not abandoned) selected
// elements that lies in a paint sublayer and whose aperture has a non-zero width and height,
// step-and-repeat copies expanded, in walk order. Within a group the pads are taken up to the
// first that has no description. Empty for a layer outside 1 to 255.
std::vector<FLASH_RECORD> collect_flashes(int layer);
