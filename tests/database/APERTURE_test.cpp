#include "database/APERTURE.h"

#include "layers_dcodes/THERMAL_PARAMS.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ApertureTest : public ApertureEnv {};

TEST_F(ApertureTest, ShapeLettersAndFlags) {
    EXPECT_EQ(shape_from_letter('c'), SHAPE_CIRCLE);
    EXPECT_EQ(shape_from_letter('C'), SHAPE_CIRCLE);
    EXPECT_EQ(shape_from_letter('Z'), SHAPE_NONE);
    EXPECT_EQ(shape_from_letter(' '), SHAPE_THERMAL_SHORT);
    EXPECT_EQ(shape_from_letter('\0'), SHAPE_NONE);
    for (int s = 0; s < 19; ++s) {
        if (s != 7 && s != 10) {
            EXPECT_EQ(shape_from_letter(shape_letter(s)), s) << s;
        }
    }
    EXPECT_EQ(shape_flags(SHAPE_CIRCLE), 0xF0);
    EXPECT_EQ(shape_flags(SHAPE_BULLET), 0x14);
    EXPECT_EQ(shape_flags(SHAPE_NONE), 0);
    const APERTURE fresh;
    EXPECT_EQ(fresh.shape, SHAPE_UNDEFINED);
    EXPECT_EQ(fresh.x, 10000);
    EXPECT_EQ(fresh.secondary, SHAPE_UNDEFINED);
}

struct SizeCase {
    int shape;
    int32_t x, y;
    bool strict, loose;
};

