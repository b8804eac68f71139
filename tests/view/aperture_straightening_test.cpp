// Straightening custom apertures: an L-shaped macro drawn in several turns (by its points or by
// its rotation) comes back with its long edge along x and the turn as the angle, drawn exactly
// as before; shapes without a straight edge, standard shapes and straight ones stay as they
// are. The landing of a turned custom pad then carries the turn as its rotation.
#include "components/landing.h"
#include "database/APERTURE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/aperture_outlines.h"
#include "support/database_test_env.h"
#include "view/aperture_straightening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An L: 3000 along x, 1000 high, with a 1000 x 1000 foot; turned by `degrees` about its origin.
APERTURE l_shape(double degrees) {
    const double a = degrees * M_PI / 180.0;
    std::vector<lPOINT> points;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {-1500, -500}, {1500, -500}, {1500, 500}, {-500, 500}, {-500, 1500}, {-1500, 1500}})
        points.push_back(lPOINT{int32_t(std::lround(x * std::cos(a) - y * std::sin(a))),
                                int32_t(std::lround(x * std::sin(a) + y * std::cos(a)))});
    PrimListBuffer list;
    list.append_outline(1, points);
    MACRO_BUILDER builder("L", 2);
    builder.add_list(list.header());
    APERTURE out;
    EXPECT_TRUE(builder.assign_to(out));
    return out;
}

// The box of the drawn outline's points (rotation included).
lRECT drawn_box(const APERTURE& a) {
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, a, true);
    lRECT box = lRECT::empty();
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
                box.include_point(p->vertex_point(i));
    return box;
}

void expect_near_box(const lRECT& a, const lRECT& b, int32_t tolerance) {
    EXPECT_NEAR(a.xmin, b.xmin, tolerance);
    EXPECT_NEAR(a.ymin, b.ymin, tolerance);
    EXPECT_NEAR(a.xmax, b.xmax, tolerance);
    EXPECT_NEAR(a.ymax, b.ymax, tolerance);
}

class ApertureStraighteningTest : public DatabaseTestEnv {};

struct TURN_CASE {
    const char* name;
    double points_turn; // the macro's points turned by this
    double rotation;    // and the aperture drawn at this
    double angle;       // the angle straightening answers
};

class StraightenTurns : public ApertureStraighteningTest,
                        public ::testing::WithParamInterface<TURN_CASE> {};

TEST_P(StraightenTurns, LongEdgeLiesAlongXAndTheDrawingStaysTheSame) {
    const TURN_CASE& c = GetParam();
    APERTURE a = l_shape(c.points_turn);
    a.set_rotation(c.rotation);
    const lRECT before = drawn_box(a);
    EXPECT_DOUBLE_EQ(straighten_custom_aperture(a), c.angle);
    EXPECT_EQ(a.shape, k_shape_custom);
    EXPECT_EQ(a.rotation, 0);
    // Unturned, the macro is the upright L again (within the rounding of the turned points).
    expect_near_box(drawn_box(a), lRECT(-1500, -500, 1500, 1500), 3);
    // Drawn at the angle, it is what it was.
    a.set_rotation(c.angle);
    expect_near_box(drawn_box(a), before, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StraightenTurns,
    ::testing::Values(TURN_CASE{"PointsTurned30", 30, 0, 30}, TURN_CASE{"DrawnAt30", 0, 30, 30},
                      TURN_CASE{"PointsAndRotationAddUp", 20, 25, 45},
                      TURN_CASE{"QuarterTurn", 90, 0, 90},
                      // The edge's line at 120 degrees is the line at -60: the L comes back
                      // upright only after a half turn, which the angle -60 makes up for.
                      TURN_CASE{"PastAQuarterTurn", 0, -60, -60}),
    [](const ::testing::TestParamInfo<TURN_CASE>& info) { return std::string(info.param.name); });

TEST_F(ApertureStraighteningTest, NothingToStraighten) {
    // Straight already and drawn at 0: unchanged.
    APERTURE upright = l_shape(0);
    const lRECT box = drawn_box(upright);
    EXPECT_EQ(straighten_custom_aperture(upright), 0);
    EXPECT_EQ(drawn_box(upright), box);
    // A round macro has no straight edge.
    PrimListBuffer round;
    round.append_circle(1, 1000, 0, 0);
    MACRO_BUILDER builder("Round", 2);
    builder.add_list(round.header());
    APERTURE circle;
    ASSERT_TRUE(builder.assign_to(circle));
    circle.set_rotation(30);
    EXPECT_EQ(straighten_custom_aperture(circle), 0);
    EXPECT_EQ(circle.rotation, 30);
    // Standard shapes are left to their own rotation.
    APERTURE rectangle;
    rectangle.reset(k_shape_rectangle);
    rectangle.x = 50;
    rectangle.y = 20;
    rectangle.set_rotation(30);
    EXPECT_EQ(straighten_custom_aperture(rectangle), 0);
    EXPECT_EQ(rectangle.rotation, 30);
}

TEST_F(ApertureStraighteningTest, TurnedCustomPadsGiveOneMacroAndTheirTurns) {
    const APERTURE upright = landing_aperture(l_shape(0), false);
    const APERTURE turned = landing_aperture(l_shape(30), false);
    EXPECT_EQ(upright.shape, k_shape_custom);
    EXPECT_EQ(upright.rotation, 0);
    EXPECT_EQ(turned.shape, k_shape_custom);
    EXPECT_DOUBLE_EQ(turned.rotation, 30);
    // The same macro in both: drawn at 0 they coincide.
    APERTURE flat = turned;
    flat.set_rotation(0);
    expect_near_box(drawn_box(flat), drawn_box(upright), 3);
}

} // namespace
