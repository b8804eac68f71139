#include "database/nearest_search.h"

#include "database/LAYER_DATA.h"
#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

namespace {

struct NearestSearch : ::testing::Test {
    void SetUp() override { g_nearest_search = NEAREST_SEARCH(); }
    void TearDown() override { g_nearest_search = NEAREST_SEARCH(); }
    static void aim(lPOINT target, uint32_t best = UINT32_MAX) {
        g_nearest_search.target = target;
        g_nearest_search.best = best;
    }
};

const lPOINT k_corner_path[] = {{0, 0}, {100, 0}, {100, 100}};

TEST_F(NearestSearch, ClosedPolygonTakesTheClosingEdge) {
    lPOLY closed(k_corner_path, 3);
    NEAREST_EDGE out;
    aim({0, 100});
    EXPECT_TRUE(nearest_edge_of_path(closed, out));
    EXPECT_EQ(g_nearest_search.best, 71u); // to the edge (100, 100)-(0, 0): 70.7
    EXPECT_EQ(out.polygon, &closed);
    EXPECT_GE(out.vertex, 0);
}

TEST_F(NearestSearch, OpenPolylineStopsAfterItsLastEdge) {
    lPOLY open(k_corner_path, 3);
    open.flags |= POLY_OPEN;
    NEAREST_EDGE out;
    aim({0, 100});
    EXPECT_TRUE(nearest_edge_of_path(open, out));
    EXPECT_EQ(g_nearest_search.best, 100u);
}

TEST_F(NearestSearch, BestAlreadyZeroChangesNothing) {
    lPOLY closed(k_corner_path, 3);
    NEAREST_EDGE out;
    aim({0, 100}, 0);
    EXPECT_FALSE(nearest_edge_of_path(closed, out));
    EXPECT_EQ(out.polygon, nullptr);
    EXPECT_EQ(g_nearest_search.best, 0u);
    EXPECT_FALSE(nearer_than_best(END_PTS(0, 100, 0, 100)));
}

TEST_F(NearestSearch, SegmentsOnlyImproveTheBest) {
    aim({0, 0}, 50);
    EXPECT_FALSE(nearer_than_best(END_PTS(-100, 60, 100, 60)));
    EXPECT_EQ(g_nearest_search.best, 50u);
    EXPECT_TRUE(nearer_than_best(END_PTS(-100, 30, 100, 30)));
    EXPECT_EQ(g_nearest_search.best, 30u);
    EXPECT_FALSE(nearer_than_best(END_PTS(-100, -30, 100, -30))); // equal is not nearer
}

TEST(SublayerOrder, ByNumberSigned) {
    SUBLAYER a, b;
    a.number = -3;
    b.number = 2;
    EXPECT_EQ(compare_sublayers_by_number(&a, &b), -1);
    EXPECT_EQ(compare_sublayers_by_number(&b, &a), 1);
    EXPECT_EQ(compare_sublayers_by_number(&a, &a), 0);
}

} // namespace
