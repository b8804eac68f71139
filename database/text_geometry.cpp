/*
 * Turns text blocks into dots, strokes and polygons, from dot-matrix fonts held in tables here and
 * stroke fonts loaded from file; barcode texts become outlines built elsewhere. A layout first
 * calls load_text_font for the cell sizes, then setup_text_renderer, which derives scales and
 * spacing from them, and then stroke_text_char for each character, which draws through
 * text_point_transform and advances the pen. Points go to sinks given by the caller, so the same
 * path measures, collects segments and adds elements. g_text_renderer and g_loaded_font are
 * shared, so each new layout overwrites the settings of the last.
 */
#include "database/text_geometry.h"

#include "database/barcode_outline.h"
#include "database/font_file.h"

#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

TEXT_RENDERER g_text_renderer;

namespace {

// The position in this table is the font index used throughout, so the order must agree with the
// k_font constants and with the range that starts at k_first_barcode_font.
const char* const k_font_names[k_font_count] = {
    "Roman (Hershey)",
    "Italic (Hershey)",
    "Gothic (Hershey)",
    "DMPL",
    "Uppercase",
    "Symbol",
    "ODB Standard",
    "Custom",
    "4X7",
    "5X7",
    "Mflex (ODB)",
    "Canned_67 (ODB)",
    "Datecode (ODB)",
    "Simplex (ODB)",
    "Aztec (Barcode)",
    "Code39 (Barcode)",
    "Code93 (Barcode)",
    "Code128 (Barcode)",
    "DataMatrix (Barcode)",
    "ITF (Barcode)",
    "PDF417 (Barcode)",
    "QRCode (Barcode)",
    "UPC-A (Barcode)",
    "UPC-E (Barcode)",
};

// The stroke font made current by load_text_font (wide-form units).
FONT_DATA g_loaded_font;

// 4X7: "0" to "9", "A" to "Z", "/", "-"; four columns each, left first.
const uint8_t k_glyphs_4x7[38][4] = {
    {0x7f, 0x45, 0x49, 0x7f}, {0x00, 0x20, 0x7f, 0x00}, {0x4f, 0x49, 0x49, 0x79},
    {0x49, 0x49, 0x49, 0x7f}, {0x78, 0x08, 0x08, 0x7f}, {0x79, 0x49, 0x49, 0x4f},
    {0x7f, 0x49, 0x49, 0x4f}, {0x47, 0x48, 0x50, 0x60}, {0x7f, 0x49, 0x49, 0x7f},
    {0x78, 0x48, 0x48, 0x7f}, // 9
    {0x3f, 0x48, 0x48, 0x3f}, {0x7f, 0x49, 0x49, 0x3e}, {0x3e, 0x41, 0x41, 0x41},
    {0x7f, 0x41, 0x41, 0x3e}, {0x7f, 0x49, 0x49, 0x41}, {0x7f, 0x48, 0x48, 0x40},
    {0x7f, 0x41, 0x49, 0x4f}, {0x7f, 0x08, 0x08, 0x7f}, {0x00, 0x00, 0x7f, 0x00},
    {0x02, 0x01, 0x01, 0x7e}, {0x7f, 0x14, 0x22, 0x41}, {0x7f, 0x01, 0x01, 0x01},
    {0x7f, 0x20, 0x20, 0x7f}, {0x7f, 0x10, 0x08, 0x7f}, {0x3e, 0x41, 0x41, 0x3e},
    {0x7f, 0x48, 0x48, 0x30}, {0x3e, 0x41, 0x43, 0x3f}, {0x7f, 0x48, 0x48, 0x37},
    {0x31, 0x49, 0x49, 0x46}, {0x40, 0x40, 0x7f, 0x40}, {0x7f, 0x01, 0x01, 0x7f},
    {0x7e, 0x01, 0x01, 0x7e}, {0x7f, 0x02, 0x02, 0x7f}, {0x63, 0x1c, 0x1c, 0x63},
    {0x70, 0x08, 0x0f, 0x70}, {0x47, 0x49, 0x51, 0x61}, // Z
    {0x02, 0x04, 0x08, 0x10}, {0x08, 0x08, 0x08, 0x08}, // "/", "-"
};

// 5X7: the characters "!" to "?" (codes 33 to 63); blanks are all zero.
const uint8_t k_glyphs_5x7_signs[31][5] = {
    {0x00, 0x00, 0x41, 0x00, 0x00}, // !
    {0x00, 0x70, 0x00, 0x70, 0x00}, // "
    {0, 0, 0, 0, 0},                // #
    {0, 0, 0, 0, 0},                // $
    {0, 0, 0, 0, 0},                // %
    {0, 0, 0, 0, 0},                // &
    {0, 0, 0, 0, 0},                // '
    {0x00, 0x1c, 0x22, 0x41, 0x00}, // (
    {0x00, 0x41, 0x22, 0x1c, 0x00}, // )
    {0, 0, 0, 0, 0},                // *
    {0x08, 0x08, 0x3e, 0x08, 0x08}, // +
    {0x00, 0x00, 0x05, 0x06, 0x00}, // ,
    {0x08, 0x08, 0x08, 0x08, 0x08}, // -
    {0x00, 0x03, 0x03, 0x00, 0x00}, // .
    {0x01, 0x02, 0x04, 0x08, 0x10}, // /
    {0x3e, 0x41, 0x41, 0x3e, 0x00}, // 0
    {0x00, 0x20, 0x7f, 0x00, 0x00}, // 1
    {0x23, 0x45, 0x49, 0x49, 0x31}, // 2
    {0x41, 0x41, 0x49, 0x59, 0x66}, // 3
    {0x78, 0x08, 0x08, 0x7f, 0x08}, // 4
    {0x71, 0x51, 0x51, 0x51, 0x4e}, // 5
    {0x1e, 0x29, 0x49, 0x49, 0x06}, // 6
    {0x43, 0x44, 0x48, 0x50, 0x60}, // 7
    {0x36, 0x49, 0x49, 0x49, 0x36}, // 8
    {0x30, 0x49, 0x49, 0x4a, 0x3c}, // 9
    {0x00, 0x00, 0x1b, 0x1b, 0x00}, // :
    {0, 0, 0, 0, 0},                // ;
    {0, 0, 0, 0, 0},                // <
    {0x14, 0x14, 0x14, 0x14, 0x14}, // =
    {0x00, 0x41, 0x22, 0x14, 0x08}, // >
    {0x20, 0x40, 0x45, 0x48, 0x30}, // ?
};

// 5X7: "A" to "Z", five columns each, left first; lower case is raised before the lookup and needs
// no entries.
const uint8_t k_glyphs_5x7_letters[26][5] = {
    {0x3f, 0x48, 0x48, 0x48, 0x3f}, {0x7f, 0x49, 0x49, 0x49, 0x36}, {0x3e, 0x41, 0x41, 0x41, 0x22},
    {0x7f, 0x41, 0x41, 0x41, 0x3e}, {0x7f, 0x49, 0x49, 0x49, 0x41}, {0x7f, 0x48, 0x48, 0x48, 0x40},
    {0x3e, 0x41, 0x49, 0x49, 0x2f}, {0x7f, 0x08, 0x08, 0x08, 0x7f}, {0x00, 0x41, 0x7f, 0x41, 0x00},
    {0x02, 0x01, 0x01, 0x01, 0x7e}, {0x7f, 0x08, 0x14, 0x22, 0x41}, {0x7f, 0x01, 0x01, 0x01, 0x01},
    {0x7f, 0x20, 0x10, 0x20, 0x7f}, {0x7f, 0x20, 0x10, 0x08, 0x7f}, {0x3e, 0x41, 0x41, 0x41, 0x3e},
    {0x7f, 0x48, 0x48, 0x48, 0x30}, {0x3e, 0x41, 0x45, 0x42, 0x3d}, {0x7f, 0x48, 0x4c, 0x4a, 0x31},
    {0x32, 0x49, 0x49, 0x49, 0x26}, {0x40, 0x40, 0x7f, 0x40, 0x40}, {0x7e, 0x01, 0x01, 0x01, 0x7e},
    {0x7c, 0x02, 0x01, 0x02, 0x7c}, {0x7f, 0x02, 0x0c, 0x02, 0x7f}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x70, 0x08, 0x07, 0x08, 0x70}, {0x43, 0x45, 0x49, 0x51, 0x61},
};

