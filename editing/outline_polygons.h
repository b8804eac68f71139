#pragma once
// Elements replaced by the polygons of their area: Convert To Polygons (each selected element
// becomes the polygons of its own outline, in its place, with its custom properties) and Replace
// With Merged Polygons (the selected elements of a layer, or of all layers of one board layer,
// become the polygons of their merged area: paint united and scratch cut out, in sublayer
// order). Text blocks and step-and-repeat blocks are left as they are; so is an element without
// area (a flash of a zero-size aperture).
//
// Both run over the shown selected table like every element operation: the replaced elements
// are recorded for undo and deleted, the new polygons wait in the pending selected table for the
// caller, which brackets the run with the edit (one undo step) and commits or returns the
// pending tables. The merge reads and merges first and changes nothing before the merged area
// is complete, so an error or a user abort (USER_CANCEL_EXCEPTION) during the merge leaves the
// job as it was. User-interface thread only.
//
// Per board layer: layers are grouped by their board layer number in layer order; the result
// goes to the first layer of the group. Layers of one group whose polarity (Negative state)
// differs are made positive first, inside the box of all their outlines grown by 1000 units;
// the result then goes to the first positive layer of the group, so that it shows as it did.

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <vector>

// The selected, shown elements held in text blocks or step-and-repeat blocks.
bool selection_has_blocks();

// Convert To Polygons over the selection; returns the number of elements converted and adds
// the number of polygons made to `made`.
int convert_selection_to_polygons(int& made);

struct MERGE_COUNTS {
    int merged = 0;   // elements replaced
    int polygons = 0; // polygons made
};

// Replace With Merged Polygons over the selection (per board layer when asked).
void merge_selection_into_polygons(bool per_board_layer, MERGE_COUNTS& counts);

// Convert O-type Pads to Traces: every selected flash of an obround (shape O) aperture whose
// sizes differ becomes a draw with a round aperture of the smaller size, centred on the flash
// along its longer side, of the length that brings its round ends to the obround's ends. The
// flashes are recorded for undo and deleted; the draws wait in the pending unselected table.
// Returns the number converted; a D code that cannot be made stops the conversion (what was
// converted so far stays pending for the caller).
int convert_o_pads_to_traces();

// The negative area of a chain inside a frame: the frame minus the chain. Throws "Frame has 0
// dimensions" for an empty or flat frame.
lPOLYGROUP_CHAIN invert_within_frame(const lPOLYGROUP_CHAIN& chain, const lRECT& frame);
