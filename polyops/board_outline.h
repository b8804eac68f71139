#pragma once
// The board outline as one polygon: a single polygon element of the set's first layer, or the
// traces and arcs of the board-outline layers (type BOL) linked into closed polygons, the largest
// of them taken when it is a real area and not a sliver. User-interface thread only;
// allocation failure throws std::bad_alloc (nothing is left allocated).

#include <memory>

class lPOLY;
class lPOLYGROUP;
class LAYER_CHOOSER_BASE;

// Null for an empty set. When the set's first layer holds exactly one polygon element in the
// unselected and selected tables together, a copy of its outline. Otherwise the traces and arcs
// of every BOL layer linked with a gap tolerance of 3 mils; of the closed polygons the first of
// largest absolute area, when the largest circle inside it covers at least 5 % of its area;
// else null.
std::unique_ptr<lPOLY> board_outline_polygon(const LAYER_CHOOSER_BASE& set);

// The polygon element of largest outline area on the board-outline layers (type BOL), unselected
// and selected tables; the first of equal ones. Null when those layers hold no polygon element.
// The pointer lives until the element database changes.
const lPOLYGROUP* largest_board_outline_element();
