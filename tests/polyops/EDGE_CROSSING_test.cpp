// Crossing records: order, duplicates, twins, the two sides' views and the run-along tests.

#include "polyops/EDGE_CROSSING.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Word index of vertex k of a polygon of plain vertices.
lpEDGE_PTR edge_of(const lPOLY& p, int k) {
    return {&p, 2 * k};
}

EDGE_CROSSING record(const lPOLY& a, int ea, const lPOLY& b, int eb, double x, double y,
                     uint32_t flags = 0) {
    EDGE_CROSSING r;
    r.x = x;
    r.y = y;
    r.edge = edge_of(a, ea);
    r.other = edge_of(b, eb);
    r.flags = flags;
    return r;
}

class TwoSquares : public ::testing::Test {
protected:
    // a: (0,0)-(100,100); b: (50,50)-(150,150), both counter-clockwise.
    lPOLY a = poly_from_words({0, 0, 100, 0, 100, 100, 0, 100});
    lPOLY b = poly_from_words({50, 50, 150, 50, 150, 150, 50, 150});
};

TEST_F(TwoSquares, PreparationGivesTwinsOnBothSides) {
    CROSSING_VIEW s0, s1;
    // a's right edge crosses b's bottom edge at (100, 50); a's top edge b's left at (50, 100).
    s0.crossings = {record(a, 2, b, 3, 50, 100), record(a, 1, b, 0, 100, 50)};
    ASSERT_TRUE(prepare_crossings(s0, s1, false));
    ASSERT_EQ(s0.crossings.size(), 2u);
    ASSERT_EQ(s1.crossings.size(), 2u);
    // Sorted by a's edge: the right edge (index 2) first.
    EXPECT_EQ(s0.crossings[0].point(), lPOINT(100, 50));
    for (const EDGE_CROSSING& r : s0.crossings) {
        const EDGE_CROSSING* twin = find_twin_crossing(s1.crossings, r);
        EXPECT_EQ(twin->point(), r.point());
        EXPECT_EQ(twin->edge.index, r.other.index);
    }
    // From the first crossing, the walk's next event is the one on a's following edge.
    const EDGE_CROSSING* next = crossing_after(s0.events, &s0.events[0]);
    EXPECT_EQ(next, nullptr); // not at the end of its edge, and alone on it
    const EDGE_CROSSING* on_top = first_crossing_of_edge(s0.events, edge_of(a, 2));
    ASSERT_NE(on_top, nullptr);
    EXPECT_EQ(on_top->point(), lPOINT(50, 100));
    EXPECT_EQ(s0.events.size(), 2u);
    EXPECT_EQ(s1.events.size(), 2u);
}

TEST_F(TwoSquares, VertexOnEdgeLeavesOneRecordPerSide) {
    // b's corner (50, 50) moved onto a's bottom edge: two raw records on consecutive edges of b.
    lPOLY c = poly_from_words({50, 0, 150, -50, 150, 150, 50, 150});
    CROSSING_VIEW s0, s1;
    s0.crossings = {record(a, 0, c, 3, 50, 0), record(a, 0, c, 0, 50, 0)};
    ASSERT_TRUE(prepare_crossings(s0, s1, false));
    EXPECT_EQ(s0.crossings.size(), 1u);
    EXPECT_EQ(s1.crossings.size(), 1u);
    EXPECT_NO_THROW(find_twin_crossing(s1.crossings, s0.crossings[0]));
}

TEST_F(TwoSquares, MissingTwinIsTheInternalError) {
    CROSSING_ARRAY other;
    EXPECT_THROW(find_twin_crossing(other, record(a, 1, b, 0, 100, 50)), std::runtime_error);
}

TEST_F(TwoSquares, NoCrossingsPrepareNothing) {
    CROSSING_VIEW s0, s1;
    EXPECT_FALSE(prepare_crossings(s0, s1, false));
}

struct DuplicateCase {
    std::string name;
    double x1, x2;
    uint32_t f1, f2;
    size_t kept;
    double kept_x; // x of the first kept record
};

