#pragma once
// The text engine: the font catalogue, the built-in dot-matrix fonts "4X7" and "5X7", the layout
// of characters into database coordinates and the nested geometry of text blocks.
//
// Stroke fonts are read from their font files (database/font_file.h; the four Hershey styles are
// made at build time, the others report their missing file); barcodes are traced from their
// module matrix (database/barcode_outline.h). One layout at a time, on the user-interface thread
// (the renderer and the loaded font are process-wide).

#include "database/TEXT_BLOCK.h"
#include "foundation/geometry_types.h"
#include "geometry/SIN_COS.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr int k_font_count = 24;
inline constexpr int k_font_4x7 = 8;
inline constexpr int k_font_5x7 = 9;
inline constexpr int k_first_barcode_font = 14;

// The catalogue names by index ("Roman (Hershey)" .. "UPC-E (Barcode)").
const char* font_name_of(int index);
// The catalogue index of a name, ignoring case; -1 for a name not in the catalogue.
int find_font_index(const char* name);
// Whether the name is in the catalogue; a text block in a catalogue font counts as one element
// (database/element_counts.h).
bool is_font_name(const char* name);
inline bool is_matrix_font(int index) {
    return index == k_font_4x7 || index == k_font_5x7;
}
inline bool is_barcode_font(int index) {
    return index >= k_first_barcode_font && index < k_font_count;
}
// A font drawn from a font file.
inline bool is_stroke_font(int index) {
    return index >= 0 && index < k_first_barcode_font && !is_matrix_font(index);
}

// The column bytes of a matrix glyph (bit r of a byte = the dot in row r from the bottom), or
// null when the font has no glyph for the character (a blank that still advances). Lower-case
// letters use the upper-case glyphs.
const uint8_t* matrix_glyph(int font, unsigned char c);

// The layout state of the one text being laid out.
struct TEXT_RENDERER {
    int current_font = 255; // 255: none loaded yet
    int cell_width = 0, cell_height = 0;
    int nominal_height = 0;
    int last_advance = 0;
    bool mirrored = false;
    bool additive_spacing = true;
    SIN_COS rotation;
    double char_spacing = 0, line_spacing = 0; // font units (additive) or factors
    dPOINT pen;
    dPOINT origin; // database units
    double scale_x = 0, scale_y = 0;
};
extern TEXT_RENDERER g_text_renderer;

// Makes a font current. The matrix fonts need no file; a barcode loads nothing; a stroke font
// (an index outside the catalogue counts as "Roman (Hershey)") is read from its file: a missing
// file reports error 25 with "find" and the file name, a file that is no proper font file error
// 12, and both fail.
bool load_text_font(int index);

// Sets up the renderer for a block's style after its font is loaded: scale from the height
// (width from the aspect ratio), the angle, mirroring, additive spacing in font units, the pen
// at (0, 0) and the origin at the block's insertion point.
void setup_text_renderer(const TEXT_BLOCK& block);

// A font point (relative to the pen) to database units: pen added, scaled, mirrored, rotated
// and moved to the origin. Not rounded.
void text_point_transform(dPOINT& p);

// Lays out one character of the loaded matrix font: every dot goes to `dot` in database units,
// then the pen advances (carriage return, line feed and backspace move it; other control codes
// draw nothing and do not advance; codes of 128 and up are drawn as "?"). False when the
// character cannot be drawn (a stroke font).
using TEXT_DOT_SINK = std::function<void(const lPOINT&)>;
bool stroke_text_char(unsigned char c, const TEXT_DOT_SINK& dot);
// The same for the loaded matrix or stroke font: a stroke whose ends round to one point goes to
// `dot`, any other to `stroke`, both in database units. False for a barcode or no font.
using TEXT_STROKE_SINK = std::function<void(const END_PTS&)>;
bool stroke_text_char(unsigned char c, const TEXT_DOT_SINK& dot, const TEXT_STROKE_SINK& stroke);

// Lays out a block's text at its origin, angle and mirroring without storing anything: every
// dot and stroke goes to the sinks in database units. False for a barcode or a font that cannot
// be loaded (the loader reports it).
bool layout_text(const TEXT_BLOCK& block, const TEXT_DOT_SINK& dot, const TEXT_STROKE_SINK& stroke);
// Measures a block's text without storing anything: the box (database units) of every stroke
// end and dot the text would draw at the block's origin, angle and mirroring. False, with the
// box left empty, for a barcode or a font that cannot be loaded (the loader reports it).
bool text_block_extent(const TEXT_BLOCK& block, lRECT& extent);

