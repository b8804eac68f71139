// The even-odd region of rings on the Boolean engine (the one region resolver of plotter fills
// and of the engine's operands): areas by the rule, outlines counter-clockwise with their holes,
// loops meeting at a point kept apart, rings that do not meet given back as they enclose; and
// the non-zero winding region beside it.
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/even_odd_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

using RINGS = std::vector<EVEN_ODD_RING>;
using REGION = std::unique_ptr<lPOLYGROUP, void (*)(lPOLYGROUP*)>;

REGION region_of(const RINGS& rings) {
    return REGION(even_odd_region(rings), free_poly_group_chain);
}

// The signed area (counter-clockwise positive); the engine's rings here are straight.
double signed_area(const lPOLY& p) {
    double a = 0;
    std::vector<lPOINT> pts;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i))
        pts.push_back(p.vertex_point(i));
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        a += double(pts[j].x) * pts[i].y - double(pts[i].x) * pts[j].y;
    return a / 2;
}

struct CASE {
    const char* name;
    RINGS rings;
    size_t outlines;
    size_t holes;
    double area; // outlines less holes
};

const CASE k_cases[] = {
    {"separate_squares",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}}, 2, 0, 200},
    {"square_with_a_hole",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}}, 1, 1, 100 - 36},
    // The hole running the same way as the outline is a hole all the same.
    {"hole_running_the_same_way",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}}, 1, 1, 100 - 36},
    // Two overlapping squares: what they share is left out, two L shapes remain.
    {"overlapping_squares",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}}, 2, 0,
     200 - 2 * 25},
    // A figure eight: two triangles meeting at their crossing, one wound each way.
    {"figure_eight", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 2, 0, 50},
    // A five-pointed star in one stroke: its points, not its middle (area below, on a finer
    // grid).
    {"star", {{{200, 0}, {317, 362}, {8, 138}, {392, 138}, {83, 362}}}, 5, 0, -1},
    // A ring and a square drawn over it exactly: everything cancels.
    {"square_twice",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, 0, 0, 0},
    // A square whose hole touches its side at one corner: the outline and a hole meeting it at
    // that point.
    {"hole_touching_the_outline",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 0}, {7, 4}, {3, 4}}}, 1, 1, 100 - 8},
    // Squares meeting at a corner stay two outlines; squares sharing a side become one.
    {"corner_to_corner",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}, 2, 0, 200},
    {"side_by_side",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}}, 1, 0, 200},
    // A frame crossed by a bar: where both cover nothing is left, so the frame falls into two
    // U shapes, and the bar into three pieces (its two ends and its middle in the frame's
    // window), all meeting at corners only.
    {"frame_and_bar",
     {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
      {{-5, 14}, {35, 14}, {35, 16}, {-5, 16}}},
     5, 0, 2 * 380 + 2 * 10 + 20},
    // Fewer than three points enclose nothing.
    {"degenerate", {{{0, 0}, {10, 10}}, {{5, 5}, {5, 5}, {5, 5}}}, 0, 0, 0},
};

class EvenOddRegion : public ::testing::TestWithParam<CASE> {};