int matrix_columns(int font) {
    return font == k_font_4x7 ? 4 : 5;
}

} // namespace

const char* font_name_of(int index) {
    return index >= 0 && index < k_font_count ? k_font_names[index] : "";
}

int find_font_index(const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < k_font_count; ++i)
        if (strcasecmp(name, k_font_names[i]) == 0)
            return i;
    return -1;
}

bool is_font_name(const char* name) {
    return find_font_index(name) >= 0;
}

const uint8_t* matrix_glyph(int font, unsigned char c) {
    // The unsigned parameter keeps the value within what toupper accepts.
    const int u = std::toupper(c);
    if (font == k_font_4x7) {
        if (u >= '0' && u <= '9')
            return k_glyphs_4x7[u - '0'];
        if (u >= 'A' && u <= 'Z')
            return k_glyphs_4x7[10 + u - 'A'];
        if (u == '/')
            return k_glyphs_4x7[36];
        if (u == '-')
            return k_glyphs_4x7[37];
        // Null makes the caller leave a blank cell; it does not end the text.
        return nullptr;
    }
    if (font == k_font_5x7) {
        if (u >= 'A' && u <= 'Z')
            return k_glyphs_5x7_letters[u - 'A'];
        if (u >= 33 && u <= 63)
            return k_glyphs_5x7_signs[u - 33];
    }
    return nullptr;
}

