// The edge-chain clean-up: collinear joints, short edges, spikes, notches, flat arcs and
// self-touching vertices.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

std::vector<int32_t> words_of(const lPOLY& p) {
    return std::vector<int32_t>(p.coords, p.coords + p.used);
}

std::vector<lPOINT> points_of(const lPOLY& p) {
    std::vector<lPOINT> out;
    p.for_each_vertex([&](lPOINT v) { out.push_back(v); });
    return out;
}

bool has_point(const lPOLY& p, lPOINT q) {
    for (const lPOINT& v : points_of(p))
        if (v == q)
            return true;
    return false;
}

struct CleanCase {
    std::string name;
    std::vector<int32_t> words;
    uint32_t mode;
    uint32_t size;
    bool changed;
    std::vector<int32_t> expected; // empty: the input unchanged
};

class CleanTable : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTable, GivesTheExpectedRing) {
    const CleanCase& c = GetParam();
    lPOLY p = poly_from_words(c.words);
    EXPECT_EQ(p.clean(c.mode, c.size), c.changed);
    EXPECT_EQ(words_of(p), c.expected.empty() ? c.words : c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanTable,
    ::testing::Values(
        // A vertex in the middle of an edge merges away (joint within 0.01 of the line).
        CleanCase{"MidEdgeVertex",
                  {0, 0, 500, 0, 1000, 0, 1000, 1000, 0, 1000},
                  0,
                  10,
                  true,
                  {0, 0, 1000, 0, 1000, 1000, 0, 1000}},
        // A corner cut of extent 5: its neighbours meet where their lines cross.
        CleanCase{"ShortEdgeMeetsNeighbours",
                  {0, 0, 1000, 0, 1000, 995, 995, 1000, 0, 1000},
                  0,
                  10,
                  true,
                  {0, 0, 1000, 0, 1000, 1000, 0, 1000}},
        // Long edges and corners of 45 degrees and more: nothing to do.
        CleanCase{"TriangleKept", {0, 0, 1000, 0, 0, 1000}, 0, 10, false, {}},
        // A needle of 13 degrees is kept.
        CleanCase{"ThirteenDegreeSpikeKept", {0, 0, 1000, 0, 974, 225}, 0, 10, false, {}},
        // A notch 4 deep and 4 wide in a long edge is cut off.
        CleanCase{"SmallStepNotch",
                  {0, 0, 500, 0, 500, 4, 504, 4, 504, 0, 1000, 0, 1000, 1000, 0, 1000},
                  0,
                  10,
                  true,
                  {0, 0, 1000, 0, 1000, 1000, 0, 1000}},
        // Two touching lobes (a vertex passed twice): mode 1 leaves the edges there alone.
        CleanCase{"TouchingLobesMode1",
                  {100, 100, 300, 160, 300, 40, 100, 100, 300, -100, 300, -200},
                  1,
                  10,
                  false,
                  {}}),
    [](const ::testing::TestParamInfo<CleanCase>& info) { return info.param.name; });

TEST(Clean, TenDegreeSpikeIsBluntedToAFiveUnitGap) {
    // The apex at the origin has 10 degrees; the other corners are wide.
    lPOLY p = poly_from_words({0, 0, 1000, 0, 985, 174});
    ASSERT_TRUE(p.clean(0, 10));
    EXPECT_FALSE(has_point(p, {0, 0}));
    ASSERT_EQ(p.count, 4);
    // The two new points sit on the legs, about 28.7 from the apex and 5 apart.
    const std::vector<lPOINT> v = points_of(p);
    int on_legs = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const lPOINT a = v[i], b = v[(i + 1) % v.size()];
        const double d = std::hypot(double(a.x - b.x), double(a.y - b.y));
        if (std::hypot(double(a.x), double(a.y)) < 40 &&
            std::hypot(double(b.x), double(b.y)) < 40) {
            EXPECT_NEAR(d, 5.0, 1.0);
            ++on_legs;
        }
    }
    EXPECT_EQ(on_legs, 1);
}

// Needle spikes: a corner sharper than 12 degrees between two straight edges is blunted so that
// its legs end 5 units apart, joined by a straight edge; 12 degrees and wider is kept, and so is
// any corner at a vertex the ring passes twice in mode 1.
struct SpikeCase {
    std::string name;
    std::vector<int32_t> words;
    uint32_t mode;
    lPOINT apex;
    bool blunted;
};

class SpikeTable : public ::testing::TestWithParam<SpikeCase> {};