TEST_P(EvenOddRegion, AreasFollowTheRule) {
    const CASE& c = GetParam();
    const REGION region = region_of(c.rings);
    size_t outlines = 0, holes = 0;
    double area = 0;
    for (const lPOLYGROUP* g = region.get(); g; g = g->next) {
        ASSERT_NE(g->polygons, nullptr);
        ++outlines;
        EXPECT_GT(signed_area(*g->polygons), 0) << "outlines run counter-clockwise";
        area += signed_area(*g->polygons);
        for (const lPOLY* h = g->polygons->next; h; h = h->next) {
            EXPECT_LT(signed_area(*h), 0) << "holes run clockwise";
            area += signed_area(*h);
            ++holes;
        }
    }
    EXPECT_EQ(outlines, c.outlines);
    EXPECT_EQ(holes, c.holes);
    if (c.area >= 0)
        EXPECT_NEAR(area, c.area, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvenOddRegion, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EvenOddRegion, TheStarKeepsItsPointsOnly) {
    // The path's signed area counts the middle pentagon twice; its points are that less twice
    // the pentagon (computed from the crossings of its lines). A fine grid (the crossings are
    // rounded to it).
    EVEN_ODD_RING star = {{200, 0}, {317, 362}, {8, 138}, {392, 138}, {83, 362}};
    for (lPOINT& p : star) {
        p.x *= 1000;
        p.y *= 1000;
    }
    const REGION region = region_of({star});
    double area = 0;
    for (const lPOLYGROUP* g = region.get(); g; g = g->next)
        area += signed_area(*g->polygons);
    EXPECT_NEAR(area / 1e6, (36.97125 - 2 * 8.7271154289) / 0.000625, 0.05);
}

TEST(EvenOddRegion, TheNonZeroRuleFillsWhatTheRingsWindRound) {
    const EVEN_ODD_RING square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const EVEN_ODD_RING shifted = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    const EVEN_ODD_RING backwards = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const auto area = [](const REGION& region) {
        double a = 0;
        for (const lPOLYGROUP* g = region.get(); g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                a += signed_area(*p);
        return a;
    };
    const REGION both = REGION(nonzero_region({square, shifted}), free_poly_group_chain);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->next, nullptr) << "one outline: the union";
    EXPECT_NEAR(area(both), 175, 0.5);
    const REGION twice = REGION(nonzero_region({square, square}), free_poly_group_chain);
    EXPECT_NEAR(area(twice), 100, 0.5);
    EXPECT_EQ(region_of({square, square}), nullptr) << "even-odd: run twice, nothing";
    EXPECT_EQ(REGION(nonzero_region({square, backwards}), free_poly_group_chain), nullptr);
}

bool inside_even_odd(const RINGS& rings, double x, double y) {
    bool inside = false;
    for (const EVEN_ODD_RING& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const double ax = r[i].x, ay = r[i].y, bx = r[j].x, by = r[j].y;
            if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
                inside = !inside;
        }
    return inside;
}

RINGS region_rings(const lPOLYGROUP* region) {
    RINGS out;
    for (const lPOLYGROUP* g = region; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            out.emplace_back();
            for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
                out.back().push_back(p->vertex_point(i));
        }
    return out;
}

TEST(EvenOddRegion, RandomRingsAreCoveredAsTheRuleSays) {
    // Rings of corners on a coarse grid (so that edges run along each other, pass through
    // corners and repeat points) scaled up a million times, as a plot's nanometres are: at
    // points off the grid (and off the lines between grid points) the result's outlines and
    // holes cover exactly what the rings cover by the even-odd rule (three misses allowed for
    // points within the rounding of a crossing).
    std::mt19937 random(7);
    int filled = 0;
    for (int round = 0; round < 3000; ++round) {
        const int32_t span = 2 + int32_t(random() % 12);
        RINGS rings(1 + random() % 3);
        for (EVEN_ODD_RING& ring : rings)
            for (int k = 3 + int(random() % 6); k > 0; --k)
                ring.push_back({int32_t(random() % span) * 1000000,
                                int32_t(random() % span) * 1000000});
        const REGION region = region_of(rings);
        filled += region != nullptr;
        for (const lPOLYGROUP* g = region.get(); g; g = g->next) {
            ASSERT_GT(signed_area(*g->polygons), 0) << "round " << round;
            for (const lPOLY* h = g->polygons->next; h; h = h->next)
                ASSERT_LT(signed_area(*h), 0) << "round " << round;
        }
        const RINGS result = region_rings(region.get());
        int misses = 0;
        for (int sx = 0; sx < 30; ++sx)
            for (int sy = 0; sy < 30; ++sy) {
                const double x = (sx + 0.3719) * double(span) / 30 * 1e6;
                const double y = (sy + 0.6107) * double(span) / 30 * 1e6;
                misses += inside_even_odd(rings, x, y) != inside_even_odd(result, x, y);
            }
        ASSERT_LE(misses, 3) << "round " << round;
    }
    EXPECT_GT(filled, 2000);
}

TEST(EvenOddRegion, ManyCrossingEdgesAreResolved) {
    // A comb of 1,200 teeth (4,800 edges) crossed by a bar over all of them (2,400 crossings):
    // beyond what a pairwise resolver takes. The teeth lose what the bar covers and the bar
    // keeps what lies between the teeth.
    const int32_t teeth = 1200, pitch = 10000, tooth = 6000;
    EVEN_ODD_RING comb;
    for (int32_t k = 0; k < teeth; ++k) {
        comb.push_back({k * pitch, 0});
        comb.push_back({k * pitch, 100000});
        comb.push_back({k * pitch + tooth, 100000});
        comb.push_back({k * pitch + tooth, 0});
    }
    comb.push_back({teeth * pitch, 0});
    comb.push_back({teeth * pitch, -20000});
    comb.push_back({0, -20000});
    const EVEN_ODD_RING bar = {{-5000, 40000}, {teeth * pitch + 5000, 40000},
                               {teeth * pitch + 5000, 60000}, {-5000, 60000}};
    const RINGS rings = {comb, bar};
    const REGION region = region_of(rings);
    ASSERT_NE(region, nullptr);
    const RINGS result = region_rings(region.get());
    int samples = 0;
    for (int32_t x = -4000; x < teeth * pitch + 4000; x += 4999)
        for (const int32_t y : {-10000, 20000, 50000, 80000}) {
            EXPECT_EQ(inside_even_odd(result, x + 0.5, y + 0.5), inside_even_odd(rings, x + 0.5, y + 0.5))
                << x << " " << y;
            ++samples;
        }
    EXPECT_GT(samples, 9000);
}

} // namespace