bool load_text_font(int index) {
    TEXT_RENDERER& r = g_text_renderer;
    // Matrix fonts need no file. Their cell is one unit wider than the glyph columns, 5 for four
    // and 6 for five, and one higher than the seven rows, which leaves a gap between neighbours.
    if (is_matrix_font(index)) {
        r.cell_height = 8;
        r.nominal_height = 7;
        r.cell_width = index == k_font_4x7 ? 5 : 6;
    } else if (index < k_first_barcode_font || index >= k_font_count) {
        const int font = index >= 0 && index < k_font_count ? index : 0;
        try {
            // Nothing is assigned until the load has returned, so a failure leaves the current
            // font and the renderer as they were.
            g_loaded_font = load_font_data(font);
        } catch (const KRV_EXCEPTION& e) {
            // An empty path means that no file was found, and the message names it; otherwise the
            // file is there but could not be loaded.
            if (font_file_path(font).IsEmpty()) {
                CString file;
                file.Format("%s.fnt", font_file_base_name(font));
                report_file_find_error(file.GetString());
            } else {
                report_error(12);
            }
            return false;
        }
        r.cell_width = g_loaded_font.cell_width;
        r.cell_height = g_loaded_font.cell_height;
        r.nominal_height = k_font_wide_units;
    }
    // A barcode index gets here with the cell sizes untouched, since its outline does not use
    // them.
    r.current_font = index;
    // A backspace at the start of the next text then moves nothing.
    r.last_advance = 0;
    return true;
}

void setup_text_renderer(const TEXT_BLOCK& block) {
    // Needs the nominal height of the font in use, so load_text_font must have run before. A 7-row
    // font at height 700 gives scale_y 100, and a font_scale of 2 then gives scale_x 50, which
    // makes the characters half as wide.
    TEXT_RENDERER& r = g_text_renderer;
    const double n = r.nominal_height > 0 ? r.nominal_height : 1;
    r.scale_y = block.style.height / n;
    const double aspect = block.style.font_scale > 0 ? block.style.font_scale : 1.0;
    r.scale_x = r.scale_y / aspect;
    r.rotation.set_degrees(block.style.angle);
    r.pen = dPOINT{0, 0};
    r.mirrored = (block.style.flags & 1) != 0;
    r.additive_spacing = true;
    // The pen moves in font units and is scaled later, so the spacing is divided by the scale
    // here: 200 at scale_x 50 becomes 4 units. A zero scale gives no spacing instead of a division
    // by zero.
    r.char_spacing = r.scale_x != 0 ? block.style.size_words[0] / r.scale_x : 0;
    r.line_spacing = r.scale_y != 0 ? block.style.size_words[1] / r.scale_y : 0;
    r.origin = dPOINT(block.origin);
}

