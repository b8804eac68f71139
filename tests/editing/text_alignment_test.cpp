// Aligning a run of text on its anchor, as a table of alignment codes over the 4X7 font (cells 5
// wide and 8 high, 1000 database units per font unit): the shift of the run's first dot, and the
// anchor a following run starts from.

#include "database/text_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AlignCase {
    const char* name;
    int code;
    lPOINT first_dot; // the lowest dot of A's first column, anchor at (100000, 50000)
};

class TextAlignment : public ::testing::TestWithParam<AlignCase> {
protected:
    // "AB" laid out at the anchor; the dots in order.
    static std::vector<lPOINT> run(int code, dPOINT& anchor, bool reset_pen) {
        TEXT_BLOCK block;
        set_text_font(block, k_font_4x7);
        block.style.height = 7000;
        EXPECT_TRUE(load_text_font(k_font_4x7));
        setup_text_renderer(block);
        std::vector<lPOINT> dots;
        align_text_run(
            "AB", anchor, code, reset_pen, [&](const lPOINT& p) { dots.push_back(p); },
            [](const END_PTS&) {});
        return dots;
    }
};

TEST_P(TextAlignment, ShiftsTheRunAlongTheBoardAxes) {
    dPOINT anchor{100000, 50000};
    const std::vector<lPOINT> dots = run(GetParam().code, anchor, false);
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(dots.front(), GetParam().first_dot);
    // The next run starts where the pen stopped: two cells on from the run's own start.
    EXPECT_EQ(anchor.round(), lPOINT(100000 + 10000, 50000));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextAlignment,
    ::testing::Values(AlignCase{"ZeroStartsAtTheAnchor", 0, {100000, 50000}},
                      AlignCase{"OneStartsAtTheAnchor", 1, {100000, 50000}},
                      AlignCase{"NegativeStartsAtTheAnchor", -3, {100000, 50000}},
                      // Centred across, down a quarter line step (half of half the step of 8).
                      AlignCase{"FiveCentres", 5, {95000, 48000}},
                      AlignCase{"FifteenIsFive", 15, {95000, 48000}},
                      AlignCase{"NineRightTop", 9, {90000, 46000}},
                      AlignCase{"TenIsNine", 10, {90000, 46000}},
                      AlignCase{"TwentyIsNine", 20, {90000, 46000}},
                      // Margins: a quarter cell (1.25 units) right and a quarter step (2 units) up.
                      AlignCase{"ElevenMargins", 11, {101250, 52000}},
                      AlignCase{"NineteenMargins", 19, {88750, 44000}},
                      AlignCase{"ThreeTopLeft", 3, {100000, 46000}},
                      AlignCase{"SevenBottomRight", 7, {90000, 50000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextAlignment, ResetPenStartsTheNextRunAtTheLineStart) {
    dPOINT anchor{100000, 50000};
    run(5, anchor, true);
    EXPECT_EQ(anchor.round(), lPOINT(100000, 50000));
}

} // namespace
