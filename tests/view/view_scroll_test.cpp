// The scroll bars' arithmetic: the area is the data grown by half the visible box, the wheel's
// notches become lines and pages, line and page steps are a tenth and nine tenths of a page,
// and applying a position centres the view so that the bar reads the same position again.
#include "view/view_scroll.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests share these boxes. The visible one has its centre at (3000, 1500), which the centring
// test passes in as the present centre.
const lRECT k_data(0, 0, 10000, 4000);
const lRECT k_visible(2000, 1000, 4000, 2000); // 2000 x 1000

// Half the visible box is 1000 by 500, so the area reaches from -1000 to 11000 across, 12000 in
// all, and from -500 to 4500 in height, 5000 in all. The horizontal position is the visible left
// edge measured from the area's left, 2000 + 1000 = 3000. The vertical one is measured from the
// top, 4500 - 2000 = 2500, because database y grows upwards.
TEST(ViewScroll, TheBarsSpanTheGrownData) {
    EXPECT_EQ(scroll_area(k_data, k_visible), lRECT(-1000, -500, 11000, 4500));
    const SCROLL_BAR_STATE h = scroll_bar_state(0, k_data, k_visible);
    EXPECT_EQ(h.maximum, 12000);
    EXPECT_EQ(h.page, 2000);
    EXPECT_EQ(h.position, 3000);
    const SCROLL_BAR_STATE v = scroll_bar_state(1, k_data, k_visible);
    EXPECT_EQ(v.maximum, 5000);
    EXPECT_EQ(v.page, 1000);
    EXPECT_EQ(v.position, 2500) << "counted down from the top";
}

struct WheelCase {
    const char* name;
    int delta;
    int code;
};

class WheelScroll : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelScroll, NotchesBecomeLinesAndPages) {
    EXPECT_EQ(wheel_scroll_code(GetParam().delta), GetParam().code);
}

// A notch is 120 and a positive delta scrolls up. One or two notches stay a line step; three turn
// into a page step.
INSTANTIATE_TEST_SUITE_P(Wheel, WheelScroll,
                         ::testing::Values(WheelCase{"OneNotchUp", 120, k_scroll_line_up},
                                           WheelCase{"TwoNotchesUp", 240, k_scroll_line_up},
                                           WheelCase{"ThreeNotchesUp", 360, k_scroll_page_up},
                                           WheelCase{"OneNotchDown", -120, k_scroll_line_down},
                                           WheelCase{"TwoNotchesDown", -240, k_scroll_line_down},
                                           WheelCase{"ThreeNotchesDown", -360, k_scroll_page_down}),
                         [](const auto& info) { return std::string(info.param.name); });

// The track value counts for the thumb codes; the line, page, top, bottom and end cases expect
// positions that don't depend on it.
struct StepCase {
    const char* name;
    int code;
    int32_t track;
    int32_t position;
};

class ScrollSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ScrollSteps, FromPosition3000OfPage2000) {
    const SCROLL_BAR_STATE h = scroll_bar_state(0, k_data, k_visible);
    EXPECT_EQ(scroll_position(h, GetParam().code, GetParam().track), GetParam().position);
}

// A line is 2000 / 10 = 200 and a page step 2000 * 9 / 10 = 1800, so from 3000 they lead to 2800,
// 3200, 1200 and 4800. A thumb position past the end is held at the maximum of 12000, not at the
// maximum less a page. The end code keeps 3000 and ignores its track of 5.
INSTANTIATE_TEST_SUITE_P(Codes, ScrollSteps,
                         ::testing::Values(StepCase{"LineUp", k_scroll_line_up, 0, 2800},
                                           StepCase{"LineDown", k_scroll_line_down, 0, 3200},
                                           StepCase{"PageUp", k_scroll_page_up, 0, 1200},
                                           StepCase{"PageDown", k_scroll_page_down, 0, 4800},
                                           StepCase{"Track", k_scroll_thumb_track, 777, 777},
                                           StepCase{"TrackClamped", k_scroll_thumb_position, 99999,
                                                    12000},
                                           StepCase{"Top", k_scroll_top, 0, 0},
                                           StepCase{"Bottom", k_scroll_bottom, 0, 12000},
                                           StepCase{"End", k_scroll_end, 5, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bar moves the centre along its own axis and keeps the other coordinate. One line down is 200
// on the horizontal bar, 3000 to 3200, and 100 on the vertical one, where the sign turns round:
// 1500 to 1400.
TEST(ViewScroll, ApplyingAPositionCentresTheViewThere) {
    for (int bar = 0; bar < 2; ++bar) {
        SCROLL_BAR_STATE s = scroll_bar_state(bar, k_data, k_visible);
        const lPOINT centre(3000, 1500);
        // The bar's own position gives back the present centre.
        EXPECT_EQ(scroll_centre(bar, s, k_data, k_visible, centre), centre) << bar;
        s.position = scroll_position(s, k_scroll_line_down, 0);
        const lPOINT moved = scroll_centre(bar, s, k_data, k_visible, centre);
        if (bar == 0)
            EXPECT_EQ(moved, lPOINT(3200, 1500));
        else
            EXPECT_EQ(moved, lPOINT(3000, 1400)) << "down the bar is down the board";
    }
}

// The grown area is 3,000,000,000 units across, more than a 32-bit int holds, so one bar step has
// to stand for several units. Keeping the maximum within 1,000,000,000 takes a unit of at least 3.
TEST(ViewScroll, HugeAreasFitTheBarsRange) {
    const lRECT data(-1000000000, -1000000000, 1000000000, 1000000000);
    const lRECT visible(-500000000, -500000000, 500000000, 500000000);
    const SCROLL_BAR_STATE h = scroll_bar_state(0, data, visible);
    EXPECT_GT(h.unit, 1);
    EXPECT_GT(h.maximum, 0);
    EXPECT_LE(h.maximum, 1000000000);
}

} // namespace
