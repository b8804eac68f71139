// Text blocks drawn in the dot-matrix fonts: the dots a text becomes, where they land under
// height, angle, mirroring and line breaks, and the fonts that cannot be drawn.

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/text_geometry.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class TextGeometry : public DatabaseTestEnv {
protected:
    // A block on layer 1 of the unselected table, 7000 high: one font unit is 1000.
    TEXT_BLOCK* block(const char* text, int font, double angle = 0, bool mirrored = false) {
        int slot = NO_SLOT;
        EXPECT_TRUE(get_or_create_dcode(&slot, 10));
        TEXT_BLOCK* b = create_text_block(get_insert_list(0, 1, 0), slot);
        b->text = text;
        b->origin = lPOINT{100000, 200000};
        b->style.height = 7000;
        b->style.angle = angle;
        b->style.flags = mirrored ? 1 : 0;
        if (font >= 0)
            set_text_font(*b, font);
        return b;
    }

    // The flashes of a block, relative to its insertion point, in font units, sorted.
    static std::vector<lPOINT> dots(const TEXT_BLOCK& b) {
        std::vector<lPOINT> out;
        for (const REGION* r = b.first; r; r = r->next) {
            EXPECT_EQ(r->kind, KIND_PAD);
            EXPECT_EQ(r->slot, static_cast<const REGION*>(b.owner)->slot);
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                EXPECT_EQ((p.x - b.origin.x) % 1000, 0);
                EXPECT_EQ((p.y - b.origin.y) % 1000, 0);
                out.push_back({(p.x - b.origin.x) / 1000, (p.y - b.origin.y) / 1000});
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<lPOINT> shifted(std::vector<lPOINT> v, int dx, int dy) {
        for (lPOINT& p : v)
            p = {p.x + dx, p.y + dy};
        std::sort(v.begin(), v.end());
        return v;
    }

    std::vector<lPOINT> drawn(const char* text, int font) {
        TEXT_BLOCK* b = block(text, font);
        EXPECT_TRUE(text_element_make_geometry(*b));
        return dots(*b);
    }
};

TEST_F(TextGeometry, FourBySevenOneIsEightDotsInTwoColumns) {
    const std::vector<lPOINT> one = drawn("1", k_font_4x7);
    std::vector<lPOINT> expected{{1, 5}};
    for (int row = 0; row < 7; ++row)
        expected.push_back({2, row});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(one, expected);
}

TEST_F(TextGeometry, GlyphsAdvanceByOneCellAndBlanksStillAdvance) {
    const struct {
        int font;
        const char* text;
        const char* same_as; // drawn the same
        int shift;           // in cells, of same_as
    } cases[] = {
        {k_font_4x7, "a-1", "A-1", 0}, // lower case as upper case
        {k_font_5x7, "az?", "AZ?", 0},
        {k_font_4x7, ",1", "1", 1}, // the comma is a blank cell in 4X7
        {k_font_4x7, "+1", "1", 1},
        {k_font_5x7, "#1", "1", 1},  // a blank glyph of 5X7
        {k_font_4x7, "1\t", "1", 0}, // a tab neither draws nor advances
        {k_font_4x7, "\t1", "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int cell = c.font == k_font_4x7 ? 5 : 6;
        EXPECT_EQ(drawn(c.text, c.font), shifted(drawn(c.same_as, c.font), c.shift * cell, 0));
    }
    // "a-1" is the three glyphs side by side.
    std::vector<lPOINT> pieces = drawn("A", k_font_4x7);
    for (const lPOINT& p : shifted(drawn("-", k_font_4x7), 5, 0))
        pieces.push_back(p);
    for (const lPOINT& p : shifted(drawn("1", k_font_4x7), 10, 0))
        pieces.push_back(p);
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(drawn("a-1", k_font_4x7), pieces);
    EXPECT_EQ(drawn("-", k_font_5x7).size(), 5u);
    EXPECT_EQ(drawn("+", k_font_5x7).size(), 9u);
}

TEST_F(TextGeometry, LineBreaksMoveTheNextLineOneCellDown) {
    // Carriage return and line feed: C starts below A, 8 units lower.
    std::vector<lPOINT> expected = drawn("A", k_font_4x7);
    for (const lPOINT& p : shifted(drawn("C", k_font_4x7), 0, -8))
        expected.push_back(p);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn("A\r\nC", k_font_4x7), expected);
    // A line feed alone keeps the pen's x.
    EXPECT_EQ(drawn("\nC", k_font_4x7), shifted(drawn("C", k_font_4x7), 0, -8));
}

TEST_F(TextGeometry, AngleAndMirroringTurnTheDotsAboutTheInsertionPoint) {
    const std::vector<lPOINT> plain = drawn("L1", k_font_4x7);
    // Where a font point (x, y) goes: (m[0] x + m[1] y, m[2] x + m[3] y).
    const struct {
        double angle;
        bool mirrored;
        int m[4];
    } cases[] = {
        {90, false, {0, -1, 1, 0}},
        {180, false, {-1, 0, 0, -1}},
        {0, true, {-1, 0, 0, 1}},
        {90, true, {0, -1, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        TEXT_BLOCK* b = block("L1", k_font_4x7, c.angle, c.mirrored);
        ASSERT_TRUE(text_element_make_geometry(*b));
        std::vector<lPOINT> expected;
        for (const lPOINT& p : plain)
            expected.push_back({c.m[0] * p.x + c.m[1] * p.y, c.m[2] * p.x + c.m[3] * p.y});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dots(*b), expected);
    }
}

TEST_F(TextGeometry, TheBlockBoxEnclosesItsDotsAndRebuildingReplacesThem) {
    TEXT_BLOCK* b = block("ABC", k_font_4x7);
    ASSERT_TRUE(text_element_make_geometry(*b));
    const REGION* r = static_cast<const REGION*>(b->owner);
    EXPECT_EQ(dots(*b).size(), 45u);
    const lRECT box = r->extent(false, false);
    // Three cells of 5 units: the last column of C is at x = 13; B reaches row 6.
    EXPECT_EQ(box.xmin, 100000);
    EXPECT_EQ(box.ymin, 200000);
    EXPECT_EQ(box.xmax, 113000);
    EXPECT_EQ(box.ymax, 206000);
    b->text = "1";
    ASSERT_TRUE(text_element_make_geometry(*b));
    EXPECT_EQ(dots(*b).size(), 8u);
    b->text = "";
    ASSERT_TRUE(text_element_make_geometry(*b));
    EXPECT_EQ(b->first, nullptr);
}

TEST_F(TextGeometry, FontsThatCannotBeDrawnFailWithAnEmptyBlock) {
    // "DMPL" has no font file; a UPC-A text must be digits.
    for (const char* font : {"DMPL", "UPC-A (Barcode)", "No such font", "<Unknown>"}) {
        SCOPED_TRACE(font);
        TEXT_BLOCK* b = block("ABC", -1);
        b->font_name = font;
        EXPECT_FALSE(text_element_make_geometry(*b));
        EXPECT_EQ(b->first, nullptr);
    }
    // Names match the catalogue whatever their case.
    EXPECT_EQ(find_font_index("5x7"), k_font_5x7);
    EXPECT_EQ(find_font_index("roman (hershey)"), 0);
}

// One line: line breaks draw nothing and do not move the pen; dots are strokes of equal ends.
TEST_F(TextGeometry, OneLineSegmentsIgnoreLineBreaks) {
    const std::vector<END_PTS> one = text_line_segments("1", k_font_4x7, 7000);
    ASSERT_EQ(one.size(), 8u);
    for (const END_PTS& s : one)
        EXPECT_EQ(s.p1, s.p2);
    const std::vector<END_PTS> two = text_line_segments("1\r\n1", k_font_4x7, 7000);
    ASSERT_EQ(two.size(), 16u);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(two[k + 8].p1, lPOINT(one[k].p1.x + 5000, one[k].p1.y));
    EXPECT_TRUE(text_line_segments("1", k_font_count, 7000).empty()); // no such font
    EXPECT_TRUE(text_line_segments("12", 21, 7000).empty());         // a barcode
}

TEST_F(TextGeometry, CellAndLineFeedFollowScaleAndAngle) {
    TEXT_BLOCK* b = block("A", k_font_4x7, 90);
    b->style.size_words[1] = 2000; // line spacing
    ASSERT_TRUE(load_text_font(k_font_4x7));
    setup_text_renderer(*b);
    EXPECT_EQ(text_cell_size(), lPOINT(5000, 8000));
    // Down the lines of a text turned by 90 degrees is +x: the cell height and the spacing.
    EXPECT_EQ(text_line_feed_vector(), lPOINT(10000, 0));
}

TEST_F(TextGeometry, StrokePolygonsAreOneRoundPenOutlinePerStroke) {
    TEXT_BLOCK* b = block("1", k_font_4x7);
    const lPOLYGROUP_CHAIN chain = text_stroke_polygons(*b, 1000);
    EXPECT_EQ(chain.count(), 8);
    // Column 1 one dot, column 2 rows 0 to 6, each grown by the pen's radius.
    EXPECT_EQ(chain.get_bbox(), lRECT(100500, 200000 - 500, 102500, 206500));
    EXPECT_TRUE(text_stroke_polygons(*b, 1).is_empty());
}

} // namespace