class Duplicates : public TwoSquares, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(Duplicates, MergeAsExpected) {
    const DuplicateCase& c = GetParam();
    // Two records of one edge pair: a's bottom edge against a long edge of d.
    lPOLY d = poly_from_words({0, -50, 0, 50, -10, 50});
    CROSSING_ARRAY array = {record(a, 0, d, 0, c.x1, 0, c.f1), record(a, 0, d, 0, c.x2, 0, c.f2)};
    sort_crossings(array);
    remove_duplicate_crossings(array);
    ASSERT_EQ(array.size(), c.kept);
    EXPECT_DOUBLE_EQ(array[0].x, c.kept_x);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Duplicates,
    ::testing::Values(DuplicateCase{"SamePointDropsTheSecond", 40.2, 39.9, 0, 0, 1, 40.2},
                      DuplicateCase{"OneApartMerged", 40.0, 41.0, 0, 0, 1, 40.0},
                      DuplicateCase{"PreferredWins", 40.0, 41.0, 0, CROSSING_PREFERRED, 1, 41.0},
                      DuplicateCase{"TwoApartKept", 40.0, 42.0, 0, 0, 2, 40.0},
                      DuplicateCase{"TwoApartMergedWithUnequalArcRadii", 40.0, 42.0,
                                    CROSSING_RADII_DIFFER, CROSSING_RADII_DIFFER, 1, 40.0}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) { return info.param.name; });

TEST(Duplicates, RunsKeepTheirFirstAndLast) {
    lPOLY a = poly_from_words({0, 0, 100, 0, 100, 100, 0, 100});
    lPOLY d = poly_from_words({0, -50, 0, 50, -10, 50});
    CROSSING_ARRAY array;
    for (double x : {10.0, 20.0, 30.0, 40.0})
        array.push_back(record(a, 0, d, 0, x, 0));
    remove_duplicate_crossings(array);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_DOUBLE_EQ(array[0].x, 10.0);
    EXPECT_DOUBLE_EQ(array[1].x, 40.0);
}

TEST(EdgesAlong, SharedEdgeRunsAgainstAndNotTogether) {
    lPOLY a = poly_from_words({0, 0, 100, 0, 100, 100, 0, 100});
    lPOLY b = poly_from_words({100, 0, 200, 0, 200, 100, 100, 100});
    // a's right edge runs up, b's left edge (its last) runs down along it.
    EXPECT_TRUE(edges_run_against({&a, 2}, {&b, 6}, true));
    EXPECT_FALSE(edges_run_together({&a, 2}, {&b, 6}));
    lPOLY c = poly_from_words({100, 20, 100, 80, 90, 50});
    EXPECT_TRUE(edges_run_together({&a, 2}, {&c, 0}));
    EXPECT_FALSE(edges_run_against({&a, 2}, {&c, 0}, true));
}

TEST(EdgesAlong, CrossingSegmentsDoNotOverlap) {
    EXPECT_FALSE(segments_overlap(END_PTS(0, 0, 100, 0), END_PTS(50, -1, 60, 1), true));
    EXPECT_TRUE(segments_overlap(END_PTS(0, 0, 100, 0), END_PTS(20, 0, 80, 0), true));
    // Nearly collinear within the coarse tolerance, more than 8 apart.
    EXPECT_TRUE(segments_overlap(END_PTS(0, 0, 1000, 1), END_PTS(100, 0, 900, 1), false));
    EXPECT_FALSE(segments_overlap(END_PTS(0, 0, 1000, 0), END_PTS(100, 5, 900, 5), false));
}

TEST(EdgesAlong, OppositeArcsOnOneCircleRunAgainst) {
    constexpr int32_t M = ARC_MARKER;
    // Quarter circles of radius 100 about the origin, one each way.
    lPOLY ccw = poly_from_words({M, 0, 0, 100, ARC_VERTEX_ARC | ARC_VERTEX_CCW, 100, 0, 0, 100});
    lPOLY cw = poly_from_words({M, 0, 0, 100, ARC_VERTEX_ARC, 0, 100, 100, 0});
    EXPECT_TRUE(edges_run_against({&ccw, 0}, {&cw, 0}, true));
    EXPECT_FALSE(edges_run_together({&ccw, 0}, {&cw, 0}));
    EXPECT_TRUE(edges_run_together({&ccw, 0}, {&ccw, 0}));
}

} // namespace
