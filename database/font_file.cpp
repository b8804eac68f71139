/*
 * Turns stroke-font files into glyph data and back. A style index is resolved to a path, the
 * file's bytes are parsed into FONT_DATA in wide-form units, and the glyphs are handed out whole
 * or through a callback. Writing knows only the wide form, so a compact font that is read and
 * written comes out wide. Parsing returns its problem as text, while loading and writing throw.
 */
#include "database/font_file.h"

#include "database/text_geometry.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/paths.h"
#include "platform/settings_folder.h"

#include <cmath>
#include <limits>

namespace {

// Indexed by style, so the order is fixed: null marks a style with no stroke file, and
// k_custom_font must stay the position of "custom".
const char* const k_font_files[k_font_count] = {
    "hroman", "hitalic", "hgothic", "dmpl",  "view",      "hsymbol",  "odb",
    "custom", nullptr,   nullptr,   "mflex", "canned_67", "datecode", "simplex",
};

constexpr int k_custom_font = 7;
constexpr int k_compact_units = 127;

unsigned u16_at(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
int i16_at(const uint8_t* p) {
    return static_cast<int16_t>(u16_at(p));
}
void put_u16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A compact-form value in wide-form units, rounded half away from zero.
int widen(int v) {
    // The factor stays fractional: 64 gives 16512.504 and so 16513, where a whole factor of 258
    // would give 16512. The top value 127 lands on 32767.
    return static_cast<int>(std::lround(v * (double(k_font_wide_units) / k_compact_units)));
}

// glyph is an index, not a character code: 33 is reported as 'A'. The cell sizes pass 0 and so are
// reported under the space character.
void check_range(long v, long lo, long hi, int glyph, const char* what) {
    if (v < lo || v > hi) {
        CString text;
        text.Format("Font character '%c': %s %ld out of range", char(32 + glyph), what, v);
        throw KRV_EXCEPTION(text);
    }
}

} // namespace

const char* font_file_base_name(int index) {
    return index >= 0 && index < k_font_count ? k_font_files[index] : nullptr;
}

CString custom_font_user_path() {
    return path_join(settings_folder().GetString(), "custom.fnt", nullptr);
}

CString font_file_path(int index) {
    const char* base = font_file_base_name(index);
    if (!base)
        return CString();
    if (index == k_custom_font) {
        const CString user = custom_font_user_path();
        if (input_file_problem(user.GetString()).IsEmpty())
            return user;
    }
    return find_program_file(with_extension(base, "fnt").GetString());
}

CString parse_font_data(const uint8_t* bytes, size_t size, FONT_DATA& out) {
    const CString improper = "Improper font file";
    if (size < 8)
        return size >= 4 && bytes[0] == 'A' && bytes[1] == 'S' && bytes[2] == 'v' && bytes[3] == ')'
                   ? improper
                   : CString("This is not a font file");
    if ((bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24) != k_font_signature)
        return "This is not a font file";
    // Cleared only once the signature fits, so a wrong signature leaves the caller's data alone; a
    // bad offset found further down can leave it partly filled.
    out = FONT_DATA{};
    out.compact = bytes[5] == '1';
    const size_t entry = out.compact ? 3 : 4;
    const size_t record = out.compact ? 4 : 8;
    const size_t index_at = out.compact ? 8 : 10;
    const size_t strokes_at = index_at + entry * k_font_index_entries;
    // strokes_at is 299 in the compact form and 398 in the wide one, so this test also covers the
    // header reads below.
    if (size < strokes_at)
        return improper;
    out.cell_width = out.compact ? widen(bytes[6]) : int(u16_at(bytes + 6));
    out.cell_height = out.compact ? widen(bytes[7]) : int(u16_at(bytes + 8));
    const uint8_t* index = bytes + index_at;
    auto offset = [&](int i) { return size_t(u16_at(index + i * entry)); };
    for (int i = 0; i < k_font_glyphs; ++i) {
        // Entry i + 1 ends glyph i: a wide glyph from 398 to 414 has two records, and equal
        // offsets make an empty glyph. The last pass reads entry 96, which is why the index is one
        // entry longer than the glyph array.
        const size_t from = offset(i), to = offset(i + 1);
        // Offsets come from the file: each one must stay after the index, inside the file, not
        // fall, and leave whole records, so that no read can leave the file or split a stroke.
        if (from < strokes_at || to < from || to > size || (to - from) % record != 0)
            return improper;
        const uint8_t* e = index + i * entry;
        FONT_GLYPH& g = out.glyphs[i];
        g.advance = out.compact ? widen(e[2]) : int(u16_at(e + 2));
        for (size_t at = from; at < to; at += record) {
            const uint8_t* r = bytes + at;
            FONT_STROKE s;
            // x is unsigned and y signed: a byte of 0xff becomes 65792 as x but -258 as y.
            if (out.compact)
                s = {widen(r[0]), widen(static_cast<int8_t>(r[1])), widen(r[2]),
                     widen(static_cast<int8_t>(r[3]))};
            else
                s = {int(u16_at(r)), i16_at(r + 2), int(u16_at(r + 4)), i16_at(r + 6)};
            g.strokes.push_back(s);
        }
    }
    return CString();
}

std::vector<uint8_t> font_data_bytes(const FONT_DATA& font) {
    std::vector<uint8_t> out{'A', 'S', 'v', ')', 0, '0'};
    check_range(font.cell_width, 0, 0xffff, 0, "cell width");
    check_range(font.cell_height, 0, 0xffff, 0, "cell height");
    put_u16(out, font.cell_width);
    put_u16(out, font.cell_height);
    std::vector<uint8_t> strokes;
    size_t offset = k_font_wide_header;
    for (int i = 0; i < k_font_index_entries; ++i) {
        // Tested for the closing entry too, so the end of the strokes is bounded as well as each
        // start: 8142 strokes end at 65534 and fit, one more throws.
        if (offset > 0xffff)
            throw KRV_EXCEPTION("The font's strokes pass the 64 KB that a font file can address");
        put_u16(out, static_cast<unsigned>(offset));
        if (i >= k_font_glyphs) {
            put_u16(out, 0);
            continue;
        }
        const FONT_GLYPH& g = font.glyphs[i];
        check_range(g.advance, 0, 0xffff, i, "advance");
        put_u16(out, g.advance);
        for (const FONT_STROKE& s : g.strokes) {
            check_range(s.x1, 0, 0xffff, i, "x");
            check_range(s.x2, 0, 0xffff, i, "x");
            check_range(s.y1, -32768, 32767, i, "y");
            check_range(s.y2, -32768, 32767, i, "y");
            put_u16(strokes, s.x1);
            put_u16(strokes, static_cast<uint16_t>(s.y1));
            put_u16(strokes, s.x2);
            put_u16(strokes, static_cast<uint16_t>(s.y2));
            offset += 8;
        }
    }
    out.insert(out.end(), strokes.begin(), strokes.end());
    return out;
}

FONT_DATA load_font_data(int style) {
    if (is_matrix_font(style))
        throw KRV_EXCEPTION("This is a pads font. Not supported");
    const CString path = font_file_path(style);
    if (path.IsEmpty())
        throw KRV_EXCEPTION("Can't find font file");
    // Stroke offsets are 16-bit: nothing past the first 64 KB (and the last record) is read.
    constexpr size_t max_size = 0x10000 + 8;
    const std::vector<uint8_t> bytes = read_file_bytes(path.GetString());
    // An empty file with no reported problem goes on to the parser, which refuses it as not a font
    // file.
    if (bytes.empty() && !input_file_problem(path.GetString()).IsEmpty())
        throw KRV_EXCEPTION("Can't find font file");
    FONT_DATA font;
    const CString problem = parse_font_data(bytes.data(), std::min(bytes.size(), max_size), font);
    if (!problem.IsEmpty())
        throw KRV_EXCEPTION(problem);
    return font;
}

void read_font_file(int style, const FONT_GLYPH_CALLBACK& callback) {
    const FONT_DATA font = load_font_data(style);
    // The whole file has been checked before the first call, so a bad one never delivers some of
    // its characters. The strokes belong to the local font: a callback that needs them later must
    // copy them.
    for (int i = 0; i < k_font_glyphs - 1; ++i)
        callback(font.glyphs[i].strokes, font.glyphs[i].advance, font.cell_width, font.cell_height);
}
