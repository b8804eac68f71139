// Cutting holes open: the pieces carry no holes, cover the group's area exactly (checked against
// Clipper's union of the pieces), and an abort leaves the chain's groups uncut.

#include "foundation/exceptions.h"
#include "foundation/progress.h"
#include "polyops/cut_holes.h"
#include "support/boolean_engine_guard.h"
#include "support/clipper_paths.h"
#include "support/foundation_test_env.h"
#include "support/group_chain_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

lPOLY box_ring(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return lPOLY(lRECT(x1, y1, x2, y2));
}

lPOLYGROUP* group_of(const lPOLY& outline, const std::vector<lPOLY>& holes) {
    auto* g = new lPOLYGROUP(outline);
    for (const lPOLY& h : holes)
        g->add_hole(new lPOLY(h));
    g->orient(true);
    return g;
}

// The area Clipper's positive-fill union of the chain covers, in database units squared.
double clipper_union_area(const lPOLYGROUP_CHAIN& chain) {
    ClipperLib::Clipper c;
    c.AddPaths(clipper_paths(chain.head), ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
    double a = 0;
    for (const ClipperLib::Path& p : out)
        a += ClipperLib::Area(p);
    return a / 256.0;
}

struct CutCase {
    std::string name;
    std::function<void(lPOLYGROUP_CHAIN&)> build;
    int pieces;
};

class CutHoles : public FoundationTestEnv, public ::testing::WithParamInterface<CutCase> {
protected:
    EngineGuard engine;
};

TEST_P(CutHoles, PiecesHaveNoHolesAndCoverTheGroup) {
    lPOLYGROUP_CHAIN chain;
    GetParam().build(chain);
    const double area = chain.area();
    cut_holes(chain, 1);
    EXPECT_EQ(chain_hole_count(chain), 0);
    EXPECT_EQ(chain.count(), GetParam().pieces);
    // The pieces are disjoint: their areas add up to the group's, and so does their union.
    EXPECT_NEAR(chain.area(), area, area * 1e-6 + 1);
    // Clipper sees the arcs as chords of sagitta k_densify_sagitta.
    EXPECT_NEAR(clipper_union_area(chain), area,
                area * 1e-6 + k_densify_sagitta * chain_perimeter(chain));
    // No piece's ring comes back to a point it passed (a ring touching itself is not simple).
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        std::set<std::pair<int32_t, int32_t>> points;
        const lPOLY& ring = *g->outline();
        for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
            const lPOINT p = ring.vertex_point(i);
            EXPECT_TRUE(points.insert({p.x, p.y}).second)
                << "a piece passes (" << p.x << ", " << p.y << ") twice";
        }
    }
}

lPOLY ring_of(const std::vector<lPOINT>& points) {
    return lPOLY(points.data(), int(points.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutHoles,
    ::testing::Values(
        CutCase{"NoHoles",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(group_of(box_ring(0, 0, 1000, 1000), {}));
                    c.push_front(group_of(box_ring(2000, 0, 3000, 1000), {}));
                },
                2},
        CutCase{"SquareWithHoleInTheMiddle",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(
                        group_of(box_ring(0, 0, 1000, 1000), {box_ring(400, 400, 600, 600)}));
                },
                2},
        CutCase{"TwoHolesSideBySide",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(
                        group_of(box_ring(0, 0, 3000, 1000),
                                 {box_ring(500, 400, 1000, 600), box_ring(2000, 300, 2500, 700)}));
                },
                2},
        CutCase{"TwoHolesOneAboveTheOther",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(
                        group_of(box_ring(0, 0, 1000, 3000),
                                 {box_ring(400, 500, 600, 1000), box_ring(400, 2000, 600, 2500)}));
                },
                3},
        CutCase{"HoleOfHeightOne",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(
                        group_of(box_ring(0, 0, 1000, 1000), {box_ring(200, 500, 800, 501)}));
                },
                2},
        CutCase{"RoundHoleInARoundPad",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(group_of(lPOLY(0, 0, 10000), {lPOLY(0, 0, 4000)}));
                },
                2},
        // The material below the cut meets only at the touching point: two pieces
        // there, one above.
        CutCase{"DiamondHoleTouchingTheBottomEdge",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(
                        group_of(box_ring(0, 0, 1000, 1000),
                                 {ring_of({{500, 0}, {700, 300}, {500, 600}, {300, 300}})}));
                },
                3},
        CutCase{"DiamondHoleTouchingACorner",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(group_of(box_ring(0, 0, 1000, 1000),
                                          {ring_of({{0, 0}, {300, 100}, {300, 400}, {100, 400}})}));
                },
                3},
        // The hole is part of the outline's ring, joined to it at (0, 500).
        CutCase{"HoleJoinedToTheOutlineAtAPoint",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(group_of(ring_of({{0, 0},
                                                   {1000, 0},
                                                   {1000, 1000},
                                                   {0, 1000},
                                                   {0, 500},
                                                   {200, 700},
                                                   {400, 500},
                                                   {200, 300},
                                                   {0, 500}}),
                                          {}));
                },
                2},
        CutCase{"TwoHolesTouchingEachOther",
                [](lPOLYGROUP_CHAIN& c) {
                    c.push_front(
                        group_of(box_ring(0, 0, 2000, 1000),
                                 {ring_of({{200, 500}, {600, 200}, {1000, 500}, {600, 800}}),
                                  ring_of({{1000, 500}, {1400, 300}, {1800, 500}, {1400, 700}})}));
                },
                2}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// Regression: an abort while a group was cut used to leave the chain without that group and
