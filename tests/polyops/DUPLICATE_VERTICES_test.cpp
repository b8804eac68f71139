/*
 * Checks the search for vertices that a ring passes more than once, and the joining of two rings
 * at a corner they share. Rings are laid out as x, y word pairs, so vertex k sits at word 2k, and
 * the positions expected below are those word indexes. The same search runs with two record types:
 * one holds a point and its word position, the other refers to an edge in a chain that the caller
 * supplies. The join tests then feed a joined ring back into the search, since joining at a corner
 * makes that corner a double vertex.
 */
#include "polyops/DUPLICATE_VERTICES.h"

#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

lPOLY ring(const std::vector<lPOINT>& pts) {
    // Built word by word so that repeated points stay as they are.
    lPOLY p(int(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) {
        p.coords[2 * i] = pts[i].x;
        p.coords[2 * i + 1] = pts[i].y;
    }
    // The coordinates were written straight into the array, so the box has to be built here from
    // the points. The join tests depend on it, because disjoint boxes rule out a join.
    p.box = lRECT::empty();
    for (const lPOINT& q : pts)
        p.box.include_point(q);
    return p;
}

// Two squares touching at (10, 10), walked as one ring.
const std::vector<lPOINT> k_figure_eight = {{0, 0},   {10, 0},  {10, 10}, {20, 10},
                                            {20, 20}, {10, 20}, {10, 10}, {0, 10}};

TEST(DuplicateVertices, FigureEightHasTwoPassesThroughItsWaist) {
    const lPOLY p = ring(k_figure_eight);
    const DUPLICATE_VERTICES<POINT_AND_POS> d(p);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].point, lPOINT(10, 10));
    EXPECT_EQ(d[1].point, lPOINT(10, 10));
    // Sorted by leaving direction: towards +x (angle 0) before towards -x (half a turn).
    EXPECT_EQ(d[0].position, 4);
    // Word 12 is vertex 6, the second pass through (10, 10), which leaves for (0, 10). Word 4 is
    // vertex 2, which leaves for (20, 10).
    EXPECT_EQ(d[1].position, 12);
    EXPECT_EQ(d.direction(0), 0u);
    // Angles are 32-bit fractions of a full turn, so 0x80000000 is half a turn.
    EXPECT_EQ(d.exit_angle(1), 0x80000000u);
    EXPECT_EQ(d.find(12), 1);
    EXPECT_EQ(d.find_pos(4), 0);
    EXPECT_EQ(d.find(2), -1); // (10, 0) occurs once

    EDGE_CHAIN chain;
    const DUPLICATE_VERTICES<L_VERTEX> e(p, chain);
    EXPECT_EQ(chain.size(), 8u);
    ASSERT_EQ(e.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(e[i].point, lPOINT(10, 10));
        EXPECT_EQ(e[i].edge->start_point(), lPOINT(10, 10));
    }
    EXPECT_NE(e.direction(0), e.direction(1));
}

TEST(DuplicateVertices, ConsecutiveRepeatsCountOnce) {
    const lPOLY p = ring({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(DUPLICATE_VERTICES<POINT_AND_POS>(p).empty());
    // Repeated at the ring's seam too.
    const lPOLY q = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_TRUE(DUPLICATE_VERTICES<POINT_AND_POS>(q).empty());
}

TEST(DuplicateVertices, FewerThanFourVerticesGiveNone) {
    // (0, 0) stands at vertices 0 and 2, which are also neighbours across the seam.
    const lPOLY p = ring({{0, 0}, {10, 0}, {0, 0}});
    EDGE_CHAIN chain;
    EXPECT_TRUE(DUPLICATE_VERTICES<POINT_AND_POS>(p).empty());
    EXPECT_TRUE((DUPLICATE_VERTICES<L_VERTEX>(p, chain)).empty());
}

TEST(DuplicateVertices, SquaresSharingACornerJoinIntoOneRing) {
    lPOLY a = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    lPOLY b = ring({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    ASSERT_TRUE(lPOLY::join_at_common_vertex(a, b));
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.used, 16);
    EXPECT_EQ(a.box, lRECT(0, 0, 20, 20));
    EXPECT_EQ(b.count, 4);
    const DUPLICATE_VERTICES<POINT_AND_POS> d(a);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].point, lPOINT(10, 10));
    EXPECT_DOUBLE_EQ(std::fabs(a.area()), 200.0);
}

TEST(DuplicateVertices, JoinNeedsAVertexWithinThree) {
    lPOLY a = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    lPOLY apart = ring({{15, 15}, {25, 15}, {25, 25}, {15, 25}});
    EXPECT_FALSE(lPOLY::join_at_shared_vertex(a, apart)); // boxes disjoint
    lPOLY overlapping = ring({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    // The boxes overlap from 5 to 10, yet the closest corners, such as (10, 10) and (5, 5), are 5
    // apart on an axis. The count checked next shows that a failed join leaves the ring as it was.
    EXPECT_FALSE(lPOLY::join_at_common_vertex(a, overlapping));
    EXPECT_EQ(a.count, 4);
    lPOLY near = ring({{12, 12}, {22, 12}, {22, 22}, {12, 22}});
    EXPECT_FALSE(lPOLY::join_at_common_vertex(a, near)); // boxes disjoint: 2 apart
    // (11, 12) is found from (10, 10): the sorted search looks at the insertion place and the
    // record before it.
    lPOLY near_corner = ring({{11, 12}, {25, 9}, {25, 25}, {8, 25}});
    EXPECT_TRUE(lPOLY::join_at_common_vertex(a, near_corner));
    EXPECT_EQ(a.count, 8);
    // Boxes agreeing within 1.0: true, nothing changed.
    lPOLY c = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A new ring c is used because a has already grown to 8 vertices. The boxes differ by 1 in x
    // and by 0 in y.
    lPOLY same = ring({{1, 0}, {11, 0}, {11, 10}, {1, 10}});
    EXPECT_TRUE(lPOLY::join_at_common_vertex(c, same));
    EXPECT_EQ(c.count, 4);
}

} // namespace
