// Changing the selected text blocks: the description of blocks that differ, a change that keeps
// every field it was not asked to change (and comes back whole with Undo), a change that leaves
// plain strokes, font fields with a width factor, the SelectedText property, the date
// replacement of Change Date as a table, and text blocks whose style follows a rotation or
// mirror of the selection, so that rebuilding them draws what the turn made.

#include "database/text_geometry.h"
#include "editing/selection_rotation.h"
#include "editing/text_commands.h"
#include "foundation/messages.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class TextChange : public UndoTestEnv {
protected:
    // A selected, drawn text block on layer 2.
    static TEXT_BLOCK* selected_text(const char* text, int font, int height, int dcode = 10) {
        TEXT_BLOCK* b = create_text_block(get_insert_list(1, 2, 1), slot(dcode));
        set_text_font(*b, font);
        b->text = text;
        b->origin = lPOINT{height, 1000};
        b->style.height = height;
        EXPECT_TRUE(text_element_make_geometry(*b));
        static_cast<REGION*>(b->owner)->recompute_extent();
        return b;
    }

    static std::vector<const TEXT_BLOCK*> selected_blocks() {
        std::vector<const TEXT_BLOCK*> out;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[2].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TEXT)
                    out.push_back(r->text_block());
        return out;
    }
};

TEST_F(TextChange, BlocksOfTwoHeightsKeepTheirHeightsWhenTheTextChanges) {
    selected_text("AB", k_font_4x7, 7000);
    selected_text("AB", k_font_5x7, 14000);
    const TEXT_CHANGE c = collect_text_change();
    EXPECT_EQ(c.found, 2);
    EXPECT_EQ(c.same, 255u & ~(1u << 1) & ~(1u << 2)); // fonts and heights differ
    EXPECT_EQ(get_selected_text().str(), "AB");
    const std::vector<std::string> before = job_signature();

    // The command's edit bracket makes the change one undo step.
    undo_step(true);
    EXPECT_EQ(set_selected_text("NEW"), 2);
    undo_step(false);
    std::vector<int> heights;
    for (const TEXT_BLOCK* b : selected_blocks()) {
        EXPECT_EQ(b->text.str(), "NEW");
        EXPECT_NE(b->first, nullptr);
        heights.push_back(b->style.height);
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<int>{7000, 14000}));
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(job_signature(), before);

    // An empty text changes nothing; the same text leaves the blocks alone.
    EXPECT_EQ(set_selected_text(""), -1);
    EXPECT_EQ(set_selected_text("AB"), 0);
    EXPECT_EQ(job_signature(), before);
}

TEST_F(TextChange, DifferentTextsReadAsSeveralAndAFontChangeAppliesToAll) {
    selected_text("A1", k_font_4x7, 7000);
    selected_text("B2", k_font_4x7, 7000);
    EXPECT_EQ(get_selected_text().str(), "<Several>");
    TEXT_CHANGE c = collect_text_change();
    EXPECT_EQ(c.same & 1, 0u);
    c.font = "5X7";
    c.same = 1u << 1;
    c.text = "unused"; // the change needs a text, but bit 0 is clear
    EXPECT_EQ(apply_text_change(c), 2);
    for (const TEXT_BLOCK* b : selected_blocks())
        EXPECT_EQ(b->font_name.str(), "5X7");
}

TEST_F(TextChange, AFontFieldWithAFactorNamesTheFontAndTheAspectFollowsItsOwnBit) {
    selected_text("A1", k_font_4x7, 7000);
    TEXT_CHANGE c = collect_text_change();
    c.font = "5x7 /2";
    c.same = (1u << 1) | 1u;
    c.text = "A1";
    EXPECT_EQ(apply_text_change(c), 1);
    ASSERT_EQ(selected_blocks().size(), 1u);
    EXPECT_EQ(selected_blocks()[0]->font_name.str(), "5X7");
    EXPECT_EQ(selected_blocks()[0]->style.font_scale, 1.0);
}

TEST_F(TextChange, WithoutGroupedTheBlocksBecomeTheirStrokesAndUndoGivesThemBack) {
    selected_text("A1", k_font_4x7, 7000);
    selected_text("B2", k_font_4x7, 7000);
    const std::vector<std::string> before = job_signature();
    // Nothing asked for differs, yet every block is rebuilt and dissolved.
    TEXT_CHANGE c = collect_text_change();
    c.same = 0;
    c.text = "x";
    undo_step(true);
    EXPECT_EQ(apply_text_change(c, false), 2);
    undo_step(false);
    EXPECT_TRUE(selected_blocks().empty());
    EXPECT_FALSE(any_text_blocks(1, false));
    int pads = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                pads += r->item_count();
    // A = 3f 48 48 3f (16 dots), 1 = 00 20 7f 00 (8), B = 7f 49 49 3e (18), 2 = 4f 49 49 79 (16).
    EXPECT_EQ(pads, 16 + 8 + 18 + 16);
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(job_signature(), before);
}

// A text that a barcode's encoder refuses (letters in UPC-A) keeps that block as it was, says why
// once, and the other blocks of the selection still change; Undo gives the job back.
TEST_F(TextChange, ATextTheBarcodeRefusesKeepsThatBlockAndTheOthersChange) {
    selected_text("012345678905", find_font_index("UPC-A (Barcode)"), 50000);
    selected_text("AB", k_font_4x7, 7000);
    const std::vector<std::string> before = job_signature();
    TEXT_CHANGE c = collect_text_change();
    c.same = 1;
    c.text = "ABC";
    g_last_error_text.Empty();
    undo_step(true);
    EXPECT_EQ(apply_text_change(c), 1);
    undo_step(false);
    EXPECT_NE(g_last_error_text.str().find("Barcode text refused"), std::string::npos)
        << g_last_error_text.str();
    std::vector<std::string> texts;
    for (const TEXT_BLOCK* b : selected_blocks()) {
        texts.push_back(b->text.str());
        EXPECT_NE(b->first, nullptr) << b->text.str();
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"012345678905", "ABC"}));
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(job_signature(), before);
}

