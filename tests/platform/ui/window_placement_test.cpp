// Where a navigator goes so that it does not cover the place it points at: it stays where it is
// when clear of the place, else moves to the view's corner away from the place, and a window too
// large for that corner goes right beside the place; in every case the place is left uncovered.
#include "platform/ui/window_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct OffPlaceCase {
    const char* name;
    QRect frame;
    QPoint place;
    QPoint expected;
};

constexpr int k_margin = 24;
const QRect k_view(100, 50, 800, 600); // x 100..899, y 50..649

class OffPlace : public ::testing::TestWithParam<OffPlaceCase> {};

TEST_P(OffPlace, LeavesThePlaceUncovered) {
    const OffPlaceCase& c = GetParam();
    const QPoint to = position_off_place(c.frame, c.place, k_view, k_margin);
    EXPECT_EQ(to, c.expected) << c.name;
    const QRect moved(to, c.frame.size());
    EXPECT_FALSE(moved.adjusted(-k_margin, -k_margin, k_margin, k_margin).contains(c.place))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    WindowPlacement, OffPlace,
    ::testing::Values(
        // Clear of the place already: it stays.
        OffPlaceCase{"Clear", QRect(120, 60, 200, 150), QPoint(700, 500), QPoint(120, 60)},
        // Within the margin of the place: it moves.
        OffPlaceCase{"JustWithinMargin", QRect(120, 60, 200, 150), QPoint(340, 230),
                     QPoint(700, 500)},
        // Over the middle of the view, the place a little up and left: the lower-right corner.
        OffPlaceCase{"CentredOverPlace", QRect(400, 250, 200, 150), QPoint(480, 320),
                     QPoint(700, 500)},
        // The place lower right: the upper-left corner.
        OffPlaceCase{"PlaceLowerRight", QRect(600, 400, 200, 150), QPoint(700, 500),
                     QPoint(100, 50)},
        // Wider and taller than half the view, over the place: the corner would still cover
        // it, so the window goes beside it, above (the room above against its height is more
        // than the room to the left against its width).
        OffPlaceCase{"TooLargeForTheCorner", QRect(200, 200, 600, 400), QPoint(600, 400),
                     QPoint(200, -24)},
        // Taller than the view and wide, the place upper left: beside it on the right, its top
        // kept inside the view.
        OffPlaceCase{"TallerThanTheView", QRect(150, 0, 700, 700), QPoint(300, 300),
                     QPoint(325, 50)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
