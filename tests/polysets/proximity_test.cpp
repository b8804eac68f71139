#include "polysets/proximity.h"

#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

lPOLY ring(const std::vector<lPOINT>& pts) {
    return lPOLY(pts.data(), int(pts.size()));
}

lPOLY square(int32_t x, int32_t y, int32_t size) {
    return ring({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

std::unique_ptr<pkPOLY> indexed(const lPOLY& outline, const std::vector<lPOLY>& holes = {}) {
    auto g = std::make_unique<lPOLYGROUP>(outline);
    for (const lPOLY& h : holes)
        g->add_hole(new lPOLY(h));
    auto pk = std::make_unique<pkPOLY>(std::move(g));
    pk->ensure_index();
    return pk;
}

uint32_t length_of(const END_PTS& p) {
    return hypot_rounded(int64_t(p.p2.x) - p.p1.x, int64_t(p.p2.y) - p.p1.y);
}

struct PairCase {
    std::string name;
    lPOLY a;
    std::vector<lPOLY> a_holes;
    lPOLY b;
    uint32_t distance;
};

class GroupDistance : public testing::TestWithParam<PairCase> {};

TEST_P(GroupDistance, MeasuresBoundariesBothWays) {
    const PairCase& c = GetParam();
    auto a = indexed(c.a, c.a_holes);
    auto b = indexed(c.b);
    EXPECT_EQ(a->distance_to(*b), c.distance);
    EXPECT_EQ(g_nearest_distance, c.distance);
    EXPECT_EQ(length_of(g_closest_pair), c.distance);
    const END_PTS ab = g_closest_pair;
    EXPECT_EQ(b->distance_to(*a), c.distance);
    // The pair comes with the first group's point first.
    EXPECT_EQ(length_of(g_closest_pair), c.distance);
    if (c.distance > 0) {
        EXPECT_EQ(g_closest_pair.p1, ab.p2);
        EXPECT_EQ(g_closest_pair.p2, ab.p1);
    }
}

const int32_t k_limit = 1000000000;

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupDistance,
    testing::Values(
        PairCase{"apart", square(0, 0, 10), {}, square(30, 0, 10), 20},
        PairCase{"touching", square(0, 0, 10), {}, square(10, 5, 10), 0},
        PairCase{"crossing", square(0, 0, 10), {}, square(5, 5, 10), 0},
        PairCase{"diagonal", square(0, 0, 10), {}, square(13, 14, 10), 5},
        // A square inside a hole measures to the hole's ring, not to the outline.
        PairCase{"in_hole", square(0, 0, 1000), {square(100, 100, 300)}, square(200, 150, 50), 50},
        // Inside the outline (no hole around it): the boundaries are what is measured.
        PairCase{"inside", square(0, 0, 1000), {}, square(100, 970, 10), 20},
        // Far apart at the coordinate limit: sums and squares stay in 64 bits and doubles.
        PairCase{"coordinate_limit",
                 square(-k_limit, -k_limit, 100),
                 {},
                 square(k_limit - 100, -k_limit, 100),
                 uint32_t(2 * k_limit - 200)},
        PairCase{"limit_diagonal_capped",
                 square(-k_limit, -k_limit, 100),
                 {},
                 square(k_limit - 100, k_limit - 100, 100),
                 0x80000000u}),
    [](const testing::TestParamInfo<PairCase>& i) { return i.param.name; });

TEST(PointProximity, PointOnTheOutlineIsItsOwnClosestPoint) {
    auto a = indexed(square(0, 0, 100));
    EXPECT_EQ(a->distance_to_point(40, 0), 0u);
    EXPECT_EQ(a->closest_point_to(40, 0), lPOINT(40, 0));
    EXPECT_EQ(a->closest_point_to(40, -7), lPOINT(40, 0));
    EXPECT_EQ(g_nearest_distance, 7u);
    EXPECT_EQ(g_query_point, lPOINT(40, -7));
}

TEST(PointProximity, PointInAHoleMeasuresToTheHole) {
    auto a = indexed(square(0, 0, 1000), {square(400, 400, 100)});
    EXPECT_EQ(a->distance_to_point(450, 430), 30u);
    EXPECT_EQ(a->closest_point_to(450, 430), lPOINT(450, 400));
    // Nearer the outline than any hole.
    EXPECT_EQ(a->distance_to_point(3, 500), 3u);
}

TEST(PointProximity, RingQueries) {
    lPOLY sq = square(0, 0, 100);
    pkPOLY_PG pg(sq);
    EXPECT_EQ(pg.distance_to_point(150, 50), 50u);
    EXPECT_EQ(pg.closest_boundary_point(150, 50), lPOINT(100, 50));
    const END_PTS p = pg.closest_pair_to_point(-3, -4);
    EXPECT_EQ(p.p1, lPOINT(0, 0));
    EXPECT_EQ(p.p2, lPOINT(-3, -4));
    EXPECT_EQ(g_nearest_distance, 5u);
}

TEST(PointProximity, AtTheCoordinateLimit) {
    auto a = indexed(square(-k_limit, -k_limit, 2 * k_limit));
    EXPECT_EQ(a->distance_to_point(0, 0), uint32_t(k_limit));
    EXPECT_EQ(a->distance_to_point(-k_limit, k_limit), 0u);
}

// A U whose prongs are 20 apart: the closest self pair runs across the gap.
lPOLY u_shape() {
    return ring({{0, 0}, {100, 0}, {100, 200}, {60, 200}, {60, 50}, {40, 50}, {40, 200}, {0, 200}});
}

TEST(SelfProximity, UShapeGivesThePairAcrossTheGap) {
    lPOLY u = u_shape();
    pkPOLY_PG pg(u);
    const END_PTS p = pg.closest_self_points(1000);
    ASSERT_FALSE(p.p1.is_invalid());
    EXPECT_EQ(length_of(p), 20u);
    EXPECT_EQ(std::min(p.p1.x, p.p2.x), 40);
    EXPECT_EQ(std::max(p.p1.x, p.p2.x), 60);
    EXPECT_EQ(p.p1.y, p.p2.y);
    EXPECT_GT(p.p1.y, 50);
    // A limit at the gap width finds nothing.
    EXPECT_TRUE(pg.closest_self_points(20).p1.is_invalid());
}

TEST(SelfProximity, ConvexRingHasNoPair) {
    lPOLY sq = square(0, 0, 100);
    pkPOLY_PG pg(sq);
    EXPECT_TRUE(pg.closest_self_points(1000).p1.is_invalid());
    lPOLY circle = lPOLY::from_circle(0, 0, 500);
    pkPOLY_PG pc(circle);
    EXPECT_TRUE(pc.closest_self_points(1000).p1.is_invalid());
}

using PairSet = std::set<std::pair<int32_t, int32_t>>;

void leaves(const BBNODE* n, std::vector<const BBNODE*>& out) {
    if (!n)
        return;
    if (n->is_leaf()) {
        out.push_back(n);
        return;
    }
    leaves(n->left.get(), out);
    leaves(n->right.get(), out);
}

// A zigzag comb: many edges close to each other.
lPOLY comb() {
    std::vector<lPOINT> pts;
    for (int k = 0; k < 20; ++k) {
        pts.push_back({k * 30, 0});
        pts.push_back({k * 30 + 15, 100 + (k % 3) * 7});
    }
    pts.push_back({600, -50});
    pts.push_back({0, -50});
    return ring(pts);
}

TEST(SpacingTraversal, LimitZeroVisitsExactlyTheLeafPairsWhoseBoxesMeet) {
    lPOLY a = comb();
    lPOLY b = comb();
    b.translate({7, 60});
    pkPOLY_PG ta(a), tb(b);
    PairSet seen;
    spacing_pair_traversal(ta.root.get(), tb.root.get(), 0,
                           [&](const lpEDGE_PTR& x, const lpEDGE_PTR& y) {
                               ASSERT_EQ(x.poly, &a);
                               ASSERT_EQ(y.poly, &b);
                               seen.insert({x.index, y.index});
                           });
    std::vector<const BBNODE*> la, lb;
    leaves(ta.root.get(), la);
    leaves(tb.root.get(), lb);
    PairSet expected;
    for (const BBNODE* x : la)
        for (const BBNODE* y : lb)
            if (!x->box.is_disjoint(y->box))
                expected.insert({x->edge.index, y->edge.index});
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(seen, expected);
}

TEST(SpacingTraversal, SelfTraversalReachesEveryPairWithinTheLimit) {
    lPOLY a = comb();
    pkPOLY_PG t(a);
    for (uint32_t limit : {0u, 5u, 16u, 40u}) {
        PairSet seen;
        spacing_self_traversal(t.root.get(), limit, [&](const lpEDGE_PTR& x, const lpEDGE_PTR& y) {
            EXPECT_NE(x.index, y.index);
            seen.insert({std::min(x.index, y.index), std::max(x.index, y.index)});
        });
        std::vector<const BBNODE*> l;
        leaves(t.root.get(), l);
        PairSet expected;
        for (size_t i = 0; i < l.size(); ++i)
            for (size_t j = i + 1; j < l.size(); ++j)
                if (box_distance(l[i]->box, l[j]->box) <= limit)
                    expected.insert({std::min(l[i]->edge.index, l[j]->edge.index),
                                     std::max(l[i]->edge.index, l[j]->edge.index)});
        EXPECT_EQ(seen, expected) << "limit " << limit;
    }
}

TEST(EdgeProximity, ClosestPointsToAnEdgeSearchOutlineAndHoles) {
    auto a = indexed(square(0, 0, 1000), {square(400, 400, 100), square(700, 100, 50)});
    lPOLY_EDGE e;
    e.start = {450, 450};
    e.end = {460, 470};
    END_PTS p = a->closest_points_to_edge(e, 1000);
    EXPECT_EQ(length_of(p), 30u); // (460, 470) to the hole's top side at y = 500
    // Nothing nearer than the limit.
    EXPECT_TRUE(a->closest_points_to_edge(e, 30).p1.is_invalid());
    // A stale nearest-query record does not prune the hole search.
    g_nearest_distance = 0;
    p = a->closest_points_to_edge(e, 1000);
    EXPECT_EQ(length_of(p), 30u);
}

TEST(EdgeProximity, EdgeToBoxDistance) {
    const lRECT box(0, 0, 100, 100);
    struct Case {
        lPOINT a, b;
        uint32_t d;
    };
    for (const Case& c : {Case{{150, 50}, {200, 50}, 50}, Case{{-50, 50}, {150, 50}, 0},
                          Case{{10, 10}, {20, 20}, 0}, Case{{103, 104}, {200, 200}, 5}}) {
        lPOLY_EDGE e;
        e.start = c.a;
        e.end = c.b;
        EXPECT_EQ(edge_to_box_distance(box, e), c.d);
    }
}

TEST(EdgeProximity, MatchingEdgeAndNearPointWalk) {
    lPOLY sq = square(0, 0, 100);
    pkPOLY_PG pg(sq);
    lPOLY_EDGE e;
    e.start = {101, 99};
    e.end = {1, 101};
    EXPECT_TRUE(pg.has_matching_edge(1, e)); // the top side, either direction
    EXPECT_FALSE(pg.has_matching_edge(0, e));
    std::vector<int32_t> found;
    EXPECT_FALSE(
        edge_tree_find_near_point(pg.root.get(), {50, -3}, 4, [&](const lPOLY*, int32_t i, lPOINT) {
            found.push_back(i);
            return false;
        }));
    EXPECT_EQ(found, std::vector<int32_t>{0});
}

TEST(ChainDistance, TemporaryTreesOverTwoChains) {
    lPOLY* a = new lPOLY(square(0, 0, 10));
    a->next = new lPOLY(square(100, 0, 10));
    lPOLY b = square(125, 3, 10);
    EXPECT_EQ(poly_chain_distance(a, &b), 15u);
    EXPECT_EQ(g_nearest_distance, 15u);
    EXPECT_EQ(length_of(g_closest_pair), 15u);
    EXPECT_EQ(poly_chain_distance(nullptr, &b), NO_DISTANCE);
    free_poly_chain(a);
}

} // namespace

namespace {

TEST(BoxClearance, RingAgainstItsBox) {
    lPOLY p = square(0, 0, 100);
    EXPECT_EQ(p.box_clearance(), 0u); // the vertices lie on their own box
    // A box kept from before a change (a rotated former box, say) lies apart from the ring.
    p.box = lRECT(-30, -40, 130, 140);
    EXPECT_EQ(p.box_clearance(), 30u);
    EXPECT_EQ(length_of(g_closest_pair), 30u);
}

} // namespace
