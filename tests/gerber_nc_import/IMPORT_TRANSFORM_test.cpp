/*
 * Pins down the arithmetic of IMPORT_TRANSFORM, which turns file coordinates into whole-number
 * points. A point is scaled, mirrored and rotated, and the offset is added last; another order
 * would give other results. The setters prepare the state that the apply functions use, while
 * parse and compose_nested build a whole transform from text or from two others.
 */
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <gtest/gtest.h>

namespace {

TEST(ImportTransform, AnglesAreNormalisedAndRightAnglesExact) {
    IMPORT_TRANSFORM t;
    t.set_angle(-90);
    EXPECT_EQ(t.angle, 270);
    t.set_angle(450);
    EXPECT_EQ(t.angle, 90);
    EXPECT_EQ(t.rotate(lPOINT{10, 0}), lPOINT(0, 10));
    t.set_angle(30);
    EXPECT_NEAR(t.sine, 0.5, 1e-15);
    t.set_angle(45);
    // The result is in whole units: 10 * 0.7071 is 7.07, which gives 7 on both axes.
    EXPECT_EQ(t.rotate(lPOINT{10, 0}), lPOINT(7, 7));
    t.set_angle(180);
    EXPECT_EQ(t.rotate(lPOINT{3, -4}), lPOINT(-3, 4));
}

TEST(ImportTransform, MirrorFlags) {
    IMPORT_TRANSFORM t;
    t.set_mirror(1, -1);
    EXPECT_EQ(t.mirror, 1u);
    // A -1 leaves its axis as it was, so the 1 from the call before survives and the second axis
    // adds 2, giving 3.
    t.set_mirror(-1, 1);
    EXPECT_EQ(t.mirror, 3u);
    t.set_mirror(0, 0);
    EXPECT_EQ(t.mirror, 0u);
}

TEST(ImportTransform, ApplyScalesMirrorsRotatesAndOffsets) {
    IMPORT_TRANSFORM t;
    t.digit_scale = 10;
    t.set_scales(2.0, 1.0);
    t.set_mirror(0, 1);
    t.set_angle(90);
    t.offset_x = 100;
    t.offset_y = 200;
    // (3, 4) -> scaled (60, 40) -> mirrored (60, -40) -> rotated (40, 60) -> offset.
    EXPECT_EQ(t.apply(3, 4), lPOINT(140, 260));
    // The linear form leaves out the offset of (100, 200).
    EXPECT_EQ(t.apply_linear(3, 4), lPOINT(40, 60));
    const dPOINT r = t.apply_real(3, 4);
    EXPECT_DOUBLE_EQ(r.x, 140);
    EXPECT_DOUBLE_EQ(r.y, 260);
    // Scaled by 10 * 2, this is 2e13, beyond a 32-bit coordinate; it must give the invalid point,
    // not a wrapped one.
    EXPECT_TRUE(t.apply(1e12, 0).is_invalid());
}

TEST(ImportTransform, FileUnits) {
    IMPORT_TRANSFORM t;
    t.unit_scale = 254000;
    EXPECT_EQ(t.apply_file_units(0.5, 0), lPOINT(127000, 0));
}

TEST(ImportTransform, ParseText) {
    const IMPORT_TRANSFORM t = IMPORT_TRANSFORM::parse(" 1, 0, 90, 100, 200 ");
    EXPECT_EQ(t.mirror, 1u);
    EXPECT_EQ(t.angle, 90);
    EXPECT_EQ(t.offset_x, 100);
    EXPECT_EQ(t.offset_y, 200);
    const IMPORT_TRANSFORM e = IMPORT_TRANSFORM::parse("");
    EXPECT_EQ(e.mirror, 0u);
    EXPECT_EQ(e.angle, 0);
}

TEST(ImportTransform, ComposeNestedWithoutMirrorAddsAnglesAndRotatesOffsets) {
    IMPORT_TRANSFORM parent, child;
    parent.set_angle(90);
    parent.offset_x = 10;
    child.set_angle(90);
    child.offset_x = 5;
    const IMPORT_TRANSFORM r = IMPORT_TRANSFORM::compose_nested(parent, child);
    EXPECT_EQ(r.angle, 180);
    EXPECT_EQ(r.mirror, 0u);
    // Child offset turned back by -90: (0, -5); plus the parent's (10, 0): (10, -5); turned
    // by 90: (5, 10).
    EXPECT_EQ(r.offset_x, 5);
    EXPECT_EQ(r.offset_y, 10);
}

} // namespace