struct FONT_SPEC_CASE {
    const char* spec;
    const char* name;   // font_spec_name
    const char* stored; // the font a block gets
    double aspect;
    const char* back; // font_spec of that block
};

void PrintTo(const FONT_SPEC_CASE& c, std::ostream* os) {
    *os << c.spec;
}

class FontSpecs : public ::testing::TestWithParam<FONT_SPEC_CASE> {};

TEST_P(FontSpecs, TheNameComesBeforeTheSlashAndTheFactorAfterIt) {
    const FONT_SPEC_CASE& c = GetParam();
    EXPECT_EQ(font_spec_name(c.spec).str(), c.name);
    TEXT_BLOCK b;
    set_font_spec(b, c.spec);
    EXPECT_EQ(b.font_name.str(), c.stored);
    EXPECT_EQ(b.style.font_scale, c.aspect);
    EXPECT_EQ(font_spec(b).str(), c.back);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontSpecs,
    ::testing::Values(
        FONT_SPEC_CASE{"Roman (Hershey) /1.5", "Roman (Hershey)", "Roman (Hershey)", 1.5,
                       "Roman (Hershey) /1.5"},
        FONT_SPEC_CASE{"roman (hershey)", "roman (hershey)", "Roman (Hershey)", 1.0,
                       "Roman (Hershey)"},
        FONT_SPEC_CASE{"/odd name", "/odd name", "/odd name", 1.0, "/odd name"},
        FONT_SPEC_CASE{"5X7 /0", "5X7", "5X7", 1.0, "5X7"},
        FONT_SPEC_CASE{"  Symbol  /2", "Symbol", "Symbol", 2.0, "Symbol /2"}));

// A 4X7 text turned by the selection, and the same style drawn afresh, give the same dots.
struct TEXT_TURN_CASE {
    const char* name;
    bool mirror;
    bool mirror_x;
    double angle;
    double style_angle; // after the turn
    bool mirrored;      // after the turn
};

void PrintTo(const TEXT_TURN_CASE& c, std::ostream* os) {
    *os << c.name;
}

class TextTurns : public TextChange, public ::testing::WithParamInterface<TEXT_TURN_CASE> {
protected:
    static std::vector<lPOINT> dots(const TEXT_BLOCK& b) {
        std::vector<lPOINT> out;
        for (const REGION* r = b.first; r; r = r->next)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                out.push_back(static_cast<const PAD_ITEM*>(i)->pos);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(TextTurns, RebuildingATurnedBlockDrawsWhatTheTurnMade) {
    const TEXT_TURN_CASE& c = GetParam();
    TEXT_BLOCK* b = selected_text("L7", k_font_4x7, 7000);
    b->style.angle = 90;
    ASSERT_TRUE(text_element_make_geometry(*b));
    static_cast<REGION*>(b->owner)->recompute_extent();
    refresh_highest_layers(15);
    ASSERT_GT(rotate_or_mirror_selection(50000, 20000, c.mirror, c.angle, c.mirror_x, nullptr), 0);
    ASSERT_EQ(selected_blocks().size(), 1u);
    const TEXT_BLOCK& turned = *selected_blocks()[0];
    EXPECT_EQ(turned.style.angle, c.style_angle);
    EXPECT_EQ((turned.style.flags & 1) != 0, c.mirrored);

    TEXT_BLOCK* fresh = create_text_block(get_insert_list(0, 3, 1), slot(10));
    fresh->text = turned.text;
    fresh->font_name = turned.font_name;
    fresh->origin = turned.origin;
    fresh->style = turned.style;
    ASSERT_TRUE(text_element_make_geometry(*fresh));
    EXPECT_EQ(dots(*fresh), dots(turned));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextTurns,
    ::testing::Values(TEXT_TURN_CASE{"MirrorX", true, true, 0, 270, true},
                      TEXT_TURN_CASE{"MirrorY", true, false, 0, 90, true},
                      TEXT_TURN_CASE{"QuarterTurn", false, false, 90, 180, false},
                      TEXT_TURN_CASE{"ThreeQuarterTurn", false, false, 270, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DATE_CASE {
    const char* name;
    const char* text;
    const char* format;
    const char* result; // empty: left alone
};

void PrintTo(const DATE_CASE& c, std::ostream* os) {
    *os << c.name;
}

class TextDates : public ::testing::TestWithParam<DATE_CASE> {};

TEST_P(TextDates, TheDateInTheFormatIsReplaced) {
    const DATE_CASE& c = GetParam();
    EXPECT_EQ(replace_text_date(c.text, c.format, 2026, 12, 4).str(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextDates,
    ::testing::Values(DATE_CASE{"IsoDate", "REV A 2019-03-07", "YYYY-MM-DD", "REV A 2026-12-04"},
                      DATE_CASE{"DayFirst", "07/03/2019 lot 5", "DD/MM/YYYY", "04/12/2026 lot 5"},
                      DATE_CASE{"NoDate", "REV A", "YYYY-MM-DD", ""},
                      DATE_CASE{"YearNotFrom2000s", "1999-03-07", "YYYY-MM-DD", ""},
                      DATE_CASE{"OtherSeparator", "2019.03.07", "YYYY-MM-DD", ""},
                      DATE_CASE{"BadFormat", "2019-03-07", "YYYY-MM", ""},
                      DATE_CASE{"MixedSeparators", "2019-03/07", "YYYY-MM/DD", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
