#pragma once
// Drawing of a placed component: the polygons of its footprint outlined (the first pin filled
// when pin 1 is rendered filled), and, once the footprint measures more than 25 pixels across
// its smaller side, its label segments: thin lines, the outline list 2 pixels wide from 125
// pixels on. Through the drawing record's writers, moved by a step-and-repeat offset
// (database units). User-interface thread only.

#include "foundation/geometry_types.h"

struct COMP_ITEM_BASE;

// Pin-1 rendering of the settings: 0 pin labels as text, 1 the first pin filled, 2 nothing.
constexpr int k_pin1_as_text = 0;
constexpr int k_pin1_filled = 1;

void draw_component(const COMP_ITEM_BASE& item, const lPOINT& offset);
