// The junction-loop split of self-touching polygons.

#include "geometry/lPOLY.h"
#include "polyops/junction_loops.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct SplitCase {
    std::string name;
    std::vector<int32_t> words;
    bool clockwise_known;
    std::vector<double> areas; // absolute areas of the loops, in order; empty: nothing to split
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, GivesTheLoops) {
    const SplitCase& c = GetParam();
    lPOLY p = poly_from_words(c.words);
    if (c.clockwise_known)
        p.set_orientation_flag(true);
    const std::vector<int32_t> before(p.coords, p.coords + p.used);
    const std::list<lPOLY> loops = p.split_at_touching_vertices();
    EXPECT_EQ(std::vector<int32_t>(p.coords, p.coords + p.used), before);
    ASSERT_EQ(loops.size(), c.areas.size());
    // Loops that start at one junction come in no defined order: compared by area.
    std::vector<double> areas;
    for (const lPOLY& loop : loops) {
        EXPECT_FALSE(loop.is_degenerate());
        areas.push_back(std::fabs(loop.area()));
    }
    std::sort(areas.begin(), areas.end());
    std::vector<double> expected = c.areas;
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], expected[i], expected[i] * 0.02) << "loop " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(
        SplitCase{"SquareHasNothingToSplit", {0, 0, 100, 0, 100, 100, 0, 100}, false, {}},
        SplitCase{"TriangleTooFewVertices", {0, 0, 100, 0, 0, 100}, false, {}},
        // One vertex passed twice, the ring crossing itself there: its two lobes.
        SplitCase{"FigureEight",
                  {0, 0, 100, 100, 200, 0, 200, 200, 100, 100, 0, 200},
                  false,
                  {10000.0, 10000.0}},
        // Two lobes touching at one vertex from the same side.
        SplitCase{"TouchingLobes",
                  {100, 100, 300, 160, 300, 40, 100, 100, 300, -100, 300, -200},
                  false,
                  {12000.0, 10000.0}},
        // A thin tab loop (1 unit high) is dropped, the square stays.
        SplitCase{"ThinLoopDropped",
                  {0, 0, 100, 0, 100, 50, 200, 51, 200, 50, 100, 50, 100, 100, 0, 100},
                  false,
                  {10000.0}},
        // A known clockwise ring takes the other sweep and opens its loops at the junction.
        SplitCase{"ClockwiseFigureEight",
                  {0, 200, 100, 100, 200, 200, 200, 0, 100, 100, 0, 0},
                  true,
                  {10000.0, 10000.0}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(SplitAtTouchingVertices, ClockwiseLoopsNoLongerShareTheJunction) {
    lPOLY p = poly_from_words({0, 200, 100, 100, 200, 200, 200, 0, 100, 100, 0, 0});
    p.set_orientation_flag(true);
    const std::list<lPOLY> loops = p.split_at_touching_vertices();
    ASSERT_EQ(loops.size(), 2u);
    // The walk's loop is opened there; the rest of the ring keeps the point.
    int keeping = 0;
    for (const lPOLY& loop : loops)
        keeping += loop.find_vertex(100, 100) >= 0 ? 1 : 0;
    EXPECT_EQ(keeping, 1);
}

} // namespace