// without every group not yet processed.
TEST_F(FoundationTestEnv, AbortPutsTheGroupsBackUncut) {
    EngineGuard engine;
    PROGRESS_CONTEXT progress;
    lPOLYGROUP_CHAIN chain;
    chain.push_front(group_of(box_ring(0, 0, 1000, 1000), {box_ring(400, 400, 600, 600)}));
    chain.push_front(group_of(box_ring(2000, 0, 3000, 1000), {box_ring(2400, 400, 2600, 600)}));
    chain.push_front(group_of(box_ring(4000, 0, 5000, 1000), {}));
    const double area = chain.area();
    request_user_abort();
    EXPECT_THROW(cut_holes(chain, 1), USER_CANCEL_EXCEPTION);
    clear_user_abort();
    EXPECT_EQ(chain.count(), 3);
    EXPECT_EQ(chain_hole_count(chain), 2);
    EXPECT_NEAR(chain.area(), area, 1);
}

// A writer passes its output grid step as the tolerance: a cut line a few units above a hole's
// tip would cross its two sides at points that the grid rounds to one. Here the three holes
// share the heights 465 to 600, whose middle lies 67 units above the triangle's tip (465): every
// cut line keeps the tolerance off all the holes' box edges instead.
TEST_F(FoundationTestEnv, CutLinesKeepTheToleranceOffTheHolesBoxEdges) {
    EngineGuard engine;
    lPOLYGROUP_CHAIN chain;
    chain.push_front(group_of(box_ring(0, 0, 3000, 2000),
                              {box_ring(100, 100, 300, 600), box_ring(500, 340, 700, 900),
                               ring_of({{1800, 465}, {2435, 1100}, {1165, 1100}})}));
    std::set<std::pair<int32_t, int32_t>> given;
    std::vector<int32_t> edges;
    for (const lPOLY* p = chain.head->polygons; p; p = p->next) {
        for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
            given.insert({p->vertex_point(i).x, p->vertex_point(i).y});
        if (p != chain.head->outline()) {
            edges.push_back(p->box.ymin);
            edges.push_back(p->box.ymax);
        }
    }
    const double area = chain.area();
    cut_holes(chain, 100);
    EXPECT_EQ(chain_hole_count(chain), 0);
    EXPECT_NEAR(chain.area(), area, area * 1e-6 + 1);
    int cut_points = 0;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        const lPOLY& ring = *g->outline();
        for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
            const lPOINT p = ring.vertex_point(i);
            if (given.count({p.x, p.y}))
                continue;
            ++cut_points;
            for (const int32_t e : edges)
                EXPECT_GE(std::abs(p.y - e), 100) << "a cut at height " << p.y;
        }
    }
    EXPECT_GT(cut_points, 0);
}

} // namespace
