#pragma once
// Making the layers of one board layer the active (Visible) ones. User-interface thread only.

// Every layer 255 down to 1 becomes active exactly when its board layer number is board and the
// predicate (null: any) accepts it, or, with keep_unassigned, when it has no board layer (0).
// Returns the lowest layer of the board layer that passed; 0 when none.
int pick_layers_of_board_layer(int board, bool (*predicate)(int layer), bool keep_unassigned);
