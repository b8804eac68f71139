// The boundary counting walk and the edge walker's own walk, with the entries that run them.

#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

lPOLY ring(const std::vector<lPOINT>& pts) {
    return lPOLY(pts.data(), int(pts.size()));
}

// A 100 x 100 square (counter-clockwise once indexed) with a 20 x 20 hole at (40, 40).
std::unique_ptr<pkPOLY> square_with_hole() {
    auto g = std::make_unique<lPOLYGROUP>(ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    g->add_hole(new lPOLY(ring({{40, 40}, {60, 40}, {60, 60}, {40, 60}})));
    auto pk = std::make_unique<pkPOLY>(std::move(g));
    pk->ensure_index();
    return pk;
}

struct BoundaryCase {
    std::string name;
    dPOINT q;
    int count;
    int on_boundary;
};

class BoundaryCountWalk : public testing::TestWithParam<BoundaryCase> {};

TEST_P(BoundaryCountWalk, CountsCrossingsAndEdgesWithinTheBand) {
    const BoundaryCase& c = GetParam();
    auto pk = square_with_hole();
    int near = -1;
    EXPECT_EQ(pk->crossing_count_wide(c.q, &near), c.count);
    EXPECT_EQ(near, c.on_boundary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundaryCountWalk,
    testing::Values(BoundaryCase{"inside", {20, 20}, 1, 0},
                    BoundaryCase{"in_the_hole", {50, 50}, 0, 0},
                    BoundaryCase{"outside", {150, 50}, 0, 0},
                    // Within the band of the left side: that vertical side counts nothing, the
                    // right side still crosses the ray.
                    BoundaryCase{"half_off_the_left_side", {0.5, 20}, 1, 1},
                    // Within the band of the right side: nothing crosses right of the point.
                    BoundaryCase{"half_off_the_right_side", {99.5, 20}, 0, 1},
                    // Within the band of the hole's left side, outside the hole: that side
                    // counts nothing, the hole's right side takes the outline's crossing back.
                    BoundaryCase{"beside_the_hole", {39.5, 50}, 0, 1},
                    BoundaryCase{"at_a_corner", {100, 100}, 0, 2}),
    [](const testing::TestParamInfo<BoundaryCase>& i) { return i.param.name; });

TEST(BoundaryCountWalk, FineToleranceNarrowsTheBand) {
    auto pk = square_with_hole();
    int near = -1;
    pk->crossing_count_wide({0.5, 20}, &near);
    EXPECT_EQ(near, 1);
    PIP_TOLERANCE_SCOPE fine(true);
    EXPECT_EQ(pk->crossing_count_wide({0.5, 20}, &near), 1);
    EXPECT_EQ(near, 0);
}

struct OwnCase {
    std::string name;
    std::vector<lPOINT> ring;
    dPOINT q;
    int published_vertex; // the walker's published edge (vertex number), -1 none
    int count;
};

class OwnEdgeWalk : public testing::TestWithParam<OwnCase> {};

TEST_P(OwnEdgeWalk, WindingCountOfTheEdgeWalker) {
    const OwnCase& c = GetParam();
    lPOLY p = ring(c.ring);
    pkPOLY_PG tree(p);
    g_published_walker_edge = {};
    if (c.published_vertex >= 0) {
        int32_t i = 0;
        for (int k = 0; k < c.published_vertex; ++k)
            i = p.next_vertex_index(i);
        g_published_walker_edge = {&p, i};
    }
    EXPECT_EQ(tree.crossing_count_alt(c.q), c.count);
    g_published_walker_edge = {};
}

const std::vector<lPOINT> k_square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<lPOINT> k_diamond = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
// A staircase whose step edge (20, 10) -> (10, 10) is horizontal.
const std::vector<lPOINT> k_stairs = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnEdgeWalk,
    testing::Values(
        OwnCase{"inside", k_square, {50, 50}, -1, 1},
        OwnCase{"outside", k_square, {150, 50}, -1, 0},
        // No band: a point on the boundary is not answered as such.
        OwnCase{"crossing_within_t_left_still_counts", k_square, {100.4, 50}, -1, 1},
        OwnCase{"crossing_t_or_more_left_is_passed", k_square, {100.7, 50}, -1, 0},
        // The ray passes through a vertex where the boundary goes on upwards: counted once.
        OwnCase{"through_a_vertex", k_diamond, {0, 0}, -1, 1},
        // The ray touches a local top: not counted.
        OwnCase{"local_top", k_diamond, {-5, 10}, -1, 0},
        // The ray runs along the step: counted where the boundary arrives at it ...
        OwnCase{"along_a_step", k_stairs, {5, 10}, -1, 1},
        // ... and again at the edge leaving it when the walker published the step edge.
        OwnCase{"along_the_published_step", k_stairs, {5, 10}, 2, 2}),
    [](const testing::TestParamInfo<OwnCase>& i) { return i.param.name; });

TEST(OwnEdgeWalk, HolesCountAgainstTheOutline) {
    auto pk = square_with_hole();
    EXPECT_EQ(pk->crossing_count_alt({20, 20}), 1);
    EXPECT_EQ(pk->crossing_count_alt({50, 50}), 0);
    EXPECT_EQ(pk->crossing_count_alt({150, 50}), 0);
}

} // namespace
