// The pad queries of the soldermask and hole-spacing checks: points and segments against round
// and rectangular pads, the cover test with its tie between identical pads, area growth, and
// FindCovered over the pads of a real solder-mask layer against a brute force over all pairs.

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polysets/simple_pad_queries.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

SIMPLE_PAD round_pad(int32_t x, int32_t y, int32_t d, int32_t kind = 0) {
    return SIMPLE_PAD{kind, x, y, d, d};
}
SIMPLE_PAD rect_pad(int32_t x, int32_t y, int32_t w, int32_t h) {
    return SIMPLE_PAD{3, x, y, w, h};
}

struct POINT_CASE {
    const char* name;
    SIMPLE_PAD pad;
    lPOINT point;
    bool inside;
};

class PadContainsPoint : public ::testing::TestWithParam<POINT_CASE> {};

TEST_P(PadContainsPoint, AsTheShapeSays) {
    const POINT_CASE& c = GetParam();
    EXPECT_EQ(simple_pad_contains_point(c.pad, c.point.x, c.point.y), c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadContainsPoint,
    ::testing::Values(POINT_CASE{"RectangleEdge", rect_pad(0, 0, 100, 50), {50, 10}, true},
                      POINT_CASE{"RectangleCorner", rect_pad(0, 0, 100, 50), {50, 25}, true},
                      POINT_CASE{"RectangleBeyond", rect_pad(0, 0, 100, 50), {51, 0}, false},
                      POINT_CASE{"RoundBoxCorner", round_pad(0, 0, 100), {50, 50}, false},
                      POINT_CASE{"RoundEdge", round_pad(0, 0, 100), {0, 50}, true},
                      POINT_CASE{"RoundDiagonalInside", round_pad(0, 0, 100), {35, 35}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SEGMENT_CASE {
    const char* name;
    END_PTS segment;
    bool crosses;
};

class PadCrossedBy : public ::testing::TestWithParam<SEGMENT_CASE> {
protected:
    EngineGuard engine;
};

TEST_P(PadCrossedBy, OnlyFromStrictlyInsideToOutside) {
    EXPECT_EQ(simple_pad_crossed_by(rect_pad(0, 0, 100, 100), GetParam().segment),
              GetParam().crosses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadCrossedBy,
    ::testing::Values(SEGMENT_CASE{"InsideToOutside", END_PTS(0, 0, 200, 0), true},
                      SEGMENT_CASE{"OutsideToInside", END_PTS(200, 0, 0, 0), true},
                      SEGMENT_CASE{"BoundaryToOutside", END_PTS(50, 0, 200, 0), false},
                      SEGMENT_CASE{"OutsideToBoundary", END_PTS(200, 0, 50, 0), false},
                      SEGMENT_CASE{"InsideToBoundary", END_PTS(0, 0, 50, 0), false},
                      SEGMENT_CASE{"BothOutside", END_PTS(-200, 0, 200, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimplePadCover, IdenticalKindOnePadsTieByListOrder) {
    const SIMPLE_PAD a = round_pad(0, 0, 100, 1), b = round_pad(0, 0, 100, 1);
    // Exactly one of the two is covered: the one earlier in the list, wherever it is stored.
    EXPECT_TRUE(simple_pad_covered_by(a, 0, b, 1));
    EXPECT_FALSE(simple_pad_covered_by(b, 1, a, 0));
    std::vector<SIMPLE_PAD> list{b, a};
    EXPECT_TRUE(simple_pad_covered_by(list[0], 0, list[1], 1));
    EXPECT_FALSE(simple_pad_covered_by(list[1], 1, list[0], 0));
}

TEST(SimplePadCover, SmallKindOnePadInTheCornerCountsAsCovered) {
    // The simplified test of kind 1 looks at boxes and sizes only.
    EXPECT_TRUE(simple_pad_covered_by(round_pad(40, 40, 20, 1), 0, round_pad(0, 0, 100, 1), 1));
    // The exact test of other kinds does not: the corner lies outside the circle.
    EXPECT_FALSE(simple_pad_covered_by(round_pad(40, 40, 20), 0, round_pad(0, 0, 100), 1));
    EXPECT_TRUE(simple_pad_covered_by(round_pad(10, 10, 20), 0, round_pad(0, 0, 100), 1));
}

TEST(SimplePadCover, OverlapAndClosestPoints) {
    EngineGuard engine;
    EXPECT_TRUE(simple_pad_overlaps(rect_pad(0, 0, 100, 100), rect_pad(80, 0, 100, 100)));
    EXPECT_FALSE(simple_pad_overlaps(rect_pad(0, 0, 100, 100), rect_pad(300, 0, 100, 100)));
    const END_PTS pair =
        simple_pad_closest_points(rect_pad(0, 0, 100, 100), round_pad(300, 0, 100));
    EXPECT_EQ(pair.p1.x, 50);
    EXPECT_EQ(pair.p2, lPOINT(250, 0));
}

struct GROW_CASE {
    const char* name;
    SIMPLE_PAD pad;
    double factor;
    int32_t w, h;
};

class PadGrowArea : public ::testing::TestWithParam<GROW_CASE> {};

TEST_P(PadGrowArea, AreaGrowsByTheFactor) {
    SIMPLE_PAD p = GetParam().pad;
    simple_pad_grow_area(p, GetParam().factor);
    EXPECT_EQ(p.w, GetParam().w);
    EXPECT_EQ(p.h, GetParam().h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadGrowArea,
    ::testing::Values(GROW_CASE{"RectangleDoubled", rect_pad(0, 0, 10, 10), 1.0, 14, 14},
                      GROW_CASE{"RoundDoubled", round_pad(0, 0, 10), 1.0, 14, 14},
                      GROW_CASE{"RectangleHalved", rect_pad(0, 0, 100, 50), -0.5, 81, 31},
                      GROW_CASE{"ZeroFactor", rect_pad(0, 0, 10, 20), 0.0, 10, 20},
                      GROW_CASE{"VanishingFactor", rect_pad(0, 0, 10, 20), -1.0, 10, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindCoveredTest, NeverAnswersTheProbe) {
    EngineGuard engine;
    std::vector<SIMPLE_PAD> pads{round_pad(0, 0, 100, 1)};
    SIMPLE_PAD_QT tree;
    tree.build(pads);
    EXPECT_EQ(FindCovered::find(tree, 0), -1);
}

// The pads of a real solder-mask layer (round ones as kind 1, rectangles as kind 3): for every
// pad, FindCovered answers a pad it covers exactly when a brute force over all pairs finds one,
// and a copy of the list stored elsewhere gives the same answers.
class FindCoveredRealBoard : public NcImportEnv {
protected:
    EngineGuard engine;
};

bool collect_pad(void* context) {
    auto* out = static_cast<std::vector<SIMPLE_PAD>*>(context);
    const DBP& e = g_walk_cursor;
    if (e.kind() != KIND_PAD)
        return true;
    const APERTURE* a = e.aperture();
    if (!a)
        return true;
    const lPOINT p = static_cast<PAD_ITEM*>(e.item)->pos;
    if (a->shape == k_shape_circle)
        out->push_back(SIMPLE_PAD{1, p.x, p.y, a->x, a->x});
    else if (a->shape == k_shape_rectangle || a->shape == k_shape_square)
        out->push_back(SIMPLE_PAD{3, p.x, p.y, a->x, a->shape == k_shape_square ? a->x : a->y});
    return true;
}

TEST_F(FindCoveredRealBoard, AgreesWithBruteForceOnEveryRun) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.smt", 1));
    std::vector<SIMPLE_PAD> pads;
    layer_walk_items(ELEMENT_TABLES[0].layers[1], collect_pad, &pads);
    ASSERT_GT(pads.size(), 20u);
    // Every pad twice: identical pads must be told apart by list order.
    const size_t n = pads.size();
    for (size_t i = 0; i < n; ++i)
        pads.push_back(pads[i]);
    SIMPLE_PAD_QT tree;
    tree.build(pads);
    std::vector<long> first;
    size_t with_cover = 0;
    for (size_t i = 0; i < pads.size(); ++i) {
        std::set<long> brute;
        for (size_t j = 0; j < pads.size(); ++j)
            if (j != i && simple_pad_covered_by(pads[j], j, pads[i], i))
                brute.insert(long(j));
        const long found = FindCovered::find(tree, i);
        if (brute.empty())
            EXPECT_EQ(found, -1) << "pad " << i;
        else
            EXPECT_TRUE(brute.count(found)) << "pad " << i << " answered " << found;
        with_cover += brute.empty() ? 0 : 1;
        first.push_back(found);
    }
    // Of each pair of round (kind 1) twins the later one covers the earlier.
    size_t round_pads = 0;
    for (size_t i = 0; i < n; ++i)
        round_pads += pads[i].kind == 1 ? 1 : 0;
    ASSERT_GT(round_pads, 0u);
    EXPECT_GE(with_cover, round_pads);
    const std::vector<SIMPLE_PAD> copy = pads;
    SIMPLE_PAD_QT again;
    again.build(copy);
    for (size_t i = 0; i < copy.size(); ++i)
        EXPECT_EQ(FindCovered::find(again, i), first[i]) << "pad " << i;
}

} // namespace