void text_point_transform(dPOINT& p) {
    const TEXT_RENDERER& r = g_text_renderer;
    // The order matters. The pen is in font units and must be added before scaling; the mirror
    // comes before the rotation, so it flips the text about its own origin and the angle then
    // turns the flipped text.
    p = p + r.pen;
    p = dPOINT{p.x * r.scale_x, p.y * r.scale_y};
    if (r.mirrored)
        p.x = -p.x;
    p = r.rotation.rotate(p) + r.origin;
}

bool stroke_text_char(unsigned char c, const TEXT_DOT_SINK& dot) {
    // With no stroke sink only the matrix fonts can be drawn; a stroke font gives false.
    return stroke_text_char(c, dot, nullptr);
}

bool stroke_text_char(unsigned char c, const TEXT_DOT_SINK& dot, const TEXT_STROKE_SINK& stroke) {
    TEXT_RENDERER& r = g_text_renderer;
    const bool matrix = is_matrix_font(r.current_font);
    if (!matrix && (!stroke || !is_stroke_font(r.current_font)))
        return false;
    // Each byte from 0x80 up draws one "?". This also keeps the index into the stroke glyphs
    // within 0 to 95.
    if (c >= 0x80)
        c = '?';
    // Control characters draw nothing and still count as handled. A line feed keeps the x
    // position; only a carriage return takes the pen back to the left.
    if (c < 0x20) {
        if (c == '\n')
            r.pen.y -= r.additive_spacing ? r.cell_height + r.line_spacing
                                          : r.cell_height * r.line_spacing;
        else if (c == '\r')
            r.pen.x = 0;
        else if (c == '\b')
            r.pen.x -= r.last_advance;
        // With the advance cleared, a second backspace in a row moves nothing.
        r.last_advance = 0;
        return true;
    }
    if (matrix) {
        if (const uint8_t* columns = matrix_glyph(r.current_font, c)) {
            // Bit 0 of a column is the bottom row, at y = 0: a column of 0x41 puts dots at rows 0
            // and 6.
            for (int col = 0; col < matrix_columns(r.current_font); ++col)
                for (int row = 0; row < 7; ++row)
                    if (columns[col] & (1u << row)) {
                        dPOINT p{double(col), double(row)};
                        text_point_transform(p);
                        dot(p.to_lpoint());
                    }
        }
        // Every printable character of a matrix font takes one cell, drawn or blank.
        r.last_advance = r.cell_width;
    } else {
        const FONT_GLYPH& glyph = g_loaded_font.glyphs[c - 32];
        for (const FONT_STROKE& s : glyph.strokes) {
            dPOINT a{double(s.x1), double(s.y1)}, b{double(s.x2), double(s.y2)};
            text_point_transform(a);
            text_point_transform(b);
            const END_PTS ends{a.to_lpoint(), b.to_lpoint()};
            // Compared after rounding to database units, so a stroke that shrinks to a single
            // point at a small scale is drawn as a dot.
            if (ends.p1 == ends.p2)
                dot(ends.p1);
            else
                stroke(ends);
        }
        // A glyph without an advance of its own takes the font's cell width.
        r.last_advance = glyph.advance ? glyph.advance : r.cell_width;
    }
    // Spacing is either added to the advance or multiplies it: an advance of 6 with a spacing of 2
    // moves the pen by 8 or by 12.
    r.pen.x +=
        r.additive_spacing ? r.last_advance + r.char_spacing : r.last_advance * r.char_spacing;
    return true;
}

