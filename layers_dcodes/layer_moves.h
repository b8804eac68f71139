#pragma once
// Moving whole layers in X and Y: the elements of both tables of each layer of a set are moved
// by one displacement in one undo step (the per-layer offsets are its payload, so Undo moves
// them back). User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

// Moves every layer of the set that holds elements by (dx, dy) in database units; nothing
// happens (and nothing is recorded) for (0, 0). Returns the number of layers moved and shows
// "%d layers moved".
int move_layers_by(int dx, int dy, const LAYER_CHOOSER_BASE& layers);
