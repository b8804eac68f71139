// The ring check of the set-operation oracles on rings whose arcs end off their circles.
#include "geometry/lPOLYGROUP.h"
#include "support/geometry_lpoly_words.h"
#include "support/set_operation_oracles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

struct RING_CHECK_CASE {
    const char* name;
    std::vector<int32_t> ring;
    const char* failure;
};

class RingCheck : public ::testing::TestWithParam<RING_CHECK_CASE> {};

} // namespace

// A quarter circle about (0, 0) from (100, 0), counter-clockwise, and back through a vertex near
// its middle. Ending at (0, 101) its radius goes from 100 to 101 as the Boolean engine reads it
// (100.5 in the middle); the program's edge meeting reads such an arc a unit inside its circle
// as well.
TEST_P(RingCheck, ReadsArcsAsTheEngineDoes) {
    const lPOLYGROUP g(poly_from_words(GetParam().ring));
    EXPECT_EQ(ring_check_failure(&g), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RingCheck,
    ::testing::Values(
        // (70, 70) lies 98.99 from the centre: 1.01 inside the stored circle, 1.5 inside the arc
        // as read, beyond the snapping's reach (a result's arc would not have been bent onto it).
        RING_CHECK_CASE{
            "UnevenArcVertexBeyondTheReach", {M, 0, 0, 100, 3, 100, 0, 0, 101, 70, 70, 0, 0}, ""},
        // (71, 71) lies 100.41 from the centre, 0.09 from the arc as read: a touch.
        RING_CHECK_CASE{"UnevenArcVertexWithinTheReach",
                        {M, 0, 0, 100, 3, 100, 0, 0, 101, 71, 71, 0, 0},
                        "rings cross"},
        // The edge from (80, 80) to the centre crosses the arc.
        RING_CHECK_CASE{"UnevenArcCrossedByAnEdge",
                        {M, 0, 0, 100, 3, 100, 0, 0, 101, 80, 80, 0, 0},
                        "rings cross"},
        // An arc ending on its circle: the program's edge meeting decides as before.
        RING_CHECK_CASE{
            "EvenArcVertexAUnitInside", {M, 0, 0, 100, 3, 100, 0, 0, 100, 70, 70, 0, 0}, ""},
        RING_CHECK_CASE{"EvenArcVertexWithinHalfAUnit",
                        {M, 0, 0, 100, 3, 100, 0, 0, 100, 71, 71, 0, 0},
                        "rings cross"}),
    [](const ::testing::TestParamInfo<RING_CHECK_CASE>& info) {
        return std::string(info.param.name);
    });