bool layout_text(const TEXT_BLOCK& block, const TEXT_DOT_SINK& dot,
                 const TEXT_STROKE_SINK& stroke) {
    const int font = find_font_index(block.font_name.GetString());
    if (font < 0 || is_barcode_font(font) || !load_text_font(font))
        return false;
    setup_text_renderer(block);
    for (const char* c = block.text.GetString(); *c; ++c)
        if (!stroke_text_char(static_cast<unsigned char>(*c), dot, stroke))
            break;
    // True tells that the font was found and loaded, not that anything was drawn; an empty text
    // gives true as well.
    return true;
}

void align_text_run(const char* text, dPOINT& anchor, int code, bool reset_pen,
                    const TEXT_DOT_SINK& dot, const TEXT_STROKE_SINK& stroke) {
    // Uses the font, scales and spacing already in the renderer, so these must be set up before.
    // The run is laid out once into empty sinks to measure it, the origin is shifted by the
    // alignment, and a second pass draws. Codes of 1 or less skip the measuring and draw from the
    // anchor as it is.
    TEXT_RENDERER& r = g_text_renderer;
    const auto lay_out = [&](const TEXT_DOT_SINK& d, const TEXT_STROKE_SINK& s) {
        r.pen = dPOINT{0, 0};
        for (const char* c = text ? text : ""; *c; ++c)
            if (!stroke_text_char(static_cast<unsigned char>(*c), d, s))
                break;
    };
    r.origin = anchor;
    if (code > 1) {
        const double step =
            r.additive_spacing ? r.cell_height + r.line_spacing : r.cell_height * r.line_spacing;
        // The measuring pass must leave no trace here, because a backspace at the start of the
        // drawn pass steps back by this advance.
        const int saved_advance = r.last_advance;
        lay_out([](const lPOINT&) {}, [](const END_PTS&) {});
        r.last_advance = saved_advance;
        const double width = r.pen.x;
        // Line feeds make pen.y negative, so each one adds a step: with a step of 8 a single line
        // counts 4, and a text with one line feed 12.
        const double height = step / 2 - r.pen.y;
        // Codes 11 to 19 place the text as 1 to 9 do, and get a quarter-cell shift below. Three
        // successive codes share one horizontal place (left, middle, right); within them the
        // vertical place goes from 0 through half to full. Code 5 with width 60 and height 4 gives
        // dx 30 and dy 2.
        const int c = code > 10 ? code - 10 : code;
        const double across = c <= 3 ? 0 : c <= 6 ? 0.5 : 1;
        const double up = (c == 1 || c == 4 || c == 7) ? 0 : (c == 2 || c == 5 || c == 8) ? 0.5 : 1;
        double dx = across * width, dy = up * height;
        const double quarter_char =
            (r.additive_spacing ? r.cell_width + r.char_spacing : r.cell_width * r.char_spacing) /
            4;
        // dx is subtracted from the origin, so a smaller dx pushes left-placed text further right
        // of the anchor, and the larger one for 17 to 19 pushes right-placed text further left.
        // The vertical shifts work the same way.
        if (code >= 11 && code <= 13)
            dx -= quarter_char;
        if (code >= 17 && code <= 19)
            dx += quarter_char;
        if (code == 11 || code == 14 || code == 17)
            dy -= step / 4;
        if (code == 13 || code == 16 || code == 19)
            dy += step / 4;
        // dx and dy are in font units and the origin in database units, hence the scales.
        r.origin.x -= dx * r.scale_x;
        r.origin.y -= dy * r.scale_y;
    }
    lay_out(dot, stroke);
    // Only the line feeds of the run then move the anchor.
    if (reset_pen)
        r.pen.x = 0;
    // The unshifted anchor comes back before the end point is taken, so the caller's anchor moves
    // on by the pen travel alone, without the alignment shift.
    r.origin = anchor;
    // The zero point of a character cell, transformed, is the place where the pen now stands.
    dPOINT at{0, 0};
    text_point_transform(at);
    anchor = at;
}

