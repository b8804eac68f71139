#pragma once
// What the D Codes setup table's grid shows and how its columns sort: the eight header texts,
// the text of each cell of a D code's row and the comparison of two cells of one column. The
// grid (layers_dcodes/ui/DC_GRID.h) holds no D-code data of its own beyond these texts.
// Reads the D-code table; user-interface thread only.

#include "platform/CString.h"

struct DIX_DESC;

inline constexpr int k_dcode_grid_columns = 8;

// "D Code", "Shape", "      X     ", "      Y     ", "  Traces  ", " (Arcs) ", "   Pads   ",
// " Angle" (the blanks widen the columns sized to their content).
const char* dcode_grid_header(int column);
// Column 0: "D%d", "*D%d" when used. 1: the shape letter. 2, 3: X and Y by shape (empty for
// blanked and undefined; a fill's X as a number and Y "Auto", "POEX" or "POIN"; "D%d" for the
// drawn target's Y, "T%d" for the NC tool's, a number for a Y that is not a length, else
// lengths in the user unit). 4..6: traces plus arcs, arcs and pads, empty when the D code is
// unused. 7: the rotation text (empty where X and Y carry no angle: blanked, undefined, fill).
CString dcode_grid_cell(const DIX_DESC& entry, int column);
// -1, 0 or 1 for two cells of a column: empty text first; column 0 by D-code number, 1 by the
// letter, 2 as reals, 3 texts beginning with a letter before numbers (texts among themselves
// byte by byte, numbers as reals), 4..7 as integers.
int dcode_grid_compare(int column, const CString& a, const CString& b);

// A cell read once for sorting: dcode_grid_compare of two cells equals
// dcode_grid_compare_keys of their keys. `text` points into the cell it was made from.
struct DCODE_GRID_SORT_KEY {
    int rank = 0;         // 0 empty, 1 a text compared byte by byte, 2 a number
    double value = 0;     // the number (rank 2)
    const char* text = ""; // the text (rank 1)
};
DCODE_GRID_SORT_KEY dcode_grid_sort_key(int column, const CString& cell);
int dcode_grid_compare_keys(const DCODE_GRID_SORT_KEY& a, const DCODE_GRID_SORT_KEY& b);
