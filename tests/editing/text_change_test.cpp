// Changing the selected text blocks: the description of blocks that differ, a change that keeps
// every field it was not asked to change (and comes back whole with Undo), the SelectedText
// property, and the date replacement of Change Date as a table.

#include "editing/text_commands.h"
#include "editing/text_geometry.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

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
