// Grouping flat chains of polygons into outlines with holes, by mode.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/group_polygons.h"
#include "support/foundation_test_env.h"
#include "support/geometry_lpoly_words.h"

#include "polyops/set_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The repair reaches the Boolean engine through the polygon sets' hooks, as in the program.
[[maybe_unused]] const bool engine_ready = (install_boolean_engine(), true);

struct SQ {
    int32_t x, y, side;
};

lPOLYGROUP_CHAIN chain_of(const std::vector<SQ>& squares) {
    lPOLYGROUP_CHAIN c;
    for (auto it = squares.rbegin(); it != squares.rend(); ++it)
        c.push_front(new_poly_group(new lPOLY(square_ring(it->x, it->y, it->side))));
    return c;
}

// Hole counts of the groups, sorted.
std::vector<int> hole_counts(const lPOLYGROUP_CHAIN& c) {
    std::vector<int> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next) {
        int n = 0;
        for (const lPOLY* h = g->holes(); h; h = h->next)
            ++n;
        out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct GROUP_CASE {
    std::string name;
    int mode;
    std::vector<SQ> squares;
    std::vector<int> holes; // hole count of each resulting group, sorted
    double area;
};

class GroupPolygons : public FoundationTestEnv, public ::testing::WithParamInterface<GROUP_CASE> {};

TEST_P(GroupPolygons, SortsIntoOutlinesWithHoles) {
    const GROUP_CASE& c = GetParam();
    lPOLYGROUP_CHAIN chain = chain_of(c.squares);
    group_polygons(chain, c.mode, true);
    EXPECT_EQ(hole_counts(chain), c.holes);
    EXPECT_NEAR(chain.area(), c.area, 1.0);
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        EXPECT_GT(g->outline()->area(), 0);
        for (const lPOLY* h = g->holes(); h; h = h->next)
            EXPECT_LT(h->area(), 0);
    }
    EXPECT_TRUE(sink.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupPolygons,
    ::testing::Values(
        GROUP_CASE{"TwoDisjointSquares", 1, {{0, 0, 100}, {200, 0, 100}}, {0, 0}, 20000},
        GROUP_CASE{"SquareInSquare", 1, {{0, 0, 1000}, {100, 100, 200}}, {1}, 960000},
        GROUP_CASE{"IslandInHole",
                   1,
                   {{0, 0, 1000}, {100, 100, 500}, {200, 200, 100}},
                   {0, 1},
                   1000000 - 250000 + 10000},
        // Touching the outline's edge from inside: a hole with the touching test, not with
        // the strict one (there it stays an outline, and the two overlap).
        GROUP_CASE{"TouchingHoleMode1", 1, {{0, 0, 1000}, {0, 100, 200}}, {1}, 960000},
        GROUP_CASE{"TouchingHoleMode2", 2, {{0, 0, 1000}, {0, 100, 200}}, {0, 0}, 1040000},
        GROUP_CASE{"TouchingHoleMode3", 3, {{0, 0, 1000}, {0, 100, 200}}, {1}, 960000},
        // Each contains the other: the first level finds no outline, so both are outlines.
        GROUP_CASE{"IdenticalSquares", 1, {{0, 0, 100}, {0, 0, 100}}, {0, 0}, 20000},
        // Mode 1: of two crossing holes the one visited first becomes an outline.
        GROUP_CASE{"CrossingHolesMode1",
                   1,
                   {{0, 0, 1000}, {100, 100, 300}, {300, 300, 300}},
                   {0, 1},
                   1000000},
        // Mode 3: merged into one hole (their union).
        GROUP_CASE{"OverlappingHolesMode3",
                   3,
                   {{0, 0, 1000}, {100, 100, 300}, {300, 300, 300}},
                   {1},
                   1000000 - 170000},
        // Mode 5: the overlap of the two holes is material again.
        GROUP_CASE{"OverlappingHolesMode5",
                   5,
                   {{0, 0, 1000}, {100, 100, 300}, {300, 300, 300}},
                   {0, 1},
                   1000000 - 170000 + 10000},
        // An island inside merged holes stays a group of its own in modes 3 and 4 as well.
        GROUP_CASE{"IslandInMergedHolesMode3",
                   3,
                   {{0, 0, 1000}, {100, 100, 300}, {300, 300, 300}, {150, 150, 50}},
                   {0, 1},
                   1000000 - 170000 + 2500}),
    [](const ::testing::TestParamInfo<GROUP_CASE>& info) { return info.param.name; });

// Mode 0: a polygon crossing a larger one and lying more than half inside it is its hole.
TEST(GroupPolygonsByArea, MostlyInsideCrossingPolygonIsAHole) {
    lPOLYGROUP_CHAIN chain = chain_of({{0, 0, 1000}, {-100, 100, 400}});
    group_polygons(chain, 0, true);
    EXPECT_EQ(hole_counts(chain), std::vector<int>{1});
}

TEST(GroupPolygonsByArea, OneGroupIsReturnedUntouched) {
    lPOLYGROUP_CHAIN chain = chain_of({{0, 0, 1000}});
    EXPECT_EQ(group_polygons(chain, 0, false), 1);
    EXPECT_EQ(chain.count(), 1);
}

using GroupPolygonsWarning = FoundationTestEnv;

TEST_F(GroupPolygonsWarning, MergedHolesAreReportedUnlessQuiet) {
    lPOLYGROUP_CHAIN chain = chain_of({{0, 0, 1000}, {100, 100, 300}, {300, 300, 300}});
    group_polygons(chain, 3, false);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.str().find("Overlapping polygon holes found."), std::string::npos);
    lPOLYGROUP_CHAIN quiet = chain_of({{0, 0, 1000}, {100, 100, 300}, {300, 300, 300}});
    group_polygons(quiet, 3, true);
    EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST(GroupPolygonsDedup, DuplicatesWithinThirtyUnitsGoFirst) {
    lPOLYGROUP_CHAIN chain = chain_of({{0, 0, 1000}, {10, 0, 1000}, {2000, 0, 100}});
    group_polygons_dedup(chain);
    EXPECT_EQ(chain.count(), 2);
}

} // namespace