TEST_F(ApertureTest, SizeChecks) {
    const SizeCase cases[] = {
        {SHAPE_CIRCLE, 100, 100, false, true}, // hole as large as the pad
        {SHAPE_CIRCLE, 100, 0, true, true},     {SHAPE_CIRCLE, 100, 101, false, false},
        {SHAPE_CIRCLE, 0, 5, false, false},     {SHAPE_CIRCLE, -1, 0, false, false},
        {SHAPE_RECTANGLE, 100, 0, false, true}, // a rectangle needs its second size
        {SHAPE_BULLET, 50, 50, false, false},   {SHAPE_BULLET, 60, 50, true, true},
        {SHAPE_DRILL, 100, 256, false, false},  {SHAPE_DRILL, 100, 0, false, true},
        {SHAPE_DRILL, 100, 3, true, true},      {SHAPE_NONE, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        const APERTURE a = make(c.shape, c.x, c.y);
        EXPECT_EQ(a.check_sizes(true), c.strict) << c.shape << " " << c.x << " " << c.y;
        EXPECT_EQ(a.check_sizes(false), c.loose) << c.shape << " " << c.x << " " << c.y;
    }
}

TEST_F(ApertureTest, RectangleAndObroundNormalisation) {
    APERTURE a = make(SHAPE_RECTANGLE, 50, 50);
    a.normalize_square_round();
    EXPECT_EQ(a.shape, SHAPE_SQUARE);
    EXPECT_EQ(a.y, 0);
    a = make(SHAPE_SQUARE, 0, 50);
    a.make_rectangle();
    EXPECT_EQ(a.shape, SHAPE_SQUARE);
    EXPECT_EQ(a.x, 50);
    EXPECT_EQ(a.y, 0);
    a = make(SHAPE_SQUARE, 30, 50);
    a.make_rectangle();
    EXPECT_EQ(a.shape, SHAPE_RECTANGLE);
    a = make(SHAPE_OBROUND, 30, 30, 20);
    a.make_obround();
    EXPECT_EQ(a.shape, SHAPE_CIRCLE);
    EXPECT_EQ(a.rotation, 0);
}

TEST_F(ApertureTest, RoundedRectangleNormalisation) {
    APERTURE a = make(SHAPE_ROUNDED_RECT, 100 * kMil, 40 * kMil);
    a.data = 20 * kMil; // twice the radius reaches the smaller side
    a.normalize_rounded_rect();
    EXPECT_EQ(a.shape, SHAPE_OBROUND);
    a = make(SHAPE_ROUNDED_RECT, 40 * kMil, 40 * kMil);
    a.data = 20 * kMil;
    a.normalize_rounded_rect();
    EXPECT_EQ(a.shape, SHAPE_CIRCLE);
    a = make(SHAPE_ROUNDED_RECT, 100 * kMil, 60 * kMil);
    a.normalize_rounded_rect(); // radius 0: min(side / 4, 8 mils)
    EXPECT_EQ(static_cast<int32_t>(a.data), 8 * kMil);
    a = make(SHAPE_ROUNDED_RECT, 100, 60);
    a.normalize_rounded_rect();
    EXPECT_EQ(static_cast<int32_t>(a.data), 15);
    a = make(SHAPE_ROUNDED_RECT, 0, 60);
    a.normalize_rounded_rect();
    EXPECT_EQ(a.shape, SHAPE_FILL);
    EXPECT_EQ(a.x, -1);
}

TEST_F(ApertureTest, EqualsAndSameAs) {
    EXPECT_EQ(make(SHAPE_RECTANGLE, 10, 20).equals(make(SHAPE_RECTANGLE, 20, 10)), 2);
    EXPECT_EQ(make(SHAPE_RECTANGLE, 10, 20).equals(make(SHAPE_RECTANGLE, 10, 20)), 1);
    EXPECT_EQ(make(SHAPE_RECTANGLE, 10, 20).equals(make(SHAPE_OBROUND, 10, 20)), 0);
    EXPECT_EQ(make(SHAPE_CIRCLE, 10, 0).equals(make(SHAPE_CIRCLE, 10, 2)), 0);
    EXPECT_TRUE(make(SHAPE_CIRCLE, 100000, 0).same_as(make(SHAPE_CIRCLE, 100005, 0), 0.01));
    EXPECT_FALSE(make(SHAPE_CIRCLE, 100000, 0).same_as(make(SHAPE_CIRCLE, 100020, 0), 0.01));
    EXPECT_FALSE(make(SHAPE_CIRCLE, 100000, 0).same_as(make(SHAPE_CIRCLE, 100001, 0), 0));
}

TEST_F(ApertureTest, BlankingKeepsTheShapeAndDropsTheRotation) {
    APERTURE a = make(SHAPE_RECTANGLE, 10, 20, 30);
    a.toggle_blank();
    EXPECT_EQ(a.shape, SHAPE_BLANKED);
    EXPECT_EQ(a.secondary, SHAPE_RECTANGLE);
    a.toggle_blank();
    EXPECT_EQ(a.shape, SHAPE_RECTANGLE);
    EXPECT_EQ(a.rotation, 0);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
}

TEST_F(ApertureTest, ScaleByOneChangesNothingEvenWhenInvalid) {
    APERTURE a = make(SHAPE_BULLET, 10, 10);
    EXPECT_TRUE(a.scale(1.0, false));
    EXPECT_EQ(a.x, 10);
    a = make(SHAPE_RECTANGLE, 10, 21);
    EXPECT_TRUE(a.scale(1.5, false));
    EXPECT_EQ(a.x, 15);
    EXPECT_EQ(a.y, 32); // 31.5 rounds away from zero
    a = make(SHAPE_CIRCLE, 600000000, 0);
    EXPECT_FALSE(a.scale(2.0, false));
    EXPECT_EQ(a.x, 600000000);
    // A blanked aperture comes back at the scaled size.
    a = make(SHAPE_RECTANGLE, 10, 20);
    a.toggle_blank();
    EXPECT_TRUE(a.scale(2.0, false));
    EXPECT_EQ(a.shape, SHAPE_BLANKED);
    a.toggle_blank();
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(a.y, 40);
}

TEST_F(ApertureTest, CopiesOwnTheirBlocks) {
    APERTURE a;
    ASSERT_TRUE(a.change_shape(SHAPE_CUSTOM, false));
    ASSERT_EQ(a.shape, SHAPE_CUSTOM);
    {
        APERTURE b(a);
        ASSERT_NE(b.data, a.data);
        EXPECT_EQ(b.equals(a), 1);
        APERTURE c;
        c = b;
        EXPECT_NE(c.data, b.data);
    }
    // The copies are gone; the original's block is still intact.
    EXPECT_TRUE(a.is_valid());
    EXPECT_EQ(a.macro_header()->list.count, 5u);
}

TEST_F(ApertureTest, ChangeShapeToDrillUsesTheToolTable) {
    APERTURE a = make(SHAPE_CIRCLE, 12 * kMil, 0);
    ASSERT_TRUE(a.change_shape(SHAPE_DRILL, false));
    EXPECT_EQ(a.shape, SHAPE_DRILL);
    EXPECT_EQ(a.y, 1);
    EXPECT_EQ(g_tool_table.diameters[1], 12 * kMil);
    EXPECT_EQ(g_tool_table.types[1], TOOL_PLATED);
    // A free copy carries its type; it is not in the chain.
    APERTURE copy(a);
    EXPECT_TRUE(copy.has_own_tool_type());
    EXPECT_EQ(copy.effective_tool_type(), TOOL_PLATED);
}

TEST_F(ApertureTest, SnapSizes) {
    APERTURE a = make(SHAPE_RECTANGLE, 1049, 1051);
    EXPECT_EQ(a.snap_sizes(100), 1);
    EXPECT_EQ(a.x, 1000);
    EXPECT_EQ(a.y, 1100);
    EXPECT_EQ(a.snap_sizes(100), -1);
    EXPECT_EQ(a.snap_sizes(1), -1);
    a = make(SHAPE_CIRCLE, 1000, 990);
    EXPECT_EQ(a.snap_sizes(1000), 1); // hole 990 snaps to 1000: still acceptable loosely
}

TEST_F(ApertureTest, BoundingBoxIsCentredWithUpperHalves) {
    const lRECT box = make(SHAPE_RECTANGLE, 11, 20).bounding_box(false);
    EXPECT_EQ(box, lRECT(-6, -10, 5, 10));
    const APERTURE round = make(SHAPE_CIRCLE, 7, 0);
    EXPECT_EQ(round.get_size(false), lPOINT(7, 7));
    EXPECT_EQ(make(SHAPE_FILL, 7, 0).get_size(false), lPOINT(0, 0));
}

TEST_F(ApertureTest, SetCurrentAperture) {
    EXPECT_TRUE(set_current_aperture(make(SHAPE_RECTANGLE, 11, 20)));
    EXPECT_EQ(g_current_size[0], 11);
    EXPECT_EQ(g_current_half_size[0], 6);
    EXPECT_FALSE(set_current_aperture(APERTURE()));
    EXPECT_EQ(g_current_size[0], 0);
}

TEST_F(ApertureTest, ThermalModel) {
    struct {
        int cuts;
        double angle, stored;
        int lines;
    } const cases[] = {{6, 100, -80, 3}, {8, 100, 10, 4}, {3, 100, 100, 3}, {4, 45, 45, 2}};
    for (const auto& c : cases) {
        THERMAL_PARAMS p = THERMAL_PARAMS::from_sizes(100 * kMil, 60 * kMil);
        p.cuts = c.cuts;
        p.angle = c.angle;
        APERTURE a;
        ASSERT_TRUE(make_thermal_aperture(a, p));
        EXPECT_DOUBLE_EQ(thermal_angle(a.block()), c.stored) << c.cuts;
        const PRIM_LIST_HEADER* list = a.primitive_list();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, static_cast<uint32_t>(c.lines + 1));
        EXPECT_EQ(list->summary, 0);
        // Every cut line reaches 0.53 of the outer diameter from the centre.
        const PRIM_TYPE* last = first_primitive(list);
        for (int i = 0; i < c.lines; ++i)
            next_primitive(last);
        const int32_t* w = last->body();
        EXPECT_NEAR(std::hypot(w[3], w[4]), 0.53 * 100 * kMil, 2);
        if (c.cuts % 2) {
            EXPECT_EQ(w[1], 0);
            EXPECT_EQ(w[2], 0);
        }
    }
    const THERMAL_PARAMS s = THERMAL_PARAMS::from_sizes(1000, 2000);
    EXPECT_EQ(s.inner, 600);
    EXPECT_EQ(s.cut, 200);
    THERMAL_PARAMS zero = THERMAL_PARAMS::from_sizes(100 * kMil, 0);
    zero.inner = 0;
    zero.cut = 0;
    APERTURE t;
    ASSERT_TRUE(make_thermal_aperture(t, zero));
    EXPECT_EQ(t.y, default_thermal_cut_width());
    EXPECT_EQ(thermal_inner(t.block()), 100 * kMil - 2 * t.y);
}

} // namespace

