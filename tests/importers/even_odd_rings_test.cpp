// The even-odd resolution of crossing rings (HP-GL polygon fills): areas by the rule, outlines
// counter-clockwise with their holes, loops meeting at a point kept apart, rings that do not
// meet left to the caller.
#include "importers/even_odd_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using even_odd::AREA;
using even_odd::RING;

double ring_area(const RING& ring) {
    double a = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        a += double(ring[j].first) * double(ring[i].second) -
             double(ring[i].first) * double(ring[j].second);
    return a / 2;
}

struct CASE {
    const char* name;
    std::vector<RING> rings;
    bool crossing;
    size_t outlines;
    size_t holes;
    double area; // outlines less holes
};

const CASE k_cases[] = {
    {"separate_squares_do_not_meet",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}},
     false, 0, 0, 0},
    {"square_with_a_hole_does_not_meet",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}},
     false, 0, 0, 0},
    // Two overlapping squares: what they share is left out, two L shapes remain.
    {"overlapping_squares",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
     true, 2, 0, 200 - 2 * 25},
    // A figure eight: two triangles meeting at their crossing, one wound each way.
    {"figure_eight", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, true, 2, 0, 50},
    // A five-pointed star in one stroke: its points, not its middle.
    {"star",
     {{{200, 0}, {317, 362}, {8, 138}, {392, 138}, {83, 362}}},
     true, 5, 0, 0},
    // A ring and a square drawn over it exactly: everything cancels.
    {"square_twice",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
     true, 0, 0, 0},
    // A square whose hole touches its side at one corner: one outline passing that point twice.
    {"hole_touching_the_outline",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 0}, {7, 4}, {3, 4}}},
     true, 1, 0, 100 - 8},
    // A frame crossed by a bar: where both cover nothing is left, so the frame falls into two
    // U shapes, and the bar into three pieces (its two ends and its middle in the frame's
    // window), all meeting at corners only.
    {"frame_and_bar",
     {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
      {{-5, 14}, {35, 14}, {35, 16}, {-5, 16}}},
     true, 5, 0, 2 * 380 + 2 * 10 + 20},
};

class EvenOddRings : public ::testing::TestWithParam<CASE> {};

TEST_P(EvenOddRings, AreasFollowTheRule) {
    const CASE& c = GetParam();
    std::vector<AREA> out;
    ASSERT_EQ(even_odd::resolve_crossings(c.rings, out, 1000), c.crossing);
    if (!c.crossing) {
        EXPECT_TRUE(out.empty());
        return;
    }
    size_t holes = 0;
    double area = 0;
    for (const AREA& a : out) {
        EXPECT_GT(ring_area(a.outline), 0) << "outlines run counter-clockwise";
        area += ring_area(a.outline);
        for (const RING& h : a.holes) {
            EXPECT_LT(ring_area(h), 0) << "holes run clockwise";
            area += ring_area(h);
            ++holes;
        }
    }
    EXPECT_EQ(out.size(), c.outlines);
    EXPECT_EQ(holes, c.holes);
    if (std::string(c.name) != "star") {
        EXPECT_NEAR(area, c.area, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EvenOddRings, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EvenOddRings, TheStarKeepsItsPointsOnly) {
    // The path's signed area counts the middle pentagon twice; its points are that less twice
    // the pentagon (computed from the crossings of its lines). A fine grid (the crossings are
    // rounded to it).
    RING star = {{200, 0}, {317, 362}, {8, 138}, {392, 138}, {83, 362}};
    for (auto& [x, y] : star) {
        x *= 1000;
        y *= 1000;
    }
    std::vector<AREA> out;
    ASSERT_TRUE(even_odd::resolve_crossings({star}, out, 1000));
    double area = 0;
    for (const AREA& a : out)
        area += ring_area(a.outline);
    EXPECT_NEAR(area / 1e6, (36.97125 - 2 * 8.7271154289) / 0.000625, 0.05);
}

bool inside_even_odd(const std::vector<RING>& rings, double x, double y) {
    bool inside = false;
    for (const RING& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const double ax = double(r[i].first), ay = double(r[i].second);
            const double bx = double(r[j].first), by = double(r[j].second);
            if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
                inside = !inside;
        }
    return inside;
}

TEST(EvenOddRings, RandomRingsAreCoveredAsTheRuleSays) {
    // Rings of corners on a coarse grid (so that edges run along each other, pass through
    // corners and repeat points) scaled up a million times, as the plot's nanometres are: at
    // points off the grid (and off the lines between grid points) the result's outlines and
    // holes cover exactly what the rings cover by the even-odd rule (three misses allowed for
    // points within the rounding of a crossing).
    std::mt19937 random(7);
    int resolved = 0;
    for (int round = 0; round < 3000; ++round) {
        const int64_t span = 2 + random() % 12;
        std::vector<RING> rings(1 + random() % 3);
        for (RING& ring : rings)
            for (int k = 3 + random() % 6; k > 0; --k)
                ring.push_back({int64_t(random() % span) * 1000000,
                                int64_t(random() % span) * 1000000});
        std::vector<AREA> out;
        if (!even_odd::resolve_crossings(rings, out, 1000))
            continue;
        ++resolved;
        std::vector<RING> result;
        for (const AREA& a : out) {
            ASSERT_GT(ring_area(a.outline), 0);
            result.push_back(a.outline);
            for (const RING& h : a.holes) {
                ASSERT_LT(ring_area(h), 0);
                result.push_back(h);
            }
        }
        int misses = 0;
        for (int sx = 0; sx < 30; ++sx)
            for (int sy = 0; sy < 30; ++sy) {
                const double x = (sx + 0.3719) * double(span) / 30 * 1e6;
                const double y = (sy + 0.6107) * double(span) / 30 * 1e6;
                misses += inside_even_odd(rings, x, y) != inside_even_odd(result, x, y);
            }
        ASSERT_LE(misses, 3) << "round " << round;
    }
    EXPECT_GT(resolved, 2000);
}

TEST(EvenOddRings, TooManyEdgesAreLeftToTheCaller) {
    const RING bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    std::vector<AREA> out;
    EXPECT_FALSE(even_odd::resolve_crossings({bow}, out, 3));
    EXPECT_TRUE(out.empty());
}

} // namespace
