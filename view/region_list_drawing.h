#pragma once
// The recursive walk through which the view draws the element groups of a sublayer and the
// contents of text and step-and-repeat blocks. The walk enters the blocks, visits each copy of a
// step-and-repeat block whose moved box meets the view box (from copy (nx - 1, ny - 1) down to
// (0, 0), with that copy's offset in CURRENT_SR_OFFSET), prepares each element group for drawing,
// picks the item iterator that fits the group and calls the caller's item drawer for every item.
//
// User-interface thread only: the offset, the walk cursor, the current aperture and the view box
// are process-wide.

#include "foundation/geometry_types.h"

#include <cstdint>

struct LIST_HOLDER;
struct REGION;

// The view's render option bits.
constexpr uint32_t k_render_option_sr_frames = 0x01; // blocks drawn once, the view frames copies
extern uint32_t g_render_options;

// Set by prepare_region_for_drawing: the group's box lies wholly inside the grown view box, so
// that its items need no test of their own.
extern bool g_region_inside;
// The view box grown by half the current group's aperture extent and moved by minus the current
// step-and-repeat offset (item coordinates).
extern lRECT g_region_draw_box;
// While set, groups are drawn whatever the visibility of their layer (a render job draws the
// layers it chose); the element kind display filter still holds.
extern bool g_draw_hidden_layers;

// False when the group has no items, is not visible or lies outside the view; otherwise makes the
// group's aperture the current one, puts the walk cursor on its first item and sets
// g_region_inside.
bool prepare_region_for_drawing(REGION* region);

// Moves the walk cursor to the next item of the current group (the first one on the first call
// after prepare_region_for_drawing); false when none is left.
using ITEM_ITERATOR = bool (*)();
// The iterator of an element kind 0 to 5 with or without a step-and-repeat offset in force and
// with the region-inside flag set or clear (items outside the view are passed over when clear).
ITEM_ITERATOR region_item_iterator(int kind, bool offset, bool inside);

// Draws the item under the walk cursor, moved by CURRENT_SR_OFFSET.
using ITEM_DRAWER = void (*)();
// The item drawer of an element kind, or null when the kind is not drawn in this pass.
using DRAWER_LOOKUP = ITEM_DRAWER (*)(int kind);

// Draws every group of the list (a SUBLAYER or a block payload) through the lookup's drawers.
void draw_region_list(LIST_HOLDER* list, DRAWER_LOOKUP lookup);