bool text_block_extent(const TEXT_BLOCK& block, lRECT& extent) {
    extent = lRECT();
    // The box covers dot positions and stroke ends; no pen width is added.
    return layout_text(
        block, [&](const lPOINT& at) { extent.include_point(at); },
        [&](const END_PTS& s) {
            extent.include_point(s.p1);
            extent.include_point(s.p2);
        });
}

void set_text_font(TEXT_BLOCK& block, int index) {
    block.font_name = font_name_of(index);
    // An aspect set for the previous font must not carry over to the new one.
    block.style.font_scale = 1.0;
}

bool stroke_text_line(const TEXT_BLOCK& block, const TEXT_STROKE_SINK& stroke) {
    const int font = find_font_index(block.font_name.GetString());
    if (font < 0 || is_barcode_font(font) || !load_text_font(font))
        return false;
    setup_text_renderer(block);
    // Dots are passed on as strokes of zero length, so the caller needs one sink only.
    const auto dot = [&](const lPOINT& p) { stroke(END_PTS{p, p}); };
    for (const char* c = block.text.GetString(); *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x20 &&
            !stroke_text_char(static_cast<unsigned char>(*c), dot, stroke))
            break;
    return true;
}

std::vector<END_PTS> text_line_segments(const char* text, int font, int32_t height) {
    TEXT_BLOCK block;
    block.text = text ? text : "";
    set_text_font(block, font);
    block.style.height = height;
    std::vector<END_PTS> out;
    stroke_text_line(block, [&](const END_PTS& s) { out.push_back(s); });
    // The segments are in drawing order; the list is empty when the font cannot be loaded.
    return out;
}

lPOLYGROUP_CHAIN text_stroke_polygons(const TEXT_BLOCK& block, int32_t pen_width) {
    lPOLYGROUP_CHAIN chain;
    if (pen_width < 2)
        return chain;
    const auto band = [&](const END_PTS& s) {
        // A dot has no direction to build a band along, so it gets the polygon made from a point
        // and a width.
        if (s.p1 == s.p2)
            chain.push_front(new lPOLYGROUP(lPOLY(s.p1.x, s.p1.y, pen_width)));
        else
            chain.push_front(new lPOLYGROUP(lPOLY(s, pen_width, 1)));
    };
    layout_text(
        block,
        [&](const lPOINT& p) {
            band(END_PTS{p, p});
        },
        band);
    return chain;
}

lPOINT text_cell_size() {
    // Reads the scales of the last text set up, so setup_text_renderer must have run; the size is
    // that of the unrotated cell.
    const TEXT_RENDERER& r = g_text_renderer;
    return dPOINT{r.cell_width * r.scale_x, r.cell_height * r.scale_y}.to_lpoint();
}

lPOINT text_line_feed_vector() {
    const TEXT_RENDERER& r = g_text_renderer;
    const double step =
        r.additive_spacing ? r.cell_height + r.line_spacing : r.cell_height * r.line_spacing;
    // Down the lines in font units, then as a text point turns (without the pen or origin).
    return r.rotation.rotate(dPOINT{0.0, -step * r.scale_y}).to_lpoint();
}

CString font_spec_name(const CString& spec) {
    const std::string s = spec.GetString();
    const size_t slash = s.find('/');
    // Without a slash, or with one in first place, the whole text is the name, returned untrimmed.
    // "DMPL /1.5" gives "DMPL".
    if (slash == std::string::npos || slash == 0)
        return spec;
    CString name(s.substr(0, slash).c_str());
    name.Trim();
    return name;
}

void set_font_spec(TEXT_BLOCK& block, const CString& spec) {
    const CString name = font_spec_name(spec);
    const int index = find_font_index(name.GetString());
    // A known name takes the spelling of the table; an unknown one is kept as given.
    block.font_name = index >= 0 ? CString(font_name_of(index)) : name;
    double aspect = 1.0;
    const std::string s = spec.GetString();
    const size_t slash = s.find('/');
    if (slash != std::string::npos && slash > 0) {
        // atof gives 0 for text that is no number and also reads "inf" and "nan", so both tests
        // are needed to fall back to 1.
        const double v = std::atof(s.c_str() + slash + 1);
        if (std::isfinite(v) && v > 0)
            aspect = v;
    }
    block.style.font_scale = aspect;
}