// Lays out one line of text at its anchor (database units) with an alignment code, through the
// loaded font and the renderer as set up (scale, spacing, angle). Codes above 1 measure the run
// first: its width W (the pen's advance) and V (half a line step less the pen's drop) give the
// shift; with c = code - 10 for codes above 10, else code, the run moves left by 0, W / 2 or W
// (c of 1-3, 4-6, else) and down by 0, V / 2 or V (c of 1, 4, 7; 2, 5, 8; else). Codes 11-13
// and 17-19 move a further quarter of the default character step left or right, 11, 14, 17 and
// 13, 16, 19 a quarter line step down or up. The shift runs along the board axes (it neither
// turns nor mirrors with the text). Codes 0, 1 and below start the run at the anchor. The dots
// and strokes go to the sinks; afterwards the anchor becomes the board point where the pen
// stopped (the start of a following run), and with reset_pen the pen's x returns to 0.
void align_text_run(const char* text, dPOINT& anchor, int code, bool reset_pen,
                    const TEXT_DOT_SINK& dot, const TEXT_STROKE_SINK& stroke);

// Sets the font of a block to the catalogue name of an index, aspect ratio 1.
void set_text_font(TEXT_BLOCK& block, int index);

// A font field may hold a font name followed by a blank, a slash and a width factor
// ("Roman (Hershey) /1.5"). font_spec_name gives the part before the first "/", trimmed, or the
// whole field when there is no "/" or it comes first. set_font_spec sets a block's font to that
// name (in the catalogue's spelling when it names a catalogue font, in any case) and its aspect
// ratio to the number after the "/" (1 without one, or when the number is not above 0).
// font_spec gives the field back: "<name> /<aspect>" (%g) when the aspect ratio is not 1, else the
// name alone.
CString font_spec_name(const CString& spec);
void set_font_spec(TEXT_BLOCK& block, const CString& spec);
CString font_spec(const TEXT_BLOCK& block);

// The strokes of a block's text as one line (carriage returns, line feeds and other control codes
// draw nothing and do not move the pen), in database units; a dot is a stroke of equal ends. The
// font is loaded here; false (nothing called) for a barcode or a font that cannot be loaded.
bool stroke_text_line(const TEXT_BLOCK& block, const TEXT_STROKE_SINK& stroke);
// The strokes of a one-line text in a catalogue font at a height, from (0, 0), everything else as
// a new block has it; empty when the font cannot be drawn.
std::vector<END_PTS> text_line_segments(const char* text, int font, int32_t height);
// Each stroke of a block's text (laid out as layout_text does) as a group holding its
// outline drawn with a round pen of the width (a dot: a circle of that diameter); empty when the
// font cannot be drawn or the width is below 2.
lPOLYGROUP_CHAIN text_stroke_polygons(const TEXT_BLOCK& block, int32_t pen_width);
// After the block's font was loaded and set up (setup_text_renderer): the cell in database units
// (cell width times x scale, cell height times y scale, rounded), and the step from a line to
// the next (the cell height with the line spacing added, scaled, mirrored and turned with the
// text; it points down the text's lines).
lPOINT text_cell_size();
lPOINT text_line_feed_vector();

// Keeps a block's style true to its strokes after they went through the current coordinate
// transform, so that rebuilding the block draws what the transform made: the insertion point
// goes through the transform too; mode 0 (a rotation by `angle` degrees) adds the angle; mode 1
// (a mirror negating x) negates the angle and toggles mirroring; mode 2 (a mirror negating y)
// makes the angle 180 less the angle and toggles mirroring. The angle is kept in [0, 360).
enum TEXT_TRANSFORM_MODE { TEXT_ROTATED = 0, TEXT_MIRRORED_X = 1, TEXT_MIRRORED_Y = 2 };
void adapt_to_transform(TEXT_BLOCK& block, int mode, double angle = 0.0);

// Rebuilds the nested geometry of a text block (its element must be linked into a list) from its
// text and style: each stroke becomes a trace and each dot a flash of the block's D code, and a
// barcode becomes polygons. What the block held before is freed first. False, with the block left
// empty, for a font that cannot be drawn (an unknown name, a missing or improper font file: the
// loader reports it) or a barcode the encoder refuses (reported once, as an error).
bool text_element_make_geometry(TEXT_BLOCK& block);
