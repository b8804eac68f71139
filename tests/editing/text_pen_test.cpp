// The pen of text strokes: height / 7 rounded to 0.01 mil, kept when the given D code already
// is that circle, else found among the D codes or made at the first unused number.

#include "database/DCODE_TABLE.h"
#include "editing/text_pen.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

namespace {

using TextPen = UndoTestEnv; // D10 to D13: circles of 1000 to 1300

TEST_F(TextPen, TheCircleOfASeventhOfTheHeightIsFoundKeptOrMade) {
    // 7000 / 7 = 1000: D10 is that circle.
    EXPECT_EQ(text_pen_diameter(7000), 1000);
    int slot = NO_SLOT;
    ASSERT_TRUE(text_pen_dcode(slot, 7000, true));
    EXPECT_EQ(slot, dcode_slot_of(10));
    // Given D10 already, it is kept; given D11 for that height, D10 is found instead.
    ASSERT_TRUE(text_pen_dcode(slot, 7006, true)); // 1000.857 rounds to 1000 at 0.01 mil = 10
    EXPECT_EQ(slot, dcode_slot_of(10));
    slot = dcode_slot_of(11);
    ASSERT_TRUE(text_pen_dcode(slot, 7000, true));
    EXPECT_EQ(slot, dcode_slot_of(10));
    // No circle of 2000 yet: it takes the first unused D code number.
    ASSERT_TRUE(text_pen_dcode(slot, 14000, true));
    const APERTURE* a = aperture_of_slot(slot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_circle);
    EXPECT_EQ(a->x, 2000);
    // A tiny height still gets a pen of at least one unit.
    EXPECT_EQ(text_pen_diameter(3), 1);
}

} // namespace