namespace {

TEST_F(ApertureTest, ReshapingKeepsWhatApplies) {
    DIX_DESC source;
    source.number = 30;
    source.aperture = make(SHAPE_RECTANGLE, 40 * kMil, 20 * kMil);
    struct {
        int shape;
        int32_t x, y;
    } const cases[] = {{SHAPE_CIRCLE, 40 * kMil, 0},
                       {SHAPE_OBROUND, 40 * kMil, 20 * kMil},
                       {SHAPE_TARGET, 40 * kMil, 6},
                       {SHAPE_FILL, 40 * kMil, 0},
                       {SHAPE_CROSS, 40 * kMil, 10},
                       {SHAPE_UNDEFINED, 10000, 0},
                       {SHAPE_ROUNDED_RECT, 40 * kMil, 20 * kMil}};
    for (const auto& c : cases) {
        APERTURE a;
        a.reshape_from(c.shape, source);
        EXPECT_EQ(a.shape, c.shape) << c.shape;
        EXPECT_EQ(a.x, c.x) << c.shape;
        EXPECT_EQ(a.y, c.y) << c.shape;
    }
    APERTURE drill;
    drill.reshape_from(SHAPE_DRILL, source);
    EXPECT_EQ(drill.shape, SHAPE_DRILL);
    EXPECT_TRUE(drill.has_own_tool_type());
    EXPECT_EQ(drill.y, 1);
    APERTURE custom;
    custom.reshape_from(SHAPE_CUSTOM, source);
    ASSERT_EQ(custom.shape, SHAPE_CUSTOM);
    EXPECT_STREQ(custom.macro_header()->name, "<Rectangle>");
    EXPECT_EQ(custom.x, 40 * kMil);
}

TEST_F(ApertureTest, ShortThermalsBecomeFullThermalsWhenCopied) {
    APERTURE s;
    s.reset(SHAPE_THERMAL_SHORT);
    s.x = 80 * kMil;
    s.y = 10 * kMil;
    APERTURE t;
    t.copy_from(s, false, 0);
    ASSERT_EQ(t.shape, SHAPE_THERMAL);
    EXPECT_EQ(thermal_cuts(t.block()), 4);
    EXPECT_EQ(thermal_angle(t.block()), 45.0);
    EXPECT_EQ(t.data_block_size(true), kThermalParamBytes);
    EXPECT_EQ(t.data_block_size(false), kThermalBlockBytes);
    EXPECT_EQ(t.primitive_list()->count, 3u);
}

} // namespace
