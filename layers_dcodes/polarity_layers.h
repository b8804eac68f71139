#pragma once
// Paint and scratch parts of layers: the queries the layer menus need (switch counts, the
// polarity text, runs of layers of one board layer) and the commands that separate a layer of
// several polarity parts into consecutive layers of one part each, or combine a run of layers of
// one board layer into one layer of several parts. A layer's parts are its sublayers in tables 0
// and 1: odd numbers paint, even numbers scratch, both inverted by the layer's Scratch bit.
//
// Separating and combining move whole parts between layers and rewrite descriptors in one undo
// step (element images and the descriptors of every layer), so Undo gives back exactly the
// parts, names and layer order there were: parts fused by a combine come back apart. The
// selection is given back to the unselected table first. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

#include <vector>

// Polarity changes between neighbouring parts of the layer (parts of both tables with one
// number count once).
int layer_switch_count(int layer);
// The first part (lowest number of tables 0 and 1) has an even number.
bool layer_starts_with_scratch(int layer);
// "P S P": one letter per run of equal raw polarity; after eleven letters " ..." ends it.
CString layer_polarity_text(int layer);
// Some layer has a switch or starts with scratch.
bool any_layer_needs_separation();
// The run of neighbouring layers around the layer with its board layer number, Negative bit and
// data. With inactive, the layer must be active and an inactive neighbour ends the run and is
// stored there (0: none). Empty (first > last) for a layer that fails the test.
LAYER_RANGE board_layer_run(int layer, int* inactive);
// Some layer and the one below it are active with data and share a board layer number.
bool has_combinable_layers();
// "2-3, 6-8".
CString layer_ranges_text(const std::vector<LAYER_RANGE>& ranges);

// Separates the layer: the number of layers it occupies afterwards (1 when it was only
// normalised), -1 when refused (error 194: not enough layers).
int separate_one_layer(int layer);
// Separates every layer with a switch; the number of layers separated, -1 when refused (error
// 149). Reports "Separated %s".
int separate_all_layers();
// Combines the board-layer run of the layer into its first layer: the number of layers
// combined, -1 when refused (an invisible layer in the run and the user said No, or no run).
int combine_at_layer(int layer);
// Combines every run of more than one layer; returns the number of runs. Reports "Combined: %s".
int combine_all_board_layers();

// Expose Scratch: when the layer's first part in the unselected table is scratch, a paint
// rectangle (that part's box grown by the apertures and by 10 mil on every side) is put beneath
// it as part 1, committed as one undo step, and "Exposed layer %d" shown. 1 when added, else 0.
int expose_scratch(int layer);
