#pragma once
// The stencil checkplot: the user draws boxes around groups of pads and names each; for every
// box the paste openings, the copper pads under them and the stencil openings on them are
// classified into shapes (letter and two sizes), each with its area and aspect ratio for the
// stencil wall thickness, the box's name is written as a label into the layer
// "stencil-checkplot", and one record is kept per paste and stencil shape pair. When the tool
// ends the records are written as a comma-separated file (fields quoted as RFC 4180 asks where
// they hold a comma, a quote or a line end). The compared layers never change.
// User-interface thread only.

#include "foundation/geometry_types.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <vector>

class lPOLYGROUP;
struct ROTATED_RECT;

struct SHAPE_ENTRY {
    int32_t first = 0;
    int32_t second = 0;
    uint8_t letter = '?';
    bool operator==(const SHAPE_ENTRY&) const = default;
};

// One part of a record; a first size of 0 marks an absent part.
struct CHECKPLOT_GROUP {
    int32_t first = 0;
    int32_t second = 0;
    uint8_t letter = '?';
    double area_ratio = 0.0;
    double aspect_ratio = 0.0;
    VALUE_WITH_UNITS thickness;
    bool present() const { return first != 0; }
};

struct CHECKPLOT_RECORD {
    CString name;
    CString pitch;
    CHECKPLOT_GROUP paste, copper, stencil;
};

// The shape of a group: its flash shape when one is recognised within 0.2 mil (letter and
// aperture sizes X, Y), else "V" (convex) or "U" with its box's width X and height Y; the entry
// is (Y, X) when 2 Y <= X or the box orientation flag is clear, else (X, Y). The index of the
// equal entry of the table, appended when new.
int classify_shape(const lPOLYGROUP& group, std::vector<SHAPE_ENTRY>& table, bool orientation);
// The part of an entry with its ratios for a thickness of T database units (0: both ratios 0):
// aspect min(a, b) / T, area a x b / (2 x (a + b) x T).
CHECKPLOT_GROUP checkplot_group(const SHAPE_ENTRY& entry, double T, const VALUE_WITH_UNITS& thickness);

// The file's shape code of a letter ("CI", "BS", "OB", "RR", "RE", "SQ", "US", "HS", "XX", or
// the letter itself).
CString checkplot_shape_code(uint8_t letter);
// A field as a comma-separated file carries it: unchanged unless it holds a comma, a double
// quote, a carriage return or a line feed; then in double quotes with each quote doubled.
CString checkplot_csv_field(const CString& field);
// One record's line (fields joined by ", "): name, pitch, the paste part, the copper part when
// the checkplot has a copper layer, the stencil part and "THK " with the paste part's thickness
// and unit. Lengths in the display unit and ratios with `decimals` decimals, trailing zeros
// removed; an absent part gives five empty fields.
CString checkplot_line(const CHECKPLOT_RECORD& record, bool with_copper, int decimals);
// The lines joined by "\n" (no header, no line end after the last).
CString checkplot_file_text(const std::vector<CHECKPLOT_RECORD>& records, bool with_copper,
                            int decimals);
// Writes the text with "\r\n" line ends; "Checkplot data saved to %s" or "Failed to save file
// %s". True when written.
bool save_checkplot_file(const CString& text, const CString& path);

// The check point tool's session (driven by the window program, which asks the "Stencil
// Checkplot Options" before it starts one, and the file to save when it ends: the records'
// file_text() goes to save_checkplot_file).
class CHECKPLOT {
public:
    // Finds the stencil and paste layers (upper side first; the copper layer when there is one)
    // and the checkplot layer, and makes the 10 mil drawing D code. Throws KRV_EXCEPTION with
    // the reason ("There is no visible combination of stencil (STx) and paste (SPx) layers").
    CHECKPLOT();
    // A named box: records and a label when the box holds matching shapes; false (after an
    // error box) otherwise, nothing added. The box's outline is drawn in the checkplot layer.
    bool add_box(const CString& name, const ROTATED_RECT& box);

    const std::vector<CHECKPLOT_RECORD>& records() const { return records_; }
    int checkplot_layer() const { return checkplot_layer_; }
    int stencil_layer() const { return stencil_layer_; }
    int paste_layer() const { return paste_layer_; }
    int copper_layer() const { return copper_layer_; }
    CString file_text() const;

private:
    std::vector<lRECT> boxes_;
    std::vector<CHECKPLOT_RECORD> records_;
    int checkplot_layer_ = -1, stencil_layer_ = -1, paste_layer_ = -1, copper_layer_ = -1;
    int dcode_ = 0;
};
