// The pair test of the stencil pair commands as a table: two rectangular or square pads of one
// D code on one layer along the aperture's axes pass; round pads, two layers, two D codes, a
// line at 30 degrees, a scratch sublayer, a pad with a trace and three items do not.
#include "stencil/stencil_pair_rule.h"

#include "database/DBP.h"
#include "editing/edge_to_edge.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PAIR_CASE {
    const char* name;
    int shape;       // of D20
    double rotation; // of D20, degrees
    int layer2;      // layer of the second pad
    int sublayer;    // of both items (odd paints, even scratches)
    int dcode2;      // D code of the second pad (20 or 21)
    double angle;    // of the line from the first pad to the second, degrees
    int extra;       // 0 none, 1 a third pad, 2 the second item is a trace
    bool pair;
};

class StencilPairRule : public UndoTestEnv, public ::testing::WithParamInterface<PAIR_CASE> {};

TEST_P(StencilPairRule, DecidesFromTheTwoSelectedItems) {
    const PAIR_CASE& c = GetParam();
    APERTURE a;
    a.reset(c.shape);
    a.x = 60000;
    a.y = c.shape == k_shape_circle ? 0 : 40000;
    a.rotation = c.rotation;
    ASSERT_TRUE(define_dcode(a, 20));
    a.rotation = 0;
    ASSERT_TRUE(define_dcode(a, 21));
    const double r = c.angle * std::acos(-1.0) / 180;
    const int x2 = int(std::lround(100000 + 150000 * std::cos(r)));
    const int y2 = int(std::lround(100000 + 150000 * std::sin(r)));
    pad(1, 1, c.sublayer, slot(20), 100000, 100000);
    if (c.extra == 2)
        trace(1, c.layer2, c.sublayer, slot(c.dcode2), END_PTS{{x2, y2}, {x2 + 1000, y2}});
    else
        pad(1, c.layer2, c.sublayer, slot(c.dcode2), x2, y2);
    if (c.extra == 1)
        pad(1, 1, 1, slot(20), 400000, 100000);
    DBP items[2];
    const int count = get_two_selected_items(items);
    EXPECT_EQ(count, c.extra == 1 ? -1 : 2);
    EXPECT_EQ(is_stencil_pair(count, items), c.pair);
    EXPECT_EQ(selection_is_stencil_pair(), c.pair);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StencilPairRule,
    ::testing::Values(PAIR_CASE{"RectanglesAlongX", k_shape_rectangle, 0, 1, 1, 20, 0, 0, true},
                      PAIR_CASE{"RectanglesAlongY", k_shape_rectangle, 0, 1, 1, 20, 90, 0, true},
                      PAIR_CASE{"SquaresAlongX", k_shape_square, 0, 1, 1, 20, 180, 0, true},
                      PAIR_CASE{"WithinOneDegree", k_shape_rectangle, 0, 1, 1, 20, 0.8, 0, true},
                      PAIR_CASE{"TurnedApertureAlongItsAxis", k_shape_rectangle, 30, 1, 1, 20, 30,
                                0, true},
                      PAIR_CASE{"RoundPads", k_shape_circle, 0, 1, 1, 20, 0, 0, false},
                      PAIR_CASE{"TwoLayers", k_shape_rectangle, 0, 2, 1, 20, 0, 0, false},
                      PAIR_CASE{"TwoDCodes", k_shape_rectangle, 0, 1, 1, 21, 0, 0, false},
                      PAIR_CASE{"ThirtyDegrees", k_shape_rectangle, 0, 1, 1, 20, 30, 0, false},
                      PAIR_CASE{"TwoDegrees", k_shape_rectangle, 0, 1, 1, 20, 2, 0, false},
                      PAIR_CASE{"ScratchSublayer", k_shape_rectangle, 0, 1, 2, 20, 0, 0, false},
                      PAIR_CASE{"PadAndTrace", k_shape_rectangle, 0, 1, 1, 20, 0, 2, false},
                      PAIR_CASE{"ThreeItems", k_shape_rectangle, 0, 1, 1, 20, 0, 1, false}),
    [](const ::testing::TestParamInfo<PAIR_CASE>& info) { return std::string(info.param.name); });

} // namespace
