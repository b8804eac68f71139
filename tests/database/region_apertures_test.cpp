/*
 * Checks what a region reports about its aperture or tool, and how boxes grow by a fraction or by
 * an aperture's size.
 */
#include "database/region_apertures.h"

#include "database/REGION.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class RegionAperturesTest : public ApertureEnv {};

TEST_F(RegionAperturesTest, SlotsAndTools) {
    APERTURE r;
    r.reset(k_shape_rectangle);
    r.x = 30;
    r.y = 10;
    ASSERT_TRUE(define_dcode(r, 12));
    const int slot = dcode_slot_of(12);
    // A region stores the table slot, not the D-code number, so 12 has to be translated first.
    REGION trace(KIND_TRACE, slot);
    EXPECT_EQ(region_dcode_number(trace), 12);
    EXPECT_EQ(region_aperture_x(trace), 30);
    EXPECT_TRUE(region_aperture_is_square_or_rect(trace));
    EXPECT_TRUE(region_aperture_allows_draw(trace, nullptr));
    REGION arc(KIND_ARC, slot);
    EXPECT_FALSE(region_aperture_allows_draw(arc, nullptr));
    REGION none(KIND_POLYGON, k_no_dcode_slot);
    EXPECT_EQ(region_dcode_number(none), 0);
    EXPECT_EQ(region_aperture_x(none), -1);
    EXPECT_EQ(region_aperture(none).shape, k_shape_none);
    // For a path the same field holds a tool number, so 7 must not be looked up as an aperture
    // slot.
    REGION path(KIND_PATH, 7);
    EXPECT_EQ(region_dcode_number(path), 0);
    EXPECT_EQ(region_tool_number(path), 7);
    EXPECT_FALSE(region_aperture_is_square_or_rect(path));
}

TEST_F(RegionAperturesTest, BoxInflation) {
    lRECT box(0, 0, 100, 40);
    inflate_by_fraction(box, 0.125); // 12.5 and 5
    // Each side moves outwards by the fraction of the box's extent, and halves round away from
    // zero: 12.5 becomes 13.
    EXPECT_EQ(box, lRECT(-13, -5, 113, 45));
    APERTURE r;
    r.reset(k_shape_rectangle);
    r.x = 11;
    r.y = 20;
    lRECT b(0, 0, 0, 0);
    inflate_by_aperture(b, r);
    // Half the aperture goes on each side: 11 / 2 = 5.5 is rounded up to 6, and 20 / 2 is 10.
    EXPECT_EQ(b, lRECT(-6, -10, 6, 10));
}

} // namespace
