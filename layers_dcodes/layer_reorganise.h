#pragma once
// Reorganisations that rewrite many layer numbers at once: compacting the loaded layers, ordering
// them by board layer and typing layers from their names. Each is one undo step through
// permute_layers (layer_data_ops.h), which gives back elements, descriptors and order; a call
// that changes nothing records nothing and never clears the undo history. The callers refresh
// the layer bar and the view. User-interface thread only.

#include <array>
#include <cstdint>

// Where compact_layers would move each layer of first..last: from the first empty layer below
// the highest layer in use, every loaded layer goes down onto the next free place. The count
// of empty layers removed is returned through removed; an all-zero map when nothing would move.
std::array<uint8_t, 256> compact_layers_map(int first, int last, int* removed);
// Compacts first..last; returns the number of empty layers removed (0: nothing changed).
int compact_layers(int first, int last);
// Compacts 1 to the highest layer in use with the report "%d layers compacted".
int compact_job_layers();

// The places of ordering by board layer: the layers 1 to the highest in use, grouped by board
// layer number 1 to 255 and then 0 (only numbers some loaded layer has), each group in layer
// order, from layer 1 up. Layers of a board layer number no loaded layer has keep no place.
std::array<uint8_t, 256> board_layer_order_map();
// Orders the layers by board layer; returns the number of layers that changed place. Shows
// the count, or "Layers are already ordered".
int order_layers_by_board_layer();

// Every named layer takes the type its name suggests (layer_type_from_file_name) when that is a
// type and differs; returns the number of types changed, with the report.
int guess_layer_types_from_names();
