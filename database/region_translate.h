#pragma once
// Moving one element group: the per-group step of translate_list (layer_operations.h).

#include "foundation/geometry_types.h"

struct REGION;

// Moves a group by an offset: a leaf's items and box, a text block's origin and strokes, a
// step-and-repeat block's nested list. Returns the number of elements moved (a text block counts
// as one).
int translate_region(REGION* region, lPOINT offset);