TEST_P(SpikeTable, BluntsOnlyNeedles) {
    const SpikeCase& c = GetParam();
    lPOLY p = poly_from_words(c.words);
    const double area = std::fabs(p.area());
    EXPECT_EQ(p.clean(c.mode, 10), c.blunted);
    if (!c.blunted) {
        EXPECT_EQ(words_of(p), c.words);
        return;
    }
    EXPECT_FALSE(has_point(p, c.apex));
    // One new edge near the apex, about 5 long, whose ends lie on the old legs' side of it.
    const std::vector<lPOINT> v = points_of(p);
    int cuts = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const lPOINT a = v[i], b = v[(i + 1) % v.size()];
        auto near_apex = [&](lPOINT q) {
            return std::hypot(double(q.x - c.apex.x), double(q.y - c.apex.y)) < 40;
        };
        if (near_apex(a) && near_apex(b)) {
            EXPECT_NEAR(std::hypot(double(a.x - b.x), double(a.y - b.y)), 5.0, 1.0);
            ++cuts;
        }
    }
    EXPECT_EQ(cuts, 1);
    // Only the needle's tip goes: a sliver of the area.
    EXPECT_NEAR(std::fabs(p.area()), area, 100.0);
}

INSTANTIATE_TEST_SUITE_P(
    Spikes, SpikeTable,
    ::testing::Values(
        SpikeCase{"TenDegrees", {0, 0, 1000, 0, 985, 174}, 0, {0, 0}, true},
        SpikeCase{"TenDegreesClockwise", {0, 0, 985, 174, 1000, 0}, 0, {0, 0}, true},
        SpikeCase{"ElevenAndAHalfDegrees", {0, 0, 1000, 0, 980, 199}, 0, {0, 0}, true},
        SpikeCase{"TwelveAndAHalfDegreesKept", {0, 0, 1000, 0, 976, 216}, 0, {0, 0}, false},
        SpikeCase{"ThirteenDegreesKept", {0, 0, 1000, 0, 974, 225}, 0, {0, 0}, false},
        // A needle of 10 degrees cut into a square from its top edge: its tip is blunted too.
        SpikeCase{"TenDegreeNotchIntoASquare",
                  {0, 0, 2000, 0, 2000, 2000, 1176, 2000, 1088, 1000, 1000, 2000, 0, 2000},
                  0,
                  {1088, 1000},
                  true},
        // A needle of 10 degrees standing out of a square's top edge.
        SpikeCase{"TenDegreeNeedleOutOfASquare",
                  {0, 0, 2000, 0, 2000, 2000, 1176, 2000, 1088, 3000, 1000, 2000, 0, 2000},
                  0,
                  {1088, 3000},
                  true},
        // Two needles of 10 degrees meeting at one vertex the ring passes twice: mode 1 leaves
        // the edges there alone.
        SpikeCase{"NeedlesAtATouchingVertexMode1Kept",
                  {0, 0, 1000, 0, 985, 174, 0, 0, -1000, 0, -985, -174},
                  1,
                  {0, 0},
                  false}),
    [](const ::testing::TestParamInfo<SpikeCase>& info) { return info.param.name; });

TEST(Clean, Mode2BluntsAcuteCornersAtATouchingVertex) {
    lPOLY p = poly_from_words({100, 100, 300, 160, 300, 40, 100, 100, 300, -100, 300, -200});
    ASSERT_TRUE(p.clean(2, 10));
    EXPECT_FALSE(has_point(p, {100, 100}));
    EXPECT_GE(p.count, 6);
}

TEST(Clean, FlatArcBecomesItsChord) {
    // An arc of radius 1000 and sagitta 5 in one quadrant between two straight edges.
    lPOLY p = poly_from_words({-1000, -1000, 1000, -1000, M, 0, 0, 1000,
                               ARC_VERTEX_ARC | ARC_VERTEX_CCW, 1000, 0, 980, 199, -1000, 199});
    ASSERT_TRUE(p.has_arcs());
    ASSERT_TRUE(p.clean(0, 10));
    EXPECT_FALSE(p.has_arcs());
    EXPECT_EQ(words_of(p),
              (std::vector<int32_t>{-1000, -1000, 1000, -1000, 1000, 0, 980, 199, -1000, 199}));
}

TEST(Clean, RoundArcStaysAnArc) {
    // A quarter circle of radius 1000 is no debris.
    lPOLY p = poly_from_words({-1000, -1000, 1000, -1000, M, 0, 0, 1000,
                               ARC_VERTEX_ARC | ARC_VERTEX_CCW, 1000, 0, 0, 1000, -1000, 1000});
    const std::vector<int32_t> before = words_of(p);
    EXPECT_FALSE(p.clean(0, 10));
    EXPECT_EQ(words_of(p), before);
}

