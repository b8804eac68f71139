// Aperture outlines: standard shapes, custom apertures through the polarity stack (runs of
// dark and clear primitives), the ring's inner point, draws and rout paths.

#include "database/APERTURE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/aperture_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_env.h"
#include "support/group_chain_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;

// Builds a custom aperture from the primitives that fill appends. The shape is reset first, then
// the macro is assigned, and the size is updated last because it depends on the macro. The check
// is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
APERTURE custom(const std::function<void(PrimListBuffer&)>& fill) {
    PrimListBuffer list;
    fill(list);
    MACRO_BUILDER builder("Test", 2);
    builder.add_list(list.header());
    APERTURE a;
    a.reset(k_shape_custom);
    EXPECT_TRUE(builder.assign_to(a));
    a.update_macro_size();
    return a;
}

// The meaning of y depends on the shape: it is the height of a rectangle or obround, but the hole
// diameter of a circle, where 0 means no hole.
APERTURE standard(int shape, int32_t x, int32_t y, double rotation = 0) {
    APERTURE a;
    a.reset(shape);
    a.x = x;
    a.y = y;
    a.set_rotation(rotation);
    return a;
}

// The aperture is held as a callable, so it is built inside the running test, once the fixture
// exists, and not while the parameter list is being made. holes is the total over all groups.
struct OutlineCase {
    std::string name;
    std::function<APERTURE()> aperture;
    bool outlined;
    int groups;
    int holes;
    double area;
};

class ApertureOutline : public FoundationTestEnv,
                        public ::testing::WithParamInterface<OutlineCase> {
protected:
    EngineGuard engine;
};

