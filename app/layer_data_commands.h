#pragma once
// The main menu's rows that change whole layers: Edit > Delete Current Layer (All, Traces Only,
// Pads Only, Polygons Only) and Edit > Layers Stackup (Combine By Board Number, Transfer,
// Replicate and Swap of the current layer, Move Up and Move Down of the loaded run from the
// current layer). The operations live with the layer data operations; this binds them to their
// command ids.

#include "app/CommandRouter.h"

void register_layer_data_commands(CommandRouter& router);
