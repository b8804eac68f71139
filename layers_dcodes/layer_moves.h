#pragma once
// Moving whole layers in X and Y: the elements of both tables of each layer of a set are moved
// by one displacement in one undo step (the per-layer offsets are its payload, so Undo moves
// them back). User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"

#include <utility>
#include <vector>

// Moves every layer of the set that holds elements by (dx, dy) in database units; nothing
// happens (and nothing is recorded) for (0, 0). Returns the number of layers moved and reports
// it with the common offset.
int move_layers_by(int dx, int dy, const LAYER_CHOOSER_BASE& layers);
// Moves each listed layer that holds elements by its own offset (a zero offset and a layer
// listed again are skipped), all in one undo step, and reports (report_layers_moved). The
// number moved.
int move_layers_by_offsets(const std::vector<std::pair<int, lPOINT>>& moves,
                           const lPOINT* common = nullptr);
// One layer: "Layer %d moved by (x, y)"; otherwise the count ("%d layers moved", or "moved by
// (x, y)" with the common offset when given).
void report_layers_moved(int count, const std::vector<std::pair<int, lPOINT>>& moved,
                         const lPOINT* common);

// Centre To Frame: each visible layer with data from first to last centred in the frame on its
// own (together false), or all of them moved by the one offset that centres the union of the
// visible layers' data in the frame. The number of layers moved.
int center_layers_in_frame(int first, int last, bool together, const lRECT& frame);
// Centre To Layers: the layer moved by the centre of the other visible layers' data minus the
// centre of its own; error 103 (no data in the layer) or 104 (none in the others) and -1; 0
// with "Current layer is already centered" when the centres agree.
int center_layer_to_layers(int layer);
