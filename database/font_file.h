#pragma once
// Stroke-font files (".fnt"): reading, checking and writing them, and where they are found.
//
// A font file is little-endian: the signature 0x29765341 ("ASv)"), a reserved byte, a format
// byte ('1' the compact form, anything else the wide form), the cell width and height (bytes in
// the compact form, u16 in the wide form), a glyph index of 97 entries for the characters 32 to
// 126 (entries 95 and 96 only close entry 94's strokes... and 95's) and the stroke records the
// index addresses by absolute offset. The compact form's units are scaled to the wide form's
// (32767 / 127, rounded half away from zero) when read, so that callers see one set of units.
//
// Reading checks every offset before it is used: offsets must not fall, must lie after the index
// and within the file, and must be a whole number of stroke records apart; anything else is an
// "Improper font file" (error 12), never a read outside the file. Nothing here keeps state; the
// functions may be called from any thread.

#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr uint32_t k_font_signature = 0x29765341;
inline constexpr int k_font_glyphs = 96;               // characters 32 to 127
inline constexpr int k_font_index_entries = 97;        // 95 glyphs and two closing entries
inline constexpr int k_font_wide_header = 10 + 4 * 97; // 398: where a wide file's strokes begin
inline constexpr int k_font_wide_units = 32767;        // what the text height maps onto

// One stroke in font units, y up; both ends equal make a dot.
struct FONT_STROKE {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const FONT_STROKE&) const = default;
};

struct FONT_GLYPH {
    int advance = 0; // 0: the cell width
    std::vector<FONT_STROKE> strokes;
    bool operator==(const FONT_GLYPH&) const = default;
};

// A whole font in wide-form units.
struct FONT_DATA {
    bool compact = false; // as read; the units are the wide form's either way
    int cell_width = 0, cell_height = 0;
    std::array<FONT_GLYPH, k_font_glyphs> glyphs;
};

// Parses a font file's bytes. Empty on success; otherwise the reason, "This is not a font file"
// for a wrong signature or "Improper font file" for a header, index or offset that does not fit.
CString parse_font_data(const uint8_t* bytes, size_t size, FONT_DATA& out);

// The wide form of a font (format byte '0'). Coordinates outside u16 x / i16 y, advances outside
// u16, or strokes past the 16-bit offsets throw KRV_EXCEPTION naming the character.
std::vector<uint8_t> font_data_bytes(const FONT_DATA& font);

// The base name of a stroke font's file ("hroman"), or null for the fonts without one (the
// matrix fonts, the barcodes, indices outside the catalogue).
const char* font_file_base_name(int index);

// Where the font of a catalogue index is read from: for "Custom" the user's copy in the settings
// folder when there is one, else the file shipped in the program's data folders (never the
// current folder or PATH). Empty when not found.
CString font_file_path(int index);
// Where "Change Custom Font" writes: the user's copy in the settings folder.
CString custom_font_user_path();

// Reads a style's font and calls back for the characters 32 to 126 in order with their strokes,
// advance and cell (A, B). Throws KRV_EXCEPTION: "This is a pads font. Not supported" (4X7, 5X7),
// "Can't find font file", "This is not a font file", "Improper font file"; a barcode or unknown
// style throws "Can't find font file" too, having no file.
using FONT_GLYPH_CALLBACK = std::function<void(const std::vector<FONT_STROKE>& strokes, int advance,
                                               int cell_width, int cell_height)>;
void read_font_file(int style, const FONT_GLYPH_CALLBACK& callback);
// The font data of a style's file, with the same failures as read_font_file.
FONT_DATA load_font_data(int style);
