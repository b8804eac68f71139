// Widths of single polygons and the narrowest gaps of polygon sets and groups: the edge cases
// of the measurements as tables, then cross-checks of the gap searches against GEOS distances
// and a brute force over random polygons.

#include "polyops/group_narrowest.h"
#include "polyops/polygon_width.h"

#include "geometry/distance.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/GRP_QT.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

lPOLY ring(std::vector<lPOINT> pts) {
    lPOLY p(pts.data(), int(pts.size()));
    p.orient(false);
    return p;
}

struct WIDTH_CASE {
    std::string name;
    lPOLY poly;
    uint32_t width;
};

std::vector<WIDTH_CASE> width_cases() {
    std::vector<WIDTH_CASE> cases;
    cases.push_back({"Rectangle100x40", lPOLY(lRECT{0, 0, 100, 40}), 40});
    cases.push_back({"TallRectangle30x90", lPOLY(lRECT{-15, 0, 15, 90}), 30});
    cases.push_back({"CircleRadius25", lPOLY::from_circle(100, 100, 25), 50});
    cases.push_back({"RotatedRectangle", ring({{0, 0}, {300, 400}, {220, 460}, {-80, 60}}), 100});
    // An L of arm thickness 30: measured from its reflex corner across an arm.
    cases.push_back(
        {"LShape", ring({{0, 0}, {200, 0}, {200, 30}, {30, 30}, {30, 200}, {0, 200}}), 30});
    // Two squares joined by a bar of thickness 8.
    cases.push_back({"Dumbbell",
                     ring({{0, 0},
                           {100, 0},
                           {100, 46},
                           {300, 46},
                           {300, 0},
                           {400, 0},
                           {400, 100},
                           {300, 100},
                           {300, 54},
                           {100, 54},
                           {100, 100},
                           {0, 100}}),
                     8});
    // A slot 10 wide and 20 deep cut into a 300 x 100 block: its reflex corners are joined to
    // the slot's other wall along the boundary by less than 2.5 times 10, so the slot is a notch
    // and the width is measured from its corners down to the bottom.
    cases.push_back({"NarrowSlotIsANotch",
                     ring({{0, 0},
                           {300, 0},
                           {300, 100},
                           {155, 100},
                           {155, 80},
                           {145, 80},
                           {145, 100},
                           {0, 100}}),
                     80});
    return cases;
}

class PolygonWidth : public ::testing::TestWithParam<WIDTH_CASE> {};

