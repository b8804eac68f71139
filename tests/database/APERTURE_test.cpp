/*
 * Checks how an aperture's shape, its two sizes and its data field stay consistent through
 * conversion, comparison, scaling, copying and drawing. The second size changes its meaning with
 * the shape: a side, a hole, a tool number or the width of a thermal cut. The data field likewise
 * holds a corner radius for rounded rectangles and an owned block for custom and thermal shapes.
 * Drill conversions and the current aperture also write to globals, which the tests read back.
 * Thermals go from sizes to parameters to a block holding a list of primitives, and the later
 * tests walk through that block.
 */
#include "database/APERTURE.h"

#include "database/THERMAL_PARAMS.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

namespace {

class ApertureTest : public ApertureEnv {};

TEST_F(ApertureTest, ShapeLettersAndFlags) {
    EXPECT_EQ(shape_from_letter('c'), k_shape_circle);
    EXPECT_EQ(shape_from_letter('C'), k_shape_circle);
    EXPECT_EQ(shape_from_letter('Z'), k_shape_none);
    EXPECT_EQ(shape_from_letter(' '), k_shape_thermal_short);
    EXPECT_EQ(shape_from_letter('\0'), k_shape_none);
    // Turning a code into its letter and back must give the same code. Codes 7 and 10 are left out
    // of this round trip.
    for (int s = 0; s < 19; ++s) {
        if (s != 7 && s != 10) {
            EXPECT_EQ(shape_from_letter(shape_letter(s)), s) << s;
        }
    }
    EXPECT_EQ(shape_flags(k_shape_circle), 0xF0);
    EXPECT_EQ(shape_flags(k_shape_bullet), 0x14);
    EXPECT_EQ(shape_flags(k_shape_none), 0);
    // A default-constructed aperture is undefined but does not have zero sizes: its first size is
    // 10000.
    const APERTURE fresh;
    EXPECT_EQ(fresh.shape, k_shape_undefined);
    EXPECT_EQ(fresh.x, 10000);
    EXPECT_EQ(fresh.secondary, k_shape_undefined);
}

// The last two fields are the answers expected from check_sizes(true) and check_sizes(false) for
// the same sizes.
struct SizeCase {
    int shape;
    int32_t x, y;
    bool strict, loose;
};

TEST_F(ApertureTest, SizeChecks) {
    // Loose checking lets a circle's hole equal the pad (100 and 100) but not exceed it (101). A
    // bullet's first size must be larger than its second even loosely, so 50 by 50 fails both
    // ways. For a drill the second value is a tool number: 3 passes, 0 passes only loosely and 256
    // never does.
    const SizeCase cases[] = {
        {k_shape_circle, 100, 100, false, true}, // hole as large as the pad
        {k_shape_circle, 100, 0, true, true},     {k_shape_circle, 100, 101, false, false},
        {k_shape_circle, 0, 5, false, false},     {k_shape_circle, -1, 0, false, false},
        {k_shape_rectangle, 100, 0, false, true}, // a rectangle needs its second size
        {k_shape_bullet, 50, 50, false, false},   {k_shape_bullet, 60, 50, true, true},
        {k_shape_drill, 100, 256, false, false},  {k_shape_drill, 100, 0, false, true},
        {k_shape_drill, 100, 3, true, true},      {k_shape_none, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        const APERTURE a = make(c.shape, c.x, c.y);
        EXPECT_EQ(a.check_sizes(true), c.strict) << c.shape << " " << c.x << " " << c.y;
        EXPECT_EQ(a.check_sizes(false), c.loose) << c.shape << " " << c.x << " " << c.y;
    }
}

TEST_F(ApertureTest, RectangleAndObroundNormalisation) {
    // Equal sides turn the rectangle into a square, which keeps its side in x and has y at 0.
    APERTURE a = make(k_shape_rectangle, 50, 50);
    a.normalize_square_round();
    EXPECT_EQ(a.shape, k_shape_square);
    EXPECT_EQ(a.y, 0);
    // A square with only y set moves that value to x and remains a square. With 30 and 50 both
    // set, the next case becomes a rectangle.
    a = make(k_shape_square, 0, 50);
    a.make_rectangle();
    EXPECT_EQ(a.shape, k_shape_square);
    EXPECT_EQ(a.x, 50);
    EXPECT_EQ(a.y, 0);
    a = make(k_shape_square, 30, 50);
    a.make_rectangle();
    EXPECT_EQ(a.shape, k_shape_rectangle);
    // An obround with equal sides is a circle, for which the rotation of 20 has no meaning, so it
    // is cleared.
    a = make(k_shape_obround, 30, 30, 20);
    a.make_obround();
    EXPECT_EQ(a.shape, k_shape_circle);
    EXPECT_EQ(a.rotation, 0);
}

TEST_F(ApertureTest, RoundedRectangleNormalisation) {
    APERTURE a = make(k_shape_rounded_rect, 100 * k_mil, 40 * k_mil);
    a.data = 20 * k_mil; // twice the radius reaches the smaller side
    a.normalize_rounded_rect();
    EXPECT_EQ(a.shape, k_shape_obround);
    // Here twice the radius equals both sides, 40 mils, so the result is round in both directions
    // and becomes a circle.
    a = make(k_shape_rounded_rect, 40 * k_mil, 40 * k_mil);
    a.data = 20 * k_mil;
    a.normalize_rounded_rect();
    EXPECT_EQ(a.shape, k_shape_circle);
    // A quarter of the smaller side is 15 mils, so the cap of 8 mils applies. In the next case the
    // sides are 100 and 60 database units, and the quarter, 15, is below the cap.
    a = make(k_shape_rounded_rect, 100 * k_mil, 60 * k_mil);
    a.normalize_rounded_rect(); // radius 0: min(side / 4, 8 mils)
    EXPECT_EQ(static_cast<int32_t>(a.data), 8 * k_mil);
    a = make(k_shape_rounded_rect, 100, 60);
    a.normalize_rounded_rect();
    EXPECT_EQ(static_cast<int32_t>(a.data), 15);
    // A zero side leaves nothing to round, and the aperture degrades to a fill with x at -1.
    a = make(k_shape_rounded_rect, 0, 60);
    a.normalize_rounded_rect();
    EXPECT_EQ(a.shape, k_shape_fill);
    EXPECT_EQ(a.x, -1);
}

TEST_F(ApertureTest, EqualsAndSameAs) {
    // equals() has three answers: 1 for the same sizes, 2 for the same sizes with the sides
    // swapped, and 0 for different. Callers that test it as a boolean accept a swapped pair too.
    EXPECT_EQ(make(k_shape_rectangle, 10, 20).equals(make(k_shape_rectangle, 20, 10)), 2);
    EXPECT_EQ(make(k_shape_rectangle, 10, 20).equals(make(k_shape_rectangle, 10, 20)), 1);
    EXPECT_EQ(make(k_shape_rectangle, 10, 20).equals(make(k_shape_obround, 10, 20)), 0);
    EXPECT_EQ(make(k_shape_circle, 10, 0).equals(make(k_shape_circle, 10, 2)), 0);
    // With a tolerance of 0.01 a difference of 5 on 100000 passes and one of 20 does not. With a
    // tolerance of 0 a single unit is enough to differ.
    EXPECT_TRUE(make(k_shape_circle, 100000, 0).same_as(make(k_shape_circle, 100005, 0), 0.01));
    EXPECT_FALSE(make(k_shape_circle, 100000, 0).same_as(make(k_shape_circle, 100020, 0), 0.01));
    EXPECT_FALSE(make(k_shape_circle, 100000, 0).same_as(make(k_shape_circle, 100001, 0), 0));
}

TEST_F(ApertureTest, BlankingKeepsTheShapeAndDropsTheRotation) {
    APERTURE a = make(k_shape_rectangle, 10, 20, 30);
    // Blanking parks the shape in secondary and leaves the sizes alone, so the second toggle can
    // restore them. The rotation of 30 is not kept anywhere and comes back as 0.
    a.toggle_blank();
    EXPECT_EQ(a.shape, k_shape_blanked);
    EXPECT_EQ(a.secondary, k_shape_rectangle);
    a.toggle_blank();
    EXPECT_EQ(a.shape, k_shape_rectangle);
    EXPECT_EQ(a.rotation, 0);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
}

TEST_F(ApertureTest, ScaleByOneChangesNothingEvenWhenInvalid) {
    // A bullet of 10 by 10 fails even the loose size check, yet a factor of one must succeed and
    // leave it alone.
    APERTURE a = make(k_shape_bullet, 10, 10);
    EXPECT_TRUE(a.scale(1.0, false));
    EXPECT_EQ(a.x, 10);
    a = make(k_shape_rectangle, 10, 21);
    EXPECT_TRUE(a.scale(1.5, false));
    EXPECT_EQ(a.x, 15);
    EXPECT_EQ(a.y, 32); // 31.5 rounds away from zero
    // The doubled size, 1200000000, would still fit in 32 bits, so the refusal is not a matter of
    // integer overflow. A refused scale must leave the old size in place.
    a = make(k_shape_circle, 600000000, 0);
    EXPECT_FALSE(a.scale(2.0, false));
    EXPECT_EQ(a.x, 600000000);
    // A blanked aperture comes back at the scaled size.
    a = make(k_shape_rectangle, 10, 20);
    a.toggle_blank();
    EXPECT_TRUE(a.scale(2.0, false));
    EXPECT_EQ(a.shape, k_shape_blanked);
    a.toggle_blank();
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(a.y, 40);
}

TEST_F(ApertureTest, CopiesOwnTheirBlocks) {
    APERTURE a;
    // A custom shape carries a data block, which makes it the case where copying the bare field
    // would leave two apertures sharing one block.
    ASSERT_TRUE(a.change_shape(k_shape_custom, false));
    ASSERT_EQ(a.shape, k_shape_custom);
    {
        // The inner scope destroys both copies before the original is checked again. If a copy
        // shared the block, its destruction would take the original's data with it.
        APERTURE b(a);
        ASSERT_NE(b.data, a.data);
        // The data fields differ, so equality here has to come from comparing contents.
        EXPECT_EQ(b.equals(a), 1);
        APERTURE c;
        // Assignment to an existing aperture is a separate path from copy construction and must
        // duplicate the block as well.
        c = b;
        EXPECT_NE(c.data, b.data);
    }
    // The copies are gone; the original's block is still intact.
    EXPECT_TRUE(a.is_valid());
    EXPECT_EQ(a.macro_header()->list.count, 5u);
}

TEST_F(ApertureTest, ChangeShapeToDrillUsesTheToolTable) {
    APERTURE a = make(k_shape_circle, 12 * k_mil, 0);
    // The circle's diameter of 12 mils moves into the tool table, and y becomes the index of that
    // tool, here 1.
    ASSERT_TRUE(a.change_shape(k_shape_drill, false));
    EXPECT_EQ(a.shape, k_shape_drill);
    EXPECT_EQ(a.y, 1);
    EXPECT_EQ(g_tool_table.diameters[1], 12 * k_mil);
    EXPECT_EQ(g_tool_table.types[1], k_tool_plated);
    // A free copy carries its type; it is not in the chain.
    APERTURE copy(a);
    EXPECT_TRUE(copy.has_own_tool_type());
    EXPECT_EQ(copy.effective_tool_type(), k_tool_plated);
}

TEST_F(ApertureTest, SnapSizes) {
    // Each size goes to the nearest multiple of 100: 1049 to 1000 and 1051 to 1100. The answer is
    // 1 when sizes changed and -1 when there was nothing to do, as on the second call or with a
    // step of 1.
    APERTURE a = make(k_shape_rectangle, 1049, 1051);
    EXPECT_EQ(a.snap_sizes(100), 1);
    EXPECT_EQ(a.x, 1000);
    EXPECT_EQ(a.y, 1100);
    EXPECT_EQ(a.snap_sizes(100), -1);
    EXPECT_EQ(a.snap_sizes(1), -1);
    a = make(k_shape_circle, 1000, 990);
    EXPECT_EQ(a.snap_sizes(1000), 1); // hole 990 snaps to 1000: still acceptable loosely
}

TEST_F(ApertureTest, BoundingBoxIsCentredWithUpperHalves) {
    // A width of 11 cannot be halved evenly, so the larger half, 6, goes to the negative side and
    // 5 to the positive one.
    const lRECT box = make(k_shape_rectangle, 11, 20).bounding_box(false);
    EXPECT_EQ(box, lRECT(-6, -10, 5, 10));
    const APERTURE round = make(k_shape_circle, 7, 0);
    EXPECT_EQ(round.get_size(false), lPOINT(7, 7));
    // A fill has no extent of its own, so its stored x of 7 is ignored.
    EXPECT_EQ(make(k_shape_fill, 7, 0).get_size(false), lPOINT(0, 0));
}

TEST_F(ApertureTest, SetCurrentAperture) {
    EXPECT_TRUE(set_current_aperture(make(k_shape_rectangle, 11, 20)));
    EXPECT_EQ(g_current_size[0], 11);
    // The half size rounds up, 11 giving 6, which matches the larger half of the bounding box.
    EXPECT_EQ(g_current_half_size[0], 6);
    // An undefined aperture is refused, and the refusal also clears the current size instead of
    // keeping the previous one.
    EXPECT_FALSE(set_current_aperture(APERTURE()));
    EXPECT_EQ(g_current_size[0], 0);
}

TEST_F(ApertureTest, ThermalModel) {
    // With an even count two opposite cuts form one line through the centre, so 6 cuts need 3
    // lines; an odd count needs a line per cut. The stored angle may be turned by a step that maps
    // the pattern onto itself: 100 becomes -80 for 6 cuts (less 180) and 10 for 8 cuts (less 90).
    struct {
        int cuts;
        double angle, stored;
        int lines;
    } const cases[] = {{6, 100, -80, 3}, {8, 100, 10, 4}, {3, 100, 100, 3}, {4, 45, 45, 2}};
    for (const auto& c : cases) {
        THERMAL_PARAMS p = THERMAL_PARAMS::from_sizes(100 * k_mil, 60 * k_mil);
        p.cuts = c.cuts;
        p.angle = c.angle;
        APERTURE a;
        ASSERT_TRUE(make_thermal_aperture(a, p));
        EXPECT_DOUBLE_EQ(thermal_angle(a.block()), c.stored) << c.cuts;
        const PRIM_LIST_HEADER* list = a.primitive_list();
        ASSERT_NE(list, nullptr);
        // One primitive precedes the cut lines, so stepping forward as many times as there are
        // lines ends exactly on the last line.
        EXPECT_EQ(list->count, static_cast<uint32_t>(c.lines + 1));
        EXPECT_EQ(list->summary, 0);
        // Every cut line reaches 0.53 of the outer diameter from the centre.
        const PRIM_TYPE* last = first_primitive(list);
        for (int i = 0; i < c.lines; ++i)
            next_primitive(last);
        const int32_t* w = last->body();
        // For an outer diameter of 100 mils the line ends 53 mils from the centre, 3 beyond the
        // radius, so the cut passes right through the ring. The margin of 2 units allows for
        // rounding the end point.
        EXPECT_NEAR(std::hypot(w[3], w[4]), 0.53 * 100 * k_mil, 2);
        // For an odd count each line starts at the centre, since no cut lies opposite that it
        // could share a line with.
        if (c.cuts % 2) {
            EXPECT_EQ(w[1], 0);
            EXPECT_EQ(w[2], 0);
        }
    }
    // An inner size of 2000 does not fit in an outer one of 1000, so it is replaced by 0.6 of the
    // outer size, 600. The cut is 0.2 of it, 200.
    const THERMAL_PARAMS s = THERMAL_PARAMS::from_sizes(1000, 2000);
    EXPECT_EQ(s.inner, 600);
    EXPECT_EQ(s.cut, 200);
    THERMAL_PARAMS zero = THERMAL_PARAMS::from_sizes(100 * k_mil, 0);
    // Zero for both asks for defaults: the cut takes the default width, and the inner diameter is
    // the outer one less that width on either side.
    zero.inner = 0;
    zero.cut = 0;
    APERTURE t;
    ASSERT_TRUE(make_thermal_aperture(t, zero));
    EXPECT_EQ(t.y, default_thermal_cut_width());
    EXPECT_EQ(thermal_inner(t.block()), 100 * k_mil - 2 * t.y);
}

// Thermal sizes also come from job files: extreme values give a refusal or a ring inside the
// outer diameter, never an overflow.
TEST_F(ApertureTest, ThermalSizesFromFilesAreRangeChecked) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    // Negative cuts and an outer size above the database limit are refused. An oversized cut or an
    // impossible inner diameter is accepted and brought into range.
    struct {
        int32_t outer, cut, inner;
        bool ok;
    } const cases[] = {
        {1000, lo, 0, false},
        {1000, -5, 0, false},
        {1000, hi, 0, true},
        {1000, hi, lo, true},
        {5, 0, 0, true}, // the default cut is wider than the thermal
        {k_max_db_magnitude, 0, hi, true},
        {k_max_db_magnitude + 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        THERMAL_PARAMS p;
        p.outer = c.outer;
        p.cut = c.cut;
        p.inner = c.inner;
        APERTURE a;
        ASSERT_EQ(make_thermal_aperture(a, p), c.ok) << c.outer << " " << c.cut << " " << c.inner;
        if (!c.ok) {
            // A refusal must leave the target as it was constructed, without a half-built thermal.
            EXPECT_EQ(a.shape, k_shape_undefined);
            continue;
        }
        // Whatever was asked for, the built ring has an inner diameter from 1 to one below the
        // outer, and a cut no wider than the outer diameter.
        const int32_t inner = thermal_inner(a.block());
        EXPECT_GE(inner, 1) << c.outer << " " << c.cut;
        EXPECT_LT(inner, c.outer) << c.outer << " " << c.cut;
        EXPECT_LE(a.y, c.outer) << c.outer << " " << c.cut;
    }
    // A nonsense outer size never makes a kept inner diameter.
    EXPECT_EQ(THERMAL_PARAMS::from_sizes(lo, 5).inner, std::lround(lo * 0.6));
    EXPECT_EQ(THERMAL_PARAMS::from_sizes(hi, hi - 1).inner, hi - 1);
}

} // namespace

namespace {

TEST_F(ApertureTest, ReshapingKeepsWhatApplies) {
    DIX_DESC source;
    source.number = 30;
    source.aperture = make(k_shape_rectangle, 40 * k_mil, 20 * k_mil);
    // The source is 40 by 20 mils. Shapes with two sides keep both sizes, a circle and a fill drop
    // the second, and a target and a cross replace it with 6 and 10. An undefined shape takes
    // nothing over and has the default 10000.
    struct {
        int shape;
        int32_t x, y;
    } const cases[] = {{k_shape_circle, 40 * k_mil, 0},
                       {k_shape_obround, 40 * k_mil, 20 * k_mil},
                       {k_shape_target, 40 * k_mil, 6},
                       {k_shape_fill, 40 * k_mil, 0},
                       {k_shape_cross, 40 * k_mil, 10},
                       {k_shape_undefined, 10000, 0},
                       {k_shape_rounded_rect, 40 * k_mil, 20 * k_mil}};
    for (const auto& c : cases) {
        APERTURE a;
        a.reshape_from(c.shape, source);
        EXPECT_EQ(a.shape, c.shape) << c.shape;
        EXPECT_EQ(a.x, c.x) << c.shape;
        EXPECT_EQ(a.y, c.y) << c.shape;
    }
    APERTURE drill;
    drill.reshape_from(k_shape_drill, source);
    EXPECT_EQ(drill.shape, k_shape_drill);
    // This drill is a free aperture, so it has to carry its tool type itself, with y again holding
    // the tool number.
    EXPECT_TRUE(drill.has_own_tool_type());
    EXPECT_EQ(drill.y, 1);
    APERTURE custom;
    custom.reshape_from(k_shape_custom, source);
    ASSERT_EQ(custom.shape, k_shape_custom);
    // The custom shape is built from the source's geometry and takes its macro name from the
    // source's shape.
    EXPECT_STREQ(custom.macro_header()->name, "<Rectangle>");
    EXPECT_EQ(custom.x, 40 * k_mil);
}

TEST_F(ApertureTest, ShortThermalsBecomeFullThermalsWhenCopied) {
    APERTURE s;
    s.reset(k_shape_thermal_short);
    s.x = 80 * k_mil;
    s.y = 10 * k_mil;
    APERTURE t;
    // A short thermal has only its two sizes, so copying has to build the full block and fill in
    // the rest: 4 cuts at 45 degrees.
    t.copy_from(s, false, 0);
    ASSERT_EQ(t.shape, k_shape_thermal);
    EXPECT_EQ(thermal_cuts(t.block()), 4);
    EXPECT_EQ(thermal_angle(t.block()), 45.0);
    // The argument chooses between the size of the parameters alone and that of the whole block
    // with its primitives.
    EXPECT_EQ(t.data_block_size(true), k_thermal_param_bytes);
    EXPECT_EQ(t.data_block_size(false), k_thermal_block_bytes);
    // Four cuts make two lines through the centre, and with the primitive ahead of them the list
    // holds three.
    EXPECT_EQ(t.primitive_list()->count, 3u);
}

} // namespace