// A cusp between a straight edge and an arc of radius 286,999: the straight edge's line meets
// the circle again 105,000 units further on. The cusp is opened with a short edge; taking that
// short edge out must not move the joint to the line's far meeting with the circle (the corner
// then jumped there, the ring crossed itself and lost 5 % of its area, pass after pass).
TEST(Clean, CuspAtAnArcStaysWhereItIs) {
    const lPOINT a{1567949, -359937}, b{1514888, -445177}, cusp{1448424, -243492};
    lPOLY p = poly_from_words({a.x, a.y, b.x, b.y, M, 1699810, -105023, 286999, 3, cusp.x, cusp.y});
    const double before = p.area();
    p.clean(0, 10);
    EXPECT_NEAR(p.area(), before, 1e-4 * std::fabs(before));
    for (const lPOINT& v : points_of(p))
        if (v != a && v != b) {
            EXPECT_LT(std::hypot(double(v.x - cusp.x), double(v.y - cusp.y)), 50.0)
                << v.x << "," << v.y;
        }
}

// A needle of 8.5 degrees whose tip the clean-up blunts: the short edge the blunting leaves is
// not blunted again. (It was, from the rounded legs' meeting point, 45 times in one pass: the
// tip crept 270 units down the needle and the legs turned off their lines, taking a sliver of
// 340,000 units² off the polygon.)
TEST(Clean, NeedleTipIsBluntedOnce) {
    const lPOINT from{-8623, 2825}, tip{4351, -9367}, to{-13496, 13287};
    lPOLY p = poly_from_words(
        {-13496, 13287, -19297, 7363, -16518, 2407, -1991, -16379, from.x, from.y, tip.x, tip.y});
    const std::vector<lPOINT> corners = points_of(p);
    const double before = p.area();
    ASSERT_TRUE(p.clean(1, 10));
    // The blunted ends are rounded: each leg may turn by under a unit at its tip, which over
    // legs of 17,800 and 28,800 units is up to some 16,000 units².
    EXPECT_NEAR(p.area(), before, 20000.0);
    for (const lPOINT& v : points_of(p)) {
        if (std::find(corners.begin(), corners.end(), v) != corners.end())
            continue;
        // A new vertex lies near the tip, on one of the legs' lines (within the rounding).
        EXPECT_LT(std::hypot(double(v.x - tip.x), double(v.y - tip.y)), 50.0) << v.x << "," << v.y;
        const auto off = [&](lPOINT a) {
            const double dx = a.x - tip.x, dy = a.y - tip.y;
            return std::fabs(dx * (v.y - tip.y) - dy * (v.x - tip.x)) / std::hypot(dx, dy);
        };
        EXPECT_LT(std::min(off(from), off(to)), 1.0) << v.x << "," << v.y;
    }
}

TEST(Clean, DegeneratePolygonIsLeftAlone) {
    lPOLY p = poly_from_words({0, 0, 1000, 0});
    EXPECT_FALSE(p.clean(0, 10));
    EXPECT_EQ(p.count, 2);
}

TEST(Clean, TinyRingVanishes) {
    // Every edge is shorter than the size: the ring folds to nothing.
    lPOLY p = poly_from_words({0, 0, 6, 0, 6, 6, 0, 6});
    EXPECT_TRUE(p.clean(0, 10));
    EXPECT_TRUE(p.is_degenerate());
}

TEST(Clean, KeepsTheNextLink) {
    lPOLY other = poly_from_words({0, 0, 10, 0, 10, 10});
    lPOLY p = poly_from_words({0, 0, 500, 0, 1000, 0, 1000, 1000, 0, 1000});
    p.next = &other;
    ASSERT_TRUE(p.clean(0, 10));
    EXPECT_EQ(p.next, &other);
    p.next = nullptr;
}

TEST(CleanGroup, DegenerateOutlineEmptiesTheGroupAndHolesAreCleaned) {
    lPOLYGROUP_CHAIN chain;
    chain.push_back(new_poly_group(new lPOLY(poly_from_words({0, 0, 6, 0, 6, 6, 0, 6}))));
    lPOLYGROUP* keep = chain.push_back(
        new_poly_group(new lPOLY(poly_from_words({0, 0, 1000, 0, 1000, 1000, 0, 1000}))));
    keep->add_hole(new lPOLY(poly_from_words({100, 100, 100, 900, 900, 900, 900, 500, 900, 100})));
    EXPECT_TRUE(normalize_group_chain(chain, 0, 10));
    ASSERT_EQ(chain.count(), 1);
    ASSERT_NE(chain.head->holes(), nullptr);
    EXPECT_EQ(chain.head->holes()->count, 4);
    EXPECT_TRUE(chain.head->holes()->is_clockwise());
}

} // namespace
