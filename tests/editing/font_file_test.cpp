// Stroke-font files: the reader's checks on hand-made files (a table of broken and edge-case
// files), the compact form's scaling, writing the wide form back, and the stroke texts of the
// Hershey styles checked against libhersheyfont's own reading of the same glyphs.

#include "database/DCODE_TABLE.h"
#include "database/font_file.h"
#include "database/text_geometry.h"
#include "foundation/exceptions.h"
#include "foundation/paths.h"
#include "support/database_test_env.h"

extern "C" {
#include <hersheyfont.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stores a 16-bit value low byte first: 299 is 0x012B, so 0x2B goes to `at` and 0x01 to `at + 1`.
// The caller must leave room for both bytes, since nothing is resized here, and bits above the
// sixteenth are lost.
void put16(std::vector<uint8_t>& b, size_t at, unsigned v) {
    b[at] = uint8_t(v & 0xff);
    b[at + 1] = uint8_t(v >> 8);
}

// A compact font (cell 60 x 127) whose glyph "!" (entry 1) has two strokes; every other glyph
// has none. The strokes start right after the index.
std::vector<uint8_t> compact_font() {
    // 8 bytes of header, 97 index entries of 3 bytes each and 8 bytes of strokes: 8 + 291 + 8 =
    // 307 bytes, with the strokes from 299 on.
    std::vector<uint8_t> b(8 + 3 * 97 + 8, 0);
    // Byte 5 tells the forms apart: '1' here, '0' in what font_data_bytes writes. Bytes 6 and 7
    // are the cell's width and height in compact units.
    b[0] = 'A', b[1] = 'S', b[2] = 'v', b[3] = ')', b[5] = '1', b[6] = 60, b[7] = 127;
    const unsigned strokes = 8 + 3 * 97;
    for (int i = 0; i < 97; ++i) {
        // A glyph's strokes run from its own offset to the next entry's. Entries 0 and 1 both say
        // 299, so glyph 0 is empty; glyph 1 has 299 to 307; all later entries say 307, the end of
        // the file, and are empty too.
        put16(b, 8 + 3 * i, i <= 1 ? strokes : strokes + 8);
        // The third byte of an entry is the glyph's advance, in the same compact units as the
        // cell.
        b[8 + 3 * i + 2] = i == 1 ? 30 : 0;
    }
    // Four bytes make a stroke, x and y of each end: (10, 127) to (10, 20), then (10, -2) to (10,
    // -2), a stroke without length. The -2 is stored as 254 and must be read back as a signed
    // byte.
    const uint8_t s[8] = {10, 127, 10, 20, 10, uint8_t(-2), 10, uint8_t(-2)};
    std::copy(s, s + 8, b.begin() + strokes);
    return b;
}

// One row of the table: `damage` changes an intact compact font in place, and `problem` is the
// exact text the reader must then return.
struct FONT_CASE {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; what they
    // share has to be a constant such as k_strokes_at.
    void (*damage)(std::vector<uint8_t>&);
    const char* problem; // empty: read
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const FONT_CASE& c, std::ostream* os) {
    *os << c.name;
}

class FontFileCases : public ::testing::TestWithParam<FONT_CASE> {};

// Each case starts from a fresh compact_font, so damage never carries over. The size is taken
// after the damage, so a case that shortens the vector hands the reader a shorter file.
TEST_P(FontFileCases, TheReaderChecksEveryOffsetBeforeUsingIt) {
    std::vector<uint8_t> bytes = compact_font();
    GetParam().damage(bytes);
    FONT_DATA font;
    EXPECT_EQ(std::string(parse_font_data(bytes.data(), bytes.size(), font).GetString()),
              GetParam().problem);
}

// The same 299 that compact_font works out for itself; the two must change together, or the offset
// cases damage something other than what their names say.
constexpr unsigned k_strokes_at = 8 + 3 * 97;

// The last argument makes the case names part of the test names, so each must be unique and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontFileCases,
    ::testing::Values(FONT_CASE{"Intact", [](std::vector<uint8_t>&) {}, ""},
                      FONT_CASE{"WrongSignature", [](std::vector<uint8_t>& b) { b[3] = '('; },
                                "This is not a font file"},
                      FONT_CASE{"TooShortForASignature",
                                [](std::vector<uint8_t>& b) { b.resize(3); },
                                "This is not a font file"},
                      FONT_CASE{"IndexCutShort", [](std::vector<uint8_t>& b) { b.resize(100); },
                                "Improper font file"},
                      FONT_CASE{"DecreasingOffset",
                                [](std::vector<uint8_t>& b) {
                                    // Glyph 1 would start at 307 and end at 299, a length of -8.
                                    // Both offsets lie within the file, so a check against the
                                    // file's end alone would let them through.
                                    put16(b, 8 + 3 * 1, k_strokes_at + 8);
                                    put16(b, 8 + 3 * 2, k_strokes_at);
                                },
                                "Improper font file"},
                      FONT_CASE{"OffsetPastTheEnd",
                                [](std::vector<uint8_t>& b) {
                                    // All entries from 2 on are raised together, which keeps the
                                    // offsets in rising order: what is wrong is that 60000 lies
                                    // past the 307 bytes of the file.
                                    for (int i = 2; i < 97; ++i)
                                        put16(b, 8 + 3 * i, 60000);
                                },
                                "Improper font file"},
                      FONT_CASE{"OffsetInsideTheIndex",
                                [](std::vector<uint8_t>& b) {
                                    // 12 lies within the file but before 299, where the index
                                    // ends, so index bytes would be taken for strokes. Entries 0
                                    // and 1 move together to keep the order rising.
                                    put16(b, 8, 12);
                                    put16(b, 8 + 3, 12);
                                },
                                "Improper font file"},
                      FONT_CASE{"SplitRecord",
                                [](std::vector<uint8_t>& b) {
                                    // Glyph 1 now runs from 299 to 305: 6 bytes, one stroke and a
                                    // half. The offsets still rise and stay inside the file.
                                    for (int i = 2; i < 97; ++i)
                                        put16(b, 8 + 3 * i, k_strokes_at + 6);
                                },
                                "Improper font file"},
                      FONT_CASE{"AllGlyphsEmpty",
                                [](std::vector<uint8_t>& b) {
                                    // Equal offsets everywhere mean no strokes at all, which is a
                                    // valid font. The 8 bytes after the index then belong to no
                                    // glyph, and the reader accepts that as well.
                                    for (int i = 0; i < 97; ++i)
                                        put16(b, 8 + 3 * i, k_strokes_at);
                                },
                                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one font through compact bytes, FONT_DATA, wide bytes and FONT_DATA again. Compact
// values are multiplied by 32767 / 127 = 258.007... and rounded, so the full height of 127 becomes
// 32767.
TEST(FontFile, TheCompactFormIsReadInWideUnits) {
    const std::vector<uint8_t> bytes = compact_font();
    FONT_DATA font;
    ASSERT_TRUE(parse_font_data(bytes.data(), bytes.size(), font).IsEmpty());
    EXPECT_TRUE(font.compact);
    EXPECT_EQ(font.cell_height, 32767); // 127 x 32767 / 127
    EXPECT_EQ(font.cell_width, 15480);  // 60 x 258.007..., rounded
    const FONT_GLYPH& bang = font.glyphs[1];
    // 30 x 258.007 = 7740.2: the advance is scaled by the same factor as the coordinates.
    EXPECT_EQ(bang.advance, 7740);
    ASSERT_EQ(bang.strokes.size(), 2u);
    // 10 becomes 2580, 127 becomes 32767 and 20 becomes 5160 (5160.2 before rounding).
    EXPECT_EQ(bang.strokes[0], (FONT_STROKE{2580, 32767, 2580, 5160}));
    // Negative coordinates round half away from zero: -2 x 258.007 = -516.01.
    EXPECT_EQ(bang.strokes[1], (FONT_STROKE{2580, -516, 2580, -516}));
    EXPECT_TRUE(font.glyphs[0].strokes.empty());

    // Written in the wide form and read again, it is the same font.
    const std::vector<uint8_t> wide = font_data_bytes(font);
    EXPECT_EQ(wide[5], '0');
    FONT_DATA again;
    ASSERT_TRUE(parse_font_data(wide.data(), wide.size(), again).IsEmpty());
    EXPECT_FALSE(again.compact);
    EXPECT_EQ(again.cell_width, font.cell_width);
    EXPECT_EQ(again.cell_height, font.cell_height);
    EXPECT_EQ(again.glyphs, font.glyphs);
    // Writing is stable: the font read from the wide bytes gives the same bytes again, so repeated
    // saving changes nothing.
    EXPECT_EQ(font_data_bytes(again), wide);
}

// One font is changed step by step. Each step replaces the stroke of the step before, so each
// refusal has a single cause.
TEST(FontFile, TheWriterRefusesWhatTheWideFormCannotHold) {
    FONT_DATA font;
    // 40000 is more than 32767, the largest value of a signed two-byte coordinate.
    font.glyphs[3].strokes.push_back({0, 40000, 1, 1});
    EXPECT_THROW(font_data_bytes(font), KRV_EXCEPTION);
    // A negative x is refused, though a negative y is not: the font of the test above was written
    // with a y of -516.
    font.glyphs[3].strokes[0] = {-1, 0, 1, 1};
    EXPECT_THROW(font_data_bytes(font), KRV_EXCEPTION);
    // Every coordinate fits here, so only the amount is left to refuse: 9000 strokes of 8 bytes
    // are more than the 65535 a two-byte offset can reach.
    font.glyphs[3].strokes.assign(9000, FONT_STROKE{1, 1, 2, 2}); // 72000 bytes of strokes
    EXPECT_THROW(font_data_bytes(font), KRV_EXCEPTION);
}

TEST(FontFile, MatrixFontsAndMissingFilesAreRefusedByName) {
    // Turns the outcome into a text: the exception's message, or "read" if nothing was thrown.
    // Only KRV_EXCEPTION is caught, so an exception of an unrelated type fails the test.
    auto message = [](int style) {
        try {
            read_font_file(style, [](auto&&...) {});
        } catch (const KRV_EXCEPTION& e) {
            return std::string(e.message().GetString());
        }
        return std::string("read");
    };
    EXPECT_EQ(message(k_font_4x7), "This is a pads font. Not supported");
    EXPECT_EQ(message(k_font_5x7), "This is a pads font. Not supported");
    EXPECT_EQ(message(3), "Can't find font file");  // "DMPL" is not shipped
    EXPECT_EQ(message(21), "Can't find font file"); // a barcode has no file
    // The counter-check: a style that does have a file comes through the same lambda as "read".
    EXPECT_EQ(message(0), "read");
}

TEST(FontFile, TheHersheyFontsAreFoundInTheProgramsDataFolderOnly) {
    for (int style : {0, 1, 2, 5, 7}) {
        SCOPED_TRACE(style);
        const CString path = font_file_path(style);
        ASSERT_FALSE(path.IsEmpty()) << "the build makes the Hershey font files";
        EXPECT_EQ(std::string(file_name_of(path.GetString()).GetString()),
                  std::string(font_file_base_name(style)) + ".fnt");
        int glyphs = 0;
        // The callback runs once per glyph, so counting its calls counts the glyphs.
        read_font_file(style, [&](const std::vector<FONT_STROKE>&, int, int, int height) {
            EXPECT_EQ(height, 32767);
            ++glyphs;
        });
        // The printable ASCII characters, from space (32) to "~" (126).
        EXPECT_EQ(glyphs, 95);
    }
}

// Stroke ends of a text in database units, from the text engine and from libhersheyfont.
using STROKES = std::vector<std::pair<dPOINT, dPOINT>>;

class HersheyText : public DatabaseTestEnv {
protected:
    // The text's strokes through the text engine at a height, insertion point (1000, 2000).
    static STROKES engine(int style, const std::string& text, int height) {
        // The font, origin and height are set before setup_text_renderer, which takes the block;
        // the strokes are then asked for character by character.
        TEXT_BLOCK block;
        set_text_font(block, style);
        block.origin = lPOINT{1000, 2000};
        block.style.height = height;
        EXPECT_TRUE(load_text_font(style));
        setup_text_renderer(block);
        STROKES out;
        for (unsigned char c : text)
            EXPECT_TRUE(stroke_text_char(
                c,
                [&](const lPOINT& p) {
                    // A dot is kept as a stroke whose two ends are the same point, so it still
                    // counts when the numbers of strokes are compared.
                    out.push_back({dPOINT(p), dPOINT(p)});
                },
                [&](const END_PTS& s) {
                    out.push_back({dPOINT(s.p1), dPOINT(s.p2)});
                }));
        return out;
    }

    // The same text as libhersheyfont reads it: one Hershey unit is `font_unit` / 32767 of the
    // height, and the font's origin lies left of the glyph edges by its deepest overhang.
    static STROKES reference(const char* jhf, int font_unit, const std::string& text, int height) {
        hershey_font* font = hershey_font_load(jhf);
        // ASSERT_NE can't be used in a function that returns a value, hence the check followed by
        // an early return of no strokes.
        EXPECT_NE(font, nullptr) << jhf;
        STROKES out;
        if (!font)
            return out;
        // Database units per Hershey unit: rowmans at height 327670 gives 1024 x 327670 / 32767 =
        // 10240.
        const double unit = double(font_unit) * height / 32767;
        double pen = 0;
        // Searches the whole font, not just the text, for the point furthest left of its glyph's
        // edge. If that is x = -3, the pen starts at 3, and no stroke of the first character lies
        // left of 1000.
        for (int c = 32; c < 128; ++c)
            for (const hershey_path* p = hershey_font_glyph(font, c)->paths; p; p = p->next)
                for (int i = 0; i < p->nverts; ++i)
                    pen = std::max(pen, -double(p->verts[i].x));
        for (unsigned char c : text) {
            const hershey_glyph* g = hershey_font_glyph(font, c);
            // A path of n vertices gives n - 1 strokes, so one with a single vertex gives none.
            for (const hershey_path* p = g->paths; p; p = p->next)
                for (int i = 0; i + 1 < p->nverts; ++i) {
                    auto at = [&](const hershey_vertex& v) {
                        return dPOINT{1000 + (pen + v.x) * unit, 2000 + v.y * unit};
                    };
                    out.push_back({at(p->verts[i]), at(p->verts[i + 1])});
                }
            pen += g->width;
        }
        // The glyphs and paths belong to the font, so it is freed only after the last of them was
        // read; `out` holds copies of the points.
        hershey_font_free(font);
        return out;
    }

    static void sort(STROKES& s) {
        std::sort(s.begin(), s.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.x, a.first.y, a.second.x, a.second.y) <
                   std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
        });
    }
};

TEST_F(HersheyText, StrokeEndsMatchLibhersheyfontWithinOneUnit) {
    const struct {
        int style;
        const char* jhf;
        int unit; // font units per Hershey unit
    } styles[] = {
        {0, "rowmans", 1024}, {1, "timesi", 1024}, {2, "gothiceng", 1024}, {5, "symbolic", 512}};
    const std::string text = "Quillon 0.1: AZaz{}~!";
    for (const auto& s : styles)
        for (int height : {327670, 25000, 1300}) {
            SCOPED_TRACE(std::string(s.jhf) + " at height " + std::to_string(height));
            STROKES ours = engine(s.style, text, height);
            STROKES theirs = reference(s.jhf, s.unit, text, height);
            // With equal counts and each reference stroke used at most once, finding a partner for
            // each of ours means that none of theirs is left over.
            ASSERT_EQ(ours.size(), theirs.size());
            // Keeps two empty or nearly empty lists from passing as a match.
            ASSERT_GT(ours.size(), 20u);
            sort(theirs);
            // Our ends are rounded to whole units; matched one by one with the nearest
            // reference stroke of the same place.
            std::vector<bool> used(theirs.size(), false);
            for (const auto& o : ours) {
                bool found = false;
                for (size_t i = 0; i < theirs.size() && !found; ++i) {
                    const auto& t = theirs[i];
                    auto near = [](dPOINT a, dPOINT b) {
                        return std::fabs(a.x - b.x) <= 1.0 && std::fabs(a.y - b.y) <= 1.0;
                    };
                    // The first unused stroke within one unit on both axes is taken. Start is
                    // compared with start and end with end, so a stroke drawn the other way round
                    // doesn't match.
                    if (!used[i] && near(o.first, t.first) && near(o.second, t.second))
                        used[i] = found = true;
                }
                EXPECT_TRUE(found)
                    << o.first.x << "," << o.first.y << " " << o.second.x << "," << o.second.y;
            }
        }
}

TEST_F(HersheyText, ARomanTextBlockIsTracesAndFlashesOfItsDCode) {
    int slot = NO_SLOT;
    ASSERT_TRUE(get_or_create_dcode(&slot, 10));
    TEXT_BLOCK* b = create_text_block(get_insert_list(0, 1, 0), slot);
    set_text_font(*b, 0);
    b->text = "A.";
    // At this height one font unit is one database unit.
    b->style.height = 32767;
    ASSERT_TRUE(text_element_make_geometry(*b));
    int traces = 0, pads = 0;
    // Whatever is not a trace counts as a pad, so the zero expected for `pads` rules out other
    // kinds of region as well.
    for (const REGION* r = b->first; r; r = r->next) {
        EXPECT_EQ(r->slot, slot);
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
            (r->kind == KIND_TRACE ? traces : pads) += 1;
    }
    // "A" is three strokes; rowmans draws "." as a small closed ring of four strokes.
    EXPECT_EQ(traces, 3 + 4);
    EXPECT_EQ(pads, 0);
}

} // namespace
