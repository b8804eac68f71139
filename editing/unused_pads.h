#pragma once
// Superfluous pads on copper layers.
//
// Select Unused Pads works on the copper the selected elements make on each board layer: the
// selected pads whose island (the elements whose areas touch or overlap, joined) holds nothing
// but pads of positive layers become the new selection. A trace, arc, polygon, routing path or a
// flash of a negative layer in the island makes its pads used; unselected elements do not count;
// selected scratch elements first clear the paint of lower sublayers of their layer, so copper they
// cut apart makes separate islands (a pad whose position they clear is not reported).
//
// Delete Pads (the vector method) works layer by layer on the picked layers: it finds stacked
// pads (a pad whose area lies inside the area of another pad; of identical pads at one place the
// last one in table order stays), unused pads (no trace or arc end within the pad's area grown by
// the pad gap) and centre-offset pads (of pads whose centres lie within the centre offset of each
// other the one with the largest aperture stays), and deletes them with undo, moves them to the
// destination layer or, with the destination Same, selects them. One undo step; "%d found".
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>

// The delete-pads settings (process globals, not in the settings file).
enum : uint8_t {
    DELETE_PADS_CLEAR_DESTINATION = 0x01,
    DELETE_PADS_IN_FRAME = 0x02,
    DELETE_PADS_TRANSFER = 0x04,
    DELETE_PADS_UNUSED = 0x08,
    DELETE_PADS_STACKED = 0x10,
    DELETE_PADS_CENTRE_OFFSET = 0x20,
    DELETE_PADS_CURRENT_DCODE = 0x40,
    DELETE_PADS_MILESTONE = 0x80,
};
struct DELETE_PADS_SETTINGS {
    uint8_t flags = 0x1c;
    int32_t pad_gap = 0;       // database units
    int32_t centre_offset = 0; // database units
    LAYER_CHOOSER_BASE layers; // the layer page's remembered set
};
extern DELETE_PADS_SETTINGS g_delete_pads;

// The number of unused pads selected; 0 when there are none (or no pads in the selection), -1
// when the step-and-repeat question was declined.
int select_unused_pads();

// Empties an operation's destination layer before the operation adds to it: every element of its
// element groups in both tables is deleted with undo records (blocks are left alone). Delete Pads,
// filleting and the soldermask consolidation share it.
void clear_destination_layer(int layer);

// Delete Pads over the layers with the settings; `destination` is the layer that transferred
// pads go to (0: selected on their own layer). The number of pads found.
int remove_pads(const LAYER_CHOOSER_BASE& layers, int destination);