TEST_P(ApertureOutline, AreaGroupsAndHoles) {
    const OutlineCase& c = GetParam();
    const APERTURE a = c.aperture();
    // The outline comes back through the globals aperture_groups and aperture_inner_point, so they
    // must be read before another build. A refused aperture must leave the group chain empty.
    ASSERT_EQ(build_aperture_outline(a), c.outlined);
    if (!c.outlined) {
        EXPECT_TRUE(aperture_groups.is_empty());
        return;
    }
    EXPECT_EQ(aperture_groups.count(), c.groups);
    EXPECT_EQ(chain_hole_count(aperture_groups), c.holes);
    // The margin is relative, 0.2 percent of the expected area, to leave room for integer
    // coordinates and curve approximation.
    EXPECT_NEAR(aperture_groups.area(), c.area, c.area * 2e-3);
    EXPECT_TRUE(aperture_groups.contains_point(aperture_inner_point))
        << aperture_inner_point.x << " " << aperture_inner_point.y;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ApertureOutline,
    ::testing::Values(
        OutlineCase{"Circle", [] { return standard(k_shape_circle, 1000, 0); }, true, 1, 0,
                    PI * 500 * 500},
        OutlineCase{"RingWithHole40", [] { return standard(k_shape_circle, 100, 40); }, true, 1, 1,
                    PI*(50 * 50 - 20 * 20)},
        OutlineCase{"HoleAsLargeAsTheCircle", [] { return standard(k_shape_circle, 100, 100); },
                    false, 0, 0, 0},
        OutlineCase{"Rectangle", [] { return standard(k_shape_rectangle, 2000, 1000); }, true, 1, 0,
                    2e6},
        OutlineCase{"SquareTurned45", [] { return standard(k_shape_square, 1000, 0, 45); }, true, 1,
                    0, 1e6},
        OutlineCase{"ObroundAcross", [] { return standard(k_shape_obround, 3000, 1000); }, true, 1,
                    0, 2000.0 * 1000 + PI * 500 * 500},
        OutlineCase{"ObroundUpright", [] { return standard(k_shape_obround, 1000, 3000); }, true, 1,
                    0, 2000.0 * 1000 + PI * 500 * 500},
        OutlineCase{"Diamond", [] { return standard(k_shape_diamond, 1000, 0); }, true, 1, 0, 5e5},
        OutlineCase{
            "MacroOneDarkCircle",
            [] { return custom([](PrimListBuffer& l) { l.append_circle(1, 1000, 0, 0); }); }, true,
            1, 0, PI * 500 * 500},
        // The first clear run has nothing below it; the last one cuts the dark square.
        OutlineCase{"MacroClearDarkClear",
                    [] {
                        // The first argument of each append is the polarity, 1 for dark and 0 for
                        // clear. Order matters: the 3000 circle would erase the whole square if it
                        // came after it.
                        return custom([](PrimListBuffer& l) {
                            l.append_circle(0, 3000, 0, 0);
                            l.append_rect(1, 2000, 2000, 0, 0);
                            l.append_circle(0, 1000, 0, 0);
                        });
                    },
                    true, 1, 1, 4e6 - PI * 500 * 500},
        OutlineCase{"MacroTwoDarkRectanglesUnite",
                    [] {
                        // Each rectangle covers 2e6 and they share a 1000 by 1000 middle, so the
                        // union is 2e6 + 2e6 - 1e6 = 3e6.
                        return custom([](PrimListBuffer& l) {
                            l.append_rect(1, 2000, 1000, 0, 0);
                            l.append_rect(1, 1000, 2000, 0, 0);
                        });
                    },
                    true, 1, 0, 3e6},
        // Dark over the clear hole again: a disc inside the hole.
        OutlineCase{"MacroDarkClearDark",
                    [] {
                        // The last disc does not touch the square around the hole, so it forms a
                        // second group, and the hole still belongs to the first.
                        return custom([](PrimListBuffer& l) {
                            l.append_rect(1, 2000, 2000, 0, 0);
                            l.append_circle(0, 1000, 0, 0);
                            l.append_circle(1, 500, 0, 0);
                        });
                    },
                    true, 2, 1, 4e6 - PI * 500 * 500 + PI * 250 * 250}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

TEST_F(FoundationTestEnv, RingInnerPointLiesBetweenHoleAndEdge) {
    EngineGuard engine;
    ASSERT_TRUE(build_aperture_outline(standard(k_shape_circle, 100, 40)));
    // The hole has radius 20 and the edge radius 50; the point lies halfway, at (20 + 50) / 2 =
    // 35. The centre would not do, as it falls in the hole.
    EXPECT_EQ(aperture_inner_point, (lPOINT{35, 0}));
}

TEST(ApertureOutlineTurn, RotatedSquareOutlineIsTurned) {
    EngineGuard engine;
    ASSERT_TRUE(build_aperture_outline(standard(k_shape_square, 1000, 0, 45)));
    lRECT box = aperture_groups.get_bbox();
    // The corners of a 1000 square turned by 45 degrees lie 707 units out on the axes.
    EXPECT_NEAR(box.xmax, 707, 2);
    EXPECT_NEAR(box.ymax, 707, 2);
}

TEST(DrawGroup, RoundApertureDrawIsARoundEndedBand) {
    EngineGuard engine;
    const auto g = make_draw_group(END_PTS{{0, 0}, {10000, 0}}, standard(k_shape_circle, 1000, 0));
    ASSERT_TRUE(g);
    // The band is a 10000 by 1000 rectangle plus a half disc of radius 500 at each end.
    EXPECT_NEAR(g->area(), 10000.0 * 1000 + PI * 500 * 500, 1e4);
    EXPECT_EQ(g->tag, -64);
}

TEST(DrawGroup, TurnedSquareIsSweptWithTheTurnedBoxSize) {
    EngineGuard engine;
    const APERTURE a = standard(k_shape_square, 1000, 0, 45);
    const lPOINT size = a.get_size(true);
    const auto g = make_draw_group(END_PTS{{0, 0}, {10000, 0}}, a);
    ASSERT_TRUE(g);
    const lRECT box = g->polygons->box;
    EXPECT_EQ(box.height(), size.y);
    // Half the aperture overhangs each end of the draw, so the width grows by one full aperture
    // width.
    EXPECT_EQ(box.width(), 10000 + size.x);
}

TEST(DrawGroup, ZeroSizeApertureGivesNothing) {
    EngineGuard engine;
    EXPECT_FALSE(make_draw_group(END_PTS{{0, 0}, {10000, 0}}, standard(k_shape_circle, 0, 0)));
}

TEST(RoutPathSweep, ToolOfDiameterZeroGivesNoGroup) {
    EngineGuard engine;
    // The diameter lookup is a global function pointer shared with other tests, so it is saved
    // here and put back on the last line. The checks between are EXPECTs, since a failing ASSERT
    // would return before the pointer is restored.
    auto* saved = g_routing_path_services.tool_diameter;
    g_routing_path_services.tool_diameter = [](int32_t) { return int32_t(0); };
    const lPOINT pts[3] = {{0, 0}, {10000, 0}, {10000, 10000}};
    ROUTING_PATH path(lPOLY(pts, 3), 1, 0, 0);
    EXPECT_FALSE(rout_path_swept_group(path));
    g_routing_path_services.tool_diameter = [](int32_t) { return int32_t(1000); };
    // A new path is made after the swap, so its construction and its sweep both see diameter 1000.
    ROUTING_PATH cut(lPOLY(pts, 3), 1, 0, 0);
    const auto g = rout_path_swept_group(cut);
    EXPECT_TRUE(g);
    g_routing_path_services.tool_diameter = saved;
}

TEST(PolarityStack, ClearRunOnAnEmptyStackIsDropped) {
    EngineGuard engine;
    POLARITY_STACK stack;
    lPOLYGROUP_CHAIN clear;
    clear.push_front(new lPOLYGROUP(lPOLY(0, 0, 1000)));
    stack.add_groups(clear, false);
    EXPECT_TRUE(stack.empty());
    // The caller's chain is emptied even when the run is dropped.
    EXPECT_TRUE(clear.is_empty());
}

// The first dark layer, united by the layer's normalisation, moves into the empty result as it
// is: its chain of seven groups goes through the strip union (which plans its strips first) once
// in the merge, not a second time in the result's union. The area is the union's.
TEST(PolarityStack, MergeUnitesTheFirstDarkLayerOnce) {
    EngineGuard engine;
    // The replacement below must be a lambda without captures to convert to a function pointer, so
    // the counter and the original function are static.
    static int plans = 0;
    static STRIP_PARTITION (*plan)(const lPOLYGROUP_CHAIN&) = nullptr;
    plan = g_boolean_engine.plan_strips;
    // Counts each call and passes it on to the real planner, so the union's result does not
    // change.
    g_boolean_engine.plan_strips = [](const lPOLYGROUP_CHAIN& chain) {
        ++plans;
        return plan(chain);
    };
    POLARITY_STACK stack;
    lPOLYGROUP_CHAIN dark;
    // Eight separate circles, 3000 apart. The ninth joins two of them into one group, which leaves
    // 1 + 6 = 7 after prepare().
    for (int32_t k = 0; k < 8; ++k)
        dark.push_front(new lPOLYGROUP(lPOLY(k * 3000, 0, 1000)));
    dark.push_front(new lPOLYGROUP(lPOLY(1500, 0, 2400))); // joins the first two circles
    stack.add_groups(dark, true);
    stack.prepare();
    ASSERT_EQ(stack.layers.front()->groups.count(), 7);
    // Cleared after prepare(), so that only plans made during the merge are counted.
    plans = 0;
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT result(0, 1);
    stack.merge_into(result);
    EXPECT_EQ(plans, 1);
    EXPECT_EQ(result.groups.count(), 7);
    for (const lPOLYGROUP* g = result.groups.head; g; g = g->next)
        EXPECT_EQ(g->holes(), nullptr);
}

TEST(PolarityStack, RunsAlternateAndEqualRunsJoin) {
    EngineGuard engine;
    POLARITY_STACK stack;
    auto run = [&](bool dark) {
        lPOLYGROUP_CHAIN c;
        c.push_front(new lPOLYGROUP(lPOLY(0, 0, 1000)));
        stack.add_groups(c, dark);
    };
    run(true);
    run(true);
    run(false);
    run(true);
    // Four runs give three layers because the first two are both dark. Layers are numbered from 1,
    // and the first holds two groups although the circles coincide: adding a run only collects
    // groups and does not unite them.
    ASSERT_EQ(stack.layers.size(), 3u);
    EXPECT_EQ(stack.layers.front()->layer, 1u);
    EXPECT_EQ(stack.layers.front()->groups.count(), 2);
    EXPECT_EQ(stack.top_number(), 3u);
}

} // namespace