TEST_P(PolygonWidth, MeasuresAndLeavesItsSegment) {
    const WIDTH_CASE& c = GetParam();
    g_closest_pair = END_PTS::invalid();
    const uint32_t w = polygon_width(c.poly, NO_DISTANCE);
    EXPECT_NEAR(double(w), double(c.width), 1.0);
    EXPECT_EQ(g_nearest_distance, w);
    EXPECT_NEAR(double(segment_length(g_closest_pair)), double(w), 1.0);
    // The measuring segment runs inside the polygon (its middle is inside or on the boundary).
    const dPOINT mid = g_closest_pair.mid_point_real();
    EXPECT_EQ(c.poly.contains_point(round_to_int(mid.x), round_to_int(mid.y)), 1);
    // A limit at or below the width is answered by the limit itself.
    EXPECT_EQ(polygon_width(c.poly, w), w);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PolygonWidth, ::testing::ValuesIn(width_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(PolygonWidth, RectangleSegmentRunsThroughTheBoxCentre) {
    const END_PTS s = simple_shape_width_segment(lPOLY(lRECT{10, 20, 110, 60}));
    EXPECT_EQ(s, (END_PTS{60, 60, 60, 20}));
    const END_PTS c = simple_shape_width_segment(lPOLY::from_circle(100, 100, 25));
    EXPECT_EQ(c, (END_PTS{125, 100, 75, 100}));
    EXPECT_TRUE(simple_shape_width_segment(ring({{0, 0}, {10, 0}, {5, 9}})).p1.is_invalid());
}

TEST(PolygonWidth, NeckSkipsShortBoundaryPaths) {
    const lPOLY slot = width_cases()[6].poly;
    const END_PTS neck = narrowest_neck(slot, NO_DISTANCE);
    ASSERT_FALSE(neck.p1.is_invalid());
    EXPECT_EQ(segment_length(neck), 80u);
    // With a limit below the neck nothing is found.
    EXPECT_TRUE(narrowest_neck(slot, 80).p1.is_invalid());
}

GRP_QT set_of(const std::vector<lPOLY>& polys) {
    GRP_QT set;
    for (const lPOLY& p : polys)
        set.push_group(new lPOLYGROUP(p));
    return set;
}

TEST(SmallestGap, SinglePolygonHasNone) {
    GRP_QT set;
    set.push_group(new lPOLYGROUP(lPOLY(lRECT{0, 0, 100, 100})));
    EXPECT_EQ(smallest_gap(set), NO_DISTANCE);
}

TEST(SmallestGap, TouchingPolygonsGiveZero) {
    GRP_QT set;
    set.push_group(new lPOLYGROUP(lPOLY(lRECT{0, 0, 100, 100})));
    set.push_group(new lPOLYGROUP(lPOLY(lRECT{100, 100, 200, 200})));
    set.push_group(new lPOLYGROUP(lPOLY(lRECT{500, 0, 600, 100})));
    EXPECT_EQ(smallest_gap(set), 0u);
    EXPECT_EQ(g_closest_pair.p1, g_closest_pair.p2);
}

TEST(SmallestGap, FindsTheClosestOfManySquares) {
    GRP_QT set;
    for (int i = 0; i < 40; ++i)
        set.push_group(new lPOLYGROUP(
            lPOLY(lRECT{i * 150, (i % 3) * 500, i * 150 + 100, (i % 3) * 500 + 100})));
    set.push_group(new lPOLYGROUP(lPOLY(lRECT{3007, 1700, 3100, 1800})));
    set.push_group(new lPOLYGROUP(lPOLY(lRECT{3000, 1807, 3100, 1900})));
    EXPECT_EQ(smallest_gap(set), 7u);
    EXPECT_EQ(segment_length(g_closest_pair), 7u);
}

TEST(GroupNarrowest, SquareWithHoleFiveApart) {
    for (const bool set_search : {false, true}) {
        lPOLYGROUP g(lPOLY(lRECT{0, 0, 1000, 1000}));
        g.polygons->orient(false);
        lPOLY* hole = new lPOLY(lRECT{5, 5, 995, 995});
        hole->orient(true);
        g.add_hole(hole);
        EXPECT_EQ(group_narrowest(g, set_search), 5u) << set_search;
        EXPECT_EQ(segment_length(g_closest_pair), 5u);
    }
}

TEST(GroupNarrowest, WithoutHolesIsTheOutlineWidth) {
    EXPECT_EQ(group_narrowest(lPOLYGROUP(lPOLY(lRECT{0, 0, 100, 40})), false), 40u);
}

TEST(GroupNarrowest, ChainTakesTheFirstOfEqualGroups) {
    lPOLYGROUP_CHAIN chain;
    chain.head = new lPOLYGROUP(lPOLY(lRECT{0, 0, 100, 40}));
    chain.head->next = new lPOLYGROUP(lPOLY(lRECT{500, 0, 600, 40}));
    const END_PTS pair = chain_narrowest(chain, false);
    EXPECT_EQ(pair, (END_PTS{50, 40, 50, 0}));
    EXPECT_EQ(chain_narrowest(lPOLYGROUP_CHAIN(), false), (END_PTS{0, 0, 0, 0}));
}

TEST(GroupNarrowest, AnyPolygonInTreeVisitsEveryPolygonOnce) {
    GRP_QT set;
    for (int i = 0; i < 30; ++i)
        set.push_group(new lPOLYGROUP(lPOLY(lRECT{i * 37, i * 11, i * 37 + 20, i * 11 + 20})));
    set.build_tree();
    set.root->walk([](GRP_QT_ENTRY& e) { e.ensure_index(); });
    std::set<const pkPOLY_PG*> seen;
    int calls = 0;
    EXPECT_FALSE(any_polygon_in_tree(set.root.get(), [&](const pkPOLY_PG& p) {
        ++calls;
        seen.insert(&p);
        return false;
    }));
    EXPECT_EQ(calls, 30);
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_THROW(any_polygon_in_tree(set.root.get(), {}), std::bad_function_call);
}

class GapOracle : public GeosTestEnv {};

double geos_distance(GEOSContextHandle_t ctx, const lPOLY& a, const lPOLY& b) {
    GEOSGeometry* ga = geos_ring(ctx, a);
    GEOSGeometry* gb = geos_ring(ctx, b);
    double d = -1;
    GEOSDistance_r(ctx, ga, gb, &d);
    GEOSGeom_destroy_r(ctx, ga);
    GEOSGeom_destroy_r(ctx, gb);
    return d;
}

// The least distance of two straight rings, every edge pair measured.
double brute_force_distance(const lPOLY& a, const lPOLY& b) {
    double best = 1e300;
    a.for_each_edge([&](const lPOLY_EDGE& ea, int32_t) {
        b.for_each_edge([&](const lPOLY_EDGE& eb, int32_t) {
            best = std::min(best, double(segment_distance(ea.end_points(), eb.end_points())));
        });
    });
    return best;
}

TEST_F(GapOracle, SmallestGapOfTwoPolygonSets) {
    std::mt19937 rng(2811);
    static const std::vector<lPOINT> dirs = lattice_circle_points(325);
    std::uniform_int_distribution<int> offset(-3000, 3000);
    for (int round = 0; round < 60; ++round) {
        const bool arcs = round % 2 == 0;
        const lPOLY a = random_star_polygon(rng, {0, 0}, 325, dirs, arcs);
        const lPOLY b =
            random_star_polygon(rng, {2400 + offset(rng) / 3, offset(rng)}, 325, dirs, arcs);
        GRP_QT set = set_of({a, b});
        const uint32_t gap = smallest_gap(set);
        const double oracle = geos_distance(ctx, a, b);
        if (oracle > 0.5)
            EXPECT_NEAR(double(gap), oracle, 1.0) << "round " << round;
        else
            EXPECT_LE(gap, 1u) << "round " << round;
        EXPECT_NEAR(double(segment_length(g_closest_pair)), double(gap), 1.0);
        if (!arcs && oracle > 0.5)
            EXPECT_NEAR(double(gap), brute_force_distance(a, b), 1.0) << "round " << round;
    }
}

TEST_F(GapOracle, GroupNarrowestOfRandomGroupsWithHoles) {
    std::mt19937 rng(2812);
    int checked = 0;
    for (int round = 0; round < 20; ++round) {
        const std::unique_ptr<lPOLYGROUP> g = random_group_with_holes(rng, {0, 0}, 6);
        if (!g->holes())
            continue;
        double oracle = 1e300;
        GRP_QT rings;
        for (const lPOLY* a = g->polygons; a; a = a->next) {
            rings.push_group(new lPOLYGROUP(*a));
            for (const lPOLY* b = a->next; b; b = b->next)
                oracle = std::min(oracle, geos_distance(ctx, *a, *b));
        }
        // The gaps between the group's rings are GEOS's distances.
        EXPECT_NEAR(double(smallest_gap(rings)), oracle, 1.0) << round;
        EXPECT_NEAR(double(segment_length(g_closest_pair)), oracle, 1.0) << round;
        lPOLY outline(*g->polygons);
        outline.next = nullptr;
        const uint32_t width = polygon_width(outline, NO_DISTANCE);
        // The narrowest place is at most the least gap and the outline's width (a hole's own
        // notch may be narrower still), and its pair measures it.
        const uint32_t narrowest = group_narrowest(*g, true);
        EXPECT_LE(double(narrowest), std::min(oracle, double(width)) + 1.0) << round;
        EXPECT_NEAR(double(segment_length(g_closest_pair)), double(narrowest), 1.0) << round;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// A limit changes nothing below it: the narrowest place and the outline's width below the limit
// are the unlimited ones with the same pair; at or above it the answer is not below the limit
// either. On random groups with and without holes and on round-ended strokes, whose width the
// inscribed circle gives (the limit spares its full diagram where the circle is wide enough).
TEST(GroupNarrowest, ALimitChangesNothingBelowIt) {
    std::mt19937 rng(1618);
    std::vector<lPOLYGROUP> groups;
    for (int round = 0; round < 8; ++round)
        groups.push_back(*random_group_with_holes(rng, {0, 0}, round % 3));
    groups.emplace_back(lPOLY(END_PTS{0, 0, 30000, 12000}, 5000, 1));
    groups.emplace_back(lPOLY(END_PTS{0, 0, 0, 9000}, 12000, 1));
    for (size_t k = 0; k < groups.size(); ++k) {
        const lPOLYGROUP& g = groups[k];
        const uint32_t unlimited = group_narrowest(g, true);
        const END_PTS pair = g_closest_pair;
        lPOLY outline(*g.polygons);
        outline.next = nullptr;
        const uint32_t width = polygon_width(outline, NO_DISTANCE);
        const END_PTS width_pair = g_closest_pair;
        ASSERT_NE(unlimited, NO_DISTANCE) << k;
        for (const uint32_t limit : {unlimited / 2, unlimited, unlimited + 1, unlimited + 40,
                                     width - 8, width + 1, 3 * width}) {
            SCOPED_TRACE("group " + std::to_string(k) + ", limit " + std::to_string(limit));
            const uint32_t limited = group_narrowest(g, true, limit);
            if (unlimited < limit) {
                EXPECT_EQ(limited, unlimited);
                EXPECT_EQ(g_closest_pair, pair);
            } else {
                EXPECT_GE(limited, limit);
            }
            const uint32_t w = polygon_width(outline, limit);
            if (width < limit) {
                EXPECT_EQ(w, width);
                EXPECT_EQ(g_closest_pair, width_pair);
            } else {
                EXPECT_EQ(w, limit);
            }
        }
    }
}

} // namespace

namespace {

// The draws of round apertures: the width of each stroke outline (the program's own, with
// true half-circle ends) is the aperture's width. The Voronoi kit answers most of them (the
// outline has no reflex corner), so a board's draws are taken at an even stride, some 200 of them.
class StrokeWidths : public ::testing::TestWithParam<std::string> {};

TEST_P(StrokeWidths, EqualTheApertureWidth) {
    const std::vector<ROUND_DRAW> draws =
        read_round_draws(QUILLON_TESTDATA_DIR "/gerbv/example/" + GetParam());
    ASSERT_GT(draws.size(), 20u) << GetParam();
    // QUILLON_STROKE_WIDTHS_ALL=1 measures every draw (ekf2's 11,018 take minutes).
    const size_t stride =
        std::getenv("QUILLON_STROKE_WIDTHS_ALL") ? 1 : std::max<size_t>(1, draws.size() / 200);
    int checked = 0;
    for (size_t k = 0; k < draws.size(); k += stride) {
        const lPOLY outline(END_PTS(draws[k].p1, draws[k].p2), draws[k].width, 1);
        ASSERT_FALSE(outline.is_degenerate()) << k;
        const uint32_t w = polygon_width(outline, NO_DISTANCE);
        EXPECT_NEAR(double(w), double(draws[k].width), 1.0)
            << GetParam() << " draw " << k << " (" << draws[k].p1.x << ", " << draws[k].p1.y
            << ") to (" << draws[k].p2.x << ", " << draws[k].p2.y << ")";
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Boards, StrokeWidths,
                         ::testing::Values("ekf2/l1.grb", "hellboard/hellboard.fab.gbr"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
namespace {

// The five draws of ekf2's l1.grb (of 11,018) whose measured width is 2 units off its 60,000-unit
// aperture. Their stroke outlines are right: the two straight sides lie within a unit of 60,000
// apart (each corner is rounded to a whole point on its own). The measure is not: the width is
// the rounded length of a segment whose two ends are whole points (the closest point on one side
// and the crossing with the other), and on a slanted stroke rounding both ends lengthens or
// shortens it by up to 1.4 units on top of the outline's own rounding.
TEST(StrokeWidths, SlantedDrawsMeasureWithinTheirEndsRounding) {
    const std::array<std::array<int32_t, 4>, 5> draws = {{
        {24130000, 55070000, 24000000, 55010000},
        {24000000, 54110000, 24130000, 54170000},
        {41110000, 35430000, 41220000, 35310000},
        {35380000, 29660000, 35480000, 29640000},
        {33870000, 31140000, 33770000, 31160000},
    }};
    for (const auto& d : draws) {
        const lPOLY outline(END_PTS(lPOINT{d[0], d[1]}, lPOINT{d[2], d[3]}), 60000, 1);
        std::vector<lPOLY_EDGE> sides;
        outline.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            if (!e.is_arc())
                sides.push_back(e);
        });
        ASSERT_EQ(sides.size(), 2u);
        const double dx = double(sides[0].end.x) - sides[0].start.x;
        const double dy = double(sides[0].end.y) - sides[0].start.y;
        const double apart = std::fabs((double(sides[1].start.x) - sides[0].start.x) * dy -
                                       (double(sides[1].start.y) - sides[0].start.y) * dx) /
                             std::hypot(dx, dy);
        EXPECT_NEAR(apart, 60000.0, 1.0) << d[0] << ", " << d[1];
        const uint32_t w = polygon_width(outline, NO_DISTANCE);
        EXPECT_NEAR(double(w), 60000.0, 2.0) << d[0] << ", " << d[1];
        EXPECT_NEAR(std::hypot(double(g_closest_pair.p1.x) - g_closest_pair.p2.x,
                               double(g_closest_pair.p1.y) - g_closest_pair.p2.y),
                    apart, 1.5)
            << d[0] << ", " << d[1];
    }
}

} // namespace
