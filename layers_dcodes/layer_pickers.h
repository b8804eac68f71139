#pragma once
// What the layer pickers list and select, without Qt: the rows of the layer list box, of the
// board-layer list and of the drill-layer list, the items of the layer combo box and which of
// them starts selected. The pickers themselves (layers_dcodes/ui/) show these rows; they change
// no layer data. Reads the layer descriptors and the element tables; user-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

#include <vector>

struct LAYER_PICKER_ROW {
    int layer = 0; // the layer, or the board-layer number of a board-layer row
    CString text;
    bool selected = false;
};

// "%2d) B%d (%s) %s": layer, board layer number, type abbreviation, full name.
CString layer_select_row_text(int layer);

// The rows of the layer list box over the candidates (ascending). With a single-choice layer,
// that layer's row is selected (the first row when it is not a candidate) and *candidates
// becomes that one layer. Otherwise every row but the excluded layer's is selected, or, when the
// preselect set (may be null) shares a layer with the candidates, only the preselected rows;
// *candidates becomes the selected layers.
std::vector<LAYER_PICKER_ROW> layer_select_rows(LAYER_CHOOSER_BASE* candidates, int single,
                                                int excluded, const LAYER_CHOOSER_BASE* preselect);

// One row per board-layer number used by layers 1 to 255 (ascending): "%d) %s" with the number
// and the first such layer's "(type)   name"; rows of numbers in `chosen` are selected.
std::vector<LAYER_PICKER_ROW> board_layer_rows(const LAYER_CHOOSER_BASE& chosen);

// The rows of the layers list dialog: which = 0 every layer 1 to 255 (rows of `set` selected);
// which > 0 the layers of `set` with the row of `which` selected. Entry text by `mode`
// (format_layer_map_entry).
std::vector<LAYER_PICKER_ROW> layer_list_rows(const LAYER_CHOOSER_BASE& set, int which, int mode);

// A layer that is visible, holds data and has a drill type (DRI, VIA, VID, PTH, NTH, BLI, BUR).
bool is_pickable_drill_layer(int layer);
// The pickable drill layers, entry mode 2; the first row selected. Empty when there are none.
std::vector<LAYER_PICKER_ROW> drill_layer_rows();
// The single text of a drill list without candidates.
inline constexpr const char* k_no_drill_layers = "There are no available drill layers";

// The items of a layer combo filled from a set: one per layer of the set in ascending order
// (layer 0 too when with_layer0); an empty set gives the single item of layer 1. *selected
// stays when it is listed, else becomes the first item's layer. The index of the selected item.
int layer_combo_items(const LAYER_CHOOSER_BASE& set, bool with_layer0, int* selected,
                      std::vector<int>* layers);

// The layer of a typed combo entry: the leading number of "12", " 12) name" or "Same" (0,
// only when layer 0 may be chosen). False for anything else or a number outside the range.
bool read_layer_entry(const char* text, bool with_layer0, int* layer);
