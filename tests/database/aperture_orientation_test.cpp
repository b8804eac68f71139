/*
 * Checks how an aperture takes up a rotation or a mirroring. Depending on the shape and the angle,
 * the turn swaps the two sizes, is stored in the rotation field, changes a type number, is
 * dropped, or is worked into the primitives of a custom aperture. The cases build apertures with
 * the fixture's make and read back shape, x, y and rotation.
 */
#include "database/APERTURE.h"

#include "geometry/transform.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class OrientationTest : public ApertureEnv {};

TEST_F(OrientationTest, QuarterTurnsOfARectangle) {
    // A quarter turn swaps 10 x 20 to 20 x 10 and leaves no angle behind. A half turn counts as a
    // change although the sizes stay equal; 0 and 360 do not.
    struct {
        double degrees;
        int32_t x, y;
        bool changed;
    } const cases[] = {{90, 20, 10, true},  {270, 20, 10, true},  {180, 10, 20, true},
                       {-90, 20, 10, true}, {360, 10, 20, false}, {0, 10, 20, false}};
    for (const auto& c : cases) {
        APERTURE a = make(k_shape_rectangle, 10, 20);
        EXPECT_EQ(a.rotate(c.degrees, false, false), c.changed) << c.degrees;
        EXPECT_EQ(a.x, c.x) << c.degrees;
        EXPECT_EQ(a.y, c.y) << c.degrees;
        EXPECT_EQ(a.rotation, 0) << c.degrees;
    }
    // The transform in force before is back.
    EXPECT_TRUE(is_identity_transform());
}

// An obround absorbs 90 degrees by swapping its sizes, while obround_x keeps them and stores the
// angle. A circle drops any angle. Angles are rounded to hundredths, and -450 is brought to -90 by
// adding a full turn.
TEST_F(OrientationTest, SetRotationByShape) {
    APERTURE x = make(k_shape_obround_x, 10, 20);
    x.set_rotation(90);
    EXPECT_EQ(x.rotation, 90);
    EXPECT_EQ(x.x, 10);
    APERTURE o = make(k_shape_obround, 10, 20);
    o.set_rotation(90);
    EXPECT_EQ(o.rotation, 0);
    EXPECT_EQ(o.x, 20);
    APERTURE s = make(k_shape_square, 10, 0);
    s.set_rotation(45);
    EXPECT_EQ(s.rotation, 45);
    APERTURE c = make(k_shape_circle, 10, 0);
    c.set_rotation(45);
    EXPECT_EQ(c.rotation, 0);
    APERTURE r = make(k_shape_rectangle, 10, 20);
    r.set_rotation(12.346);
    EXPECT_DOUBLE_EQ(r.rotation, 12.35);
    r.set_rotation(-12.346);
    EXPECT_DOUBLE_EQ(r.rotation, -12.35);
    APERTURE l = make(k_shape_bullet, 30, 20);
    l.set_rotation(-450);
    EXPECT_EQ(l.rotation, -90);
}

TEST_F(OrientationTest, ArbitraryAnglesMakeCustomApertures) {
    for (int shape : {k_shape_square, k_shape_circle}) {
        APERTURE a = make(shape, 1000, 0);
        // The second argument is true here, and the 45 degree turn yields a custom shape. The
        // square's box grows to its diagonal, 1000 x 1.414; the circle's stays 1000.
        EXPECT_TRUE(a.rotate(45, true, false));
        EXPECT_EQ(a.shape, k_shape_custom) << shape;
        const lPOINT size = a.get_size(false);
        if (shape == k_shape_square)
            EXPECT_NEAR(size.x, 1414, 2);
        else
            EXPECT_EQ(size.x, 1000);
    }
    // Simplifying after the turn finds the turned square again.
    APERTURE s = make(k_shape_square, 1000, 0);
    EXPECT_TRUE(s.rotate(30, true, true));
    EXPECT_EQ(s.shape, k_shape_square);
    EXPECT_EQ(s.x, 1000);
    EXPECT_DOUBLE_EQ(s.rotation, 30);
}

TEST_F(OrientationTest, MirroringARotatedRectangle) {
    for (bool mirror_x : {true, false}) {
        APERTURE a = make(k_shape_rectangle, 10, 20);
        a.set_rotation(30);
        TRANSFORM_STATE saved;
        // A mirror across one axis turns 30 into -30, across the other into 150. A rectangle looks
        // the same after a half turn, so both end as -30.
        current_rotation.set_mirror_and_apply(mirror_x);
        EXPECT_TRUE(a.apply_transform(false));
        EXPECT_DOUBLE_EQ(a.rotation, -30) << mirror_x;
    }
}

TEST_F(OrientationTest, TargetsKeepTheirTurnInTheirType) {
    APERTURE t = make(k_shape_target, 1000, 2);
    EXPECT_TRUE(t.rotate(90, false, false));
    // For a target, y holds a type number and not a size: a quarter turn moves type 2 to 3, while
    // a half turn returns to 2.
    EXPECT_EQ(t.y, 3);
    APERTURE h = make(k_shape_target, 1000, 2);
    EXPECT_TRUE(h.rotate(180, false, false));
    EXPECT_EQ(h.y, 2);
}

TEST_F(OrientationTest, MirroredCustomApertureKeepsItsArea) {
    APERTURE a = make(k_shape_bullet, 1000, 400);
    ASSERT_TRUE(a.convert_to_custom());
    const double before = sampled_list_area(a.primitive_list());
    a.mirror_custom();
    EXPECT_NEAR(sampled_list_area(a.primitive_list()), before, before * 0.01);
    // The round end moved from +x to -x.
    lRECT box;
    ASSERT_TRUE(a.macro_bounding_box(box, false));
    EXPECT_EQ(box.xmin, -500);
}

// The result lies above -90 and up to 90, reached by adding or subtracting 180: 150 - 180 = -30,
// 200 - 180 = 20, and 90 itself is kept.
TEST_F(OrientationTest, HalfTurnAngles) {
    EXPECT_EQ(normalize_half_turn_angle(150), -30);
    EXPECT_EQ(normalize_half_turn_angle(-150), 30);
    EXPECT_EQ(normalize_half_turn_angle(90), 90);
    EXPECT_EQ(normalize_half_turn_angle(200), 20);
}

} // namespace
