#pragma once
// Setup VIA... of the Layers Table and Setup VIA Range... of the layer bar: the board layers a
// via layer crosses, picked in the board-layers list (preset with the span its name carries)
// and written in front of its name ("L%dL%d name"). User-interface thread only.

class QWidget;

// True when the layer's name took the picked span; false on Cancel or with "You need to pick a
// range of board layers" when fewer than two board layers were picked.
bool pick_via_span(int layer, QWidget* parent = nullptr);
