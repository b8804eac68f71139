#pragma once
// The flashed pads of a layer as simple pad records (collect_layer_pads) and, for the raster
// analyses, as flash records.

#include "view/PAD_DESCRIPTION.h"

#include <vector>

// Every pad of the layer's unselected and then (when that walk was not abandoned) selected
// elements that lies in a paint sublayer and whose aperture has a non-zero width and height,
// step-and-repeat copies expanded (the copy's offset added to the position), in walk order, made
// by make_simple_pad. Within a group the pads are taken up to the first that is not simple
// (kind 4). Empty for a layer outside 1 to 255.
std::vector<LAYER_PAD> collect_layer_pads(int layer);

// One pad as placed: its description with the step-and-repeat offset of the copy added to the
// position. The group and item stay owned by the database.
using FLASH_RECORD = PAD_DESCRIPTION;

// collect_layer_pads as flash records.
std::vector<FLASH_RECORD> collect_flashes(int layer);
