#pragma once
// What the Layers Table shows and does, without a window: its rows (one per layer, or one per
// board layer in board-layer mode), the eleven cells of a row, the edits of a cell through the
// layer setters (the Name column's "*" extension renames a run of layers), and the row
// operations: insert the selected rows before a layer, transfer or replicate several layers to
// a typed range, delete the layers of rows. User-interface thread only.

#include "database/EL_COUNTER.h"
#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"

#include <array>
#include <vector>

// Columns of the table.
enum LAYERS_TABLE_COLUMN {
    k_col_board_layer = 0,
    k_col_name,
    k_col_type,
    k_col_traces,
    k_col_pads,
    k_col_polygons,
    k_col_colour,
    k_col_visible,
    k_col_negative,
    k_col_scratch,
    k_col_fill,
    k_layers_table_columns
};
extern const char* const k_layers_table_titles[k_layers_table_columns];

// One board layer's record: the first and last layer with that number and their summed counts.
struct BOARD_LAYER_RECORD {
    int first = 0;
    int last = 0;
    ELEMENT_COUNTS counts;
};
using BOARD_LAYER_MAP = std::array<BOARD_LAYER_RECORD, 256>;
BOARD_LAYER_MAP build_board_layer_map();

class LAYERS_TABLE_ROWS {
public:
    explicit LAYERS_TABLE_ROWS(bool by_board_layer);

    bool by_board_layer() const { return by_board_layer_; }
    // Switches between layer and board-layer rows.
    void set_mode(bool by_board_layer) {
        by_board_layer_ = by_board_layer;
        rebuild();
    }
    // Rebuilds the board-layer map (board-layer mode) after layers changed.
    void rebuild();
    int row_count() const;
    // "1", "2", ...: the layer, or the board layer, of the row.
    CString row_label(int row) const;
    // The layers a row stands for: its layer, or the layers of its board layer.
    std::vector<int> row_layers(int row) const;
    // The layer whose name, type, colour and bits the row shows (0: an unused board layer).
    int shown_layer(int row) const;
    // The row that shows a layer; -1 in board-layer mode when the layer is not the first of its
    // board layer (its row shows another layer).
    int row_of_layer(int layer) const;
    // The row of a layer for the current-row choice (row 0 when no row holds it).
    int row_holding(int layer) const;
    bool row_has_data(int row) const;

    CString cell_text(int row, int column) const;
    // 1 or 0 for a check column, -1 for the others (and columns without values).
    int cell_check(int row, int column) const;
    // Columns without values in this mode (board layer and scratch in board-layer mode).
    bool column_has_values(int column) const;
    bool column_editable(int column) const;
    // Applies an edit through the setters; false (nothing changed) when the text is not a value
    // of the column.
    bool set_cell(int row, int column, const CString& text);
    bool set_check(int row, int column, bool on);

private:
    bool by_board_layer_;
    BOARD_LAYER_MAP map_;
    int offset_ = 0;
    int rows_ = 255;
};

// A name with the extension "*" given to a layer below the highest layer in use: when the
// names of every layer after it up to the highest start with its old base name, each of them
// and this layer keep their own extension under the new base name; otherwise this layer and
// every layer up to the highest get the new base name with their number as a two-digit
// extension. Any other name is a plain rename. Returns the number of layers renamed.
int rename_layer_with_wildcard(int layer, const char* name);

// "%d" or "%d-%d".
CString layer_range_text(int first, int last);
// The destination of n source layers typed as "l" (l..l+n-1) or "l-m" (at least n layers);
// false with "Destination range %s exceeds limits", "Destination range %s is too small" or the
// layer range message.
bool destination_range(int n, const char* text, int* first, int* last, CString* error);
// Transfers (or replicates) the i-th source layer onto the i-th destination layer; refuses
// overlapping replicates. Returns the number of layers moved, or -1 with the error text.
int transfer_layers(const std::vector<int>& sources, int first, bool replicate, CString* error);

// Insert Selection: the run of layers s..e (empty layers trimmed from both ends) moves before
// layer p; layers from p on make room. One undo step; returns the number of layers moved, 0
// when s equals p, -1 with "Not enough room after layer %d".
int insert_layers_before(int s, int e, int p, CString* error);

// The Path... button: what each choice makes of a layer name. Folders may end with a separator
// or not; '\\' and '/' are one separator and folder prefixes compare without case.
enum LAYER_NAME_PATH_CHOICE {
    k_path_strip = 0,        // the file-name part only
    k_path_relative_current, // the current folder's prefix removed
    k_path_relative_job,     // the job folder's prefix removed
    k_path_fill_in           // a name without a leading separator or drive gets the job folder
};
CString layer_name_path_changed(const CString& name, int choice, const CString& current_folder,
                                const CString& job_folder);
// Applies the choice to the names of the layers (empty names are left alone); returns the
// number of names changed.
int change_layer_name_paths(const std::vector<int>& layers, int choice,
                            const CString& current_folder, const CString& job_folder);

namespace settings_field {
// Point size of the Layers Table's font (Font size..., 7 to 20; 0: the system font).
inline constexpr Setting<uint8_t> layers_table_font_points{3980};
} // namespace settings_field
