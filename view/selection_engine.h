#pragma once
// The selection engine: selecting moves elements from the unselected table (0) through pending
// table 2 into the selected table (1); deselecting moves them from table 1 through pending
// table 3 into table 0. Items are relinked, never copied, and nothing is recorded for undo.
// Mode of an operation: 0 a new selection (everything deselected first), > 0 add, < 0 remove.

#include "database/LAYER_CHOOSER_BASE.h"
#include "geometry/geometry_types.h"

// The layers an operation works on: the current layer alone, or (all-layers scope) every
// active layer with data.
LAYER_CHOOSER_BASE operation_layer_set();

// Selects, adds or removes the elements of the layers that pass the D-code filter, the
// selection filter and the frame (frame mode 0 window, 1 touching window, 2 line; a null frame
// tests every element: the global selection). Step-and-repeat blocks and what they hold are
// never selected this way. Unless quiet, the status line shows the change. The number moved.
int select_by_frame(int mode, const LAYER_CHOOSER_BASE& layers, const END_PTS* frame,
                    int frame_mode, bool quiet);
// Select > Global: select_by_frame without a frame over operation_layer_set.
int select_global(int mode);
// Merges pending table 2 into table 1 (select) or table 3 into table 0; the number merged.
int commit_selection_change(bool select);