CString font_spec(const TEXT_BLOCK& block) {
    // The exact comparison holds because a missing aspect is stored as the literal 1.0; the spec
    // then needs no slash part.
    if (block.style.font_scale == 1.0)
        return block.font_name;
    return format_string("%s /%g", block.font_name.GetString(), block.style.font_scale);
}

void adapt_to_transform(TEXT_BLOCK& block, int mode, double angle) {
    // The origin goes through the transform in force, while the angle parameter counts only for
    // TEXT_ROTATED.
    block.origin.transform();
    double a = block.style.angle;
    if (mode == TEXT_ROTATED) {
        a += angle;
    } else {
        // A text at 30 degrees goes to -30 for TEXT_MIRRORED_X and to 150 for the other mirror.
        // The flag is toggled, not set, so a second mirroring takes the first one back.
        a = mode == TEXT_MIRRORED_X ? -a : 180.0 - a;
        block.style.flags ^= 1;
    }
    // fmod keeps the sign, so a negative rest is raised by a full turn: -30 is stored as 330.
    a = std::fmod(a, 360.0);
    block.style.angle = a < 0 ? a + 360.0 : a;
}

bool text_element_make_geometry(TEXT_BLOCK& block) {
    auto* region = static_cast<REGION*>(block.owner);
    // The old geometry goes before the font is checked, so a block with an unknown font ends up
    // empty, not with outdated shapes.
    while (block.first)
        delete_region_whole(block.first);
    const int font = find_font_index(block.font_name.GetString());
    if (!region || font < 0)
        return false;
    lPOLYGROUP_CHAIN barcode;
    if (is_barcode_font(font)) {
        // An encoder refusal (letters in a UPC-A text, an odd ITF length, bytes that are not
        // UTF-8) is reported here once; the block draws nothing.
        if (!block.text.IsEmpty() &&
            !run_guarded([&] { barcode = build_barcode_outline(BARCODE_TEXT::of_block(block)); }))
            return false;
    } else if (!load_text_font(font)) {
        return false;
    } else {
        setup_text_renderer(block);
    }

    // New groups go into the block, not into the step-and-repeat block that may be open.
    LIST_HOLDER* const saved_override = g_insert_list_override;
    SR_STACK saved_stack = SR_STACK_ARRAY;
    SR_STACK_ARRAY.release();
    // Adding groups and items below moves the walk cursor, which a caller in the middle of a walk
    // still needs.
    const DBP saved_cursor = g_walk_cursor;
    g_insert_list_override = &block;
    // Called on the normal way out and before the rethrow; otherwise later insertions would still
    // land in this block.
    auto restore = [&] {
        g_insert_list_override = saved_override;
        SR_STACK_ARRAY = saved_stack;
        g_walk_cursor = saved_cursor;
    };
    try {
        const EL_PLACE place = EL_PLACE::of_region(region);
        if (!barcode.is_empty()) {
            place.add_region(KIND_POLYGON, region->slot);
            add_polygon_chain_items(barcode.head);
            // The polygons have been handed over, so the local chain must not refer to them when
            // it goes out of scope.
            barcode.head = nullptr;
        }
        REGION* dots = nullptr;
        REGION* traces = nullptr;
        // A group is made at its first item, so a text without dots gets no empty pad group. The
        // cursor is set again for each item because dots and strokes can alternate within one
        // text.
        auto into = [&](REGION*& group, int kind) {
            if (!group)
                group = place.add_region(kind, region->slot);
            g_walk_cursor.region = group;
        };
        for (const char* c = block.text.GetString(); !is_barcode_font(font) && *c; ++c)
            if (!stroke_text_char(
                    static_cast<unsigned char>(*c),
                    [&](const lPOINT& at) {
                        into(dots, KIND_PAD);
                        add_pad_item(at);
                    },
                    [&](const END_PTS& s) {
                        into(traces, KIND_TRACE);
                        add_trace_item(s);
                    }))
                break;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}
