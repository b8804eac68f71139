// The closest-element search: the distance rules, ties kept as a set, and repeated picks stepping
// through the ties in layer, sublayer, kind and slot order; a cross-check against a plain
// brute-force scan of the same elements at random points.
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "view/closest_search.h"
#include "view/selection_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

namespace {

class ClosestSearchTest : public SelectionTestEnv {
protected:
    void TearDown() override {
        // The candidate list is global and its entries point at items of the element tables, so it
        // is emptied before the base class tears its environment down.
        g_closest_candidates.clear();
        SelectionTestEnv::TearDown();
    }
};

// One row of the table below; a distance of NO_DISTANCE means the perpendicular rule does not
// apply, not that the point is far away.
struct SegmentCase {
    const char* name;
    END_PTS segment;
    lPOINT q;
    uint32_t distance;
};
class SegmentDistanceTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentDistanceTest, PerpendicularDistanceOnlyWhenTheFootIsOnTheSegment) {
    const SegmentCase& c = GetParam();
    EXPECT_EQ(distance_to_segment(c.segment, c.q.x, c.q.y), c.distance);
}

// The foot may lie on an end but not past it: (-1, 3) is about 3.2 from the start, yet gets
// NO_DISTANCE. A zero-length segment falls back to the point distance, here 3-4-5. In the slanted
// case the cross product is 7 and the length 5, so 1.4 rounds to 1.
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentDistanceTest,
    ::testing::Values(
        SegmentCase{"Perpendicular", {{0, 0}, {10, 0}}, {5, 3}, 3},
        SegmentCase{"AtAnEndStillApplies", {{0, 0}, {10, 0}}, {10, -4}, 4},
        SegmentCase{"FootBeforeTheStart", {{0, 0}, {10, 0}}, {-1, 3}, NO_DISTANCE},
        SegmentCase{"FootBeyondTheEnd", {{0, 0}, {10, 0}}, {11, 3}, NO_DISTANCE},
        SegmentCase{"ZeroLengthIsAPoint", {{2, 2}, {2, 2}}, {5, 6}, 5},
        SegmentCase{"SlantedRoundsHalfAwayFromZero", {{0, 0}, {3, 4}}, {4, 3}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArcDistanceTest, InsideTheSweepRadialOutsideTheNearestArcPoint) {
    // A quarter circle of radius 10 around the origin from (0, 10) clockwise to (10, 0).
    const lARC full = lARC::make_circle(lPOINT(0, 0), 10);
    EXPECT_EQ(distance_to_arc(full, 0, 13), 3u);
    EXPECT_EQ(distance_to_arc(full, 0, 0), 10u);
    // This measure looks only at fixed points of the arc, not at the curve: (7, 7) lies about 0.1
    // from the circle, but the answer is the 7.6 to (10, 0) or (0, 10), rounded to 8.
    EXPECT_EQ(distance_to_arc_points(full, 13, 0), 3u);
    EXPECT_EQ(distance_to_arc_points(full, 7, 7), std::min(lPOINT(10, 0).distance_rounded(7, 7),
                                                           lPOINT(0, 10).distance_rounded(7, 7)));
}

TEST_F(ClosestSearchTest, EquallyNearPadsOnTwoLayersAreSteppedThroughInLayerOrder) {
    // Layer 5 is filled before layer 2, so the order expected below cannot come from insertion.
    // The third pad, 50 away, must stay out of the ties.
    pad(0, 5, 1, NO_SLOT, 10, 0);
    pad(0, 2, 1, NO_SLOT, -10, 0);
    pad(0, 3, 1, NO_SLOT, 0, 50);
    // Declared outside the loop because each choice starts from the previous one; a fresh value
    // every round would lose the place among the ties.
    ELEMENT_VALUE pick;
    std::vector<int> layers;
    for (int i = 0; i < 3; ++i) {
        find_closest_element(lPOINT(0, 0), NO_DISTANCE, 4, false, 7);
        ASSERT_EQ(g_closest_candidates.size(), 2u);
        EXPECT_EQ(g_nearest_distance, 10u);
        ASSERT_NE(choose_closest_candidate(pick, &pick), nullptr);
        layers.push_back(pick.layer);
    }
    // The third pick is past the last tie and wraps round to layer 2.
    EXPECT_EQ(layers, (std::vector<int>{2, 5, 2}));
}

// The foot would fall at x = 13, beyond the end at 10, so the distance is that to (10, 0): 3
// across and 4 up give 5.
TEST_F(ClosestSearchTest, TraceWithTheFootOutsideIsMeasuredToItsNearerEnd) {
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {10, 0}});
    find_closest_element(lPOINT(13, 4), NO_DISTANCE, 4, false, 7);
    ASSERT_EQ(g_closest_candidates.size(), 1u);
    EXPECT_EQ(g_nearest_distance, 5u);
}

// The limit is inclusive: a pad exactly 100 away is missed with 99 and found with 100. With no
// candidates the chooser returns null.
TEST_F(ClosestSearchTest, LimitKeepsFartherElementsOut) {
    pad(0, 1, 1, NO_SLOT, 100, 0);
    find_closest_element(lPOINT(0, 0), 99, 4, false, 7);
    EXPECT_TRUE(g_closest_candidates.empty());
    ELEMENT_VALUE pick;
    EXPECT_EQ(choose_closest_candidate(pick, nullptr), nullptr);
    find_closest_element(lPOINT(0, 0), 100, 4, false, 7);
    EXPECT_EQ(g_closest_candidates.size(), 1u);
}

TEST_F(ClosestSearchTest, PadsCriterionLeavesTracesOut) {
    // The trace runs through the query point at distance 0, so only the type filter can make the
    // pad, about 53 away, win.
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {10, 0}});
    pad(0, 1, 1, NO_SLOT, 40, 40);
    g_selection_state.set_type_filter_by_name("Pads", false);
    find_closest_element(lPOINT(5, 0), NO_DISTANCE, 4, false, 7);
    ASSERT_EQ(g_closest_candidates.size(), 1u);
    EXPECT_EQ(g_closest_candidates[0].element.region->kind, KIND_PAD);
}

// Brute force over the tables: every pad and trace, distances by the rules written out again.
std::set<const ITEM_LINK*> brute_force(const lPOINT& q, uint32_t& best) {
    std::set<const ITEM_LINK*> out;
    best = NO_DISTANCE;
    auto consider = [&](const ITEM_LINK* item, uint32_t d) {
        // A strictly nearer item empties the set and then passes the equality test below as well,
        // so the set always holds exactly the items tied at the best distance so far.
        if (d < best) {
            best = d;
            out.clear();
        }
        if (d == best)
            out.insert(item);
    };
    for (int table : {0, 1})
        for (int l = 1; l <= ELEMENT_TABLES[table].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                        if (r->kind == KIND_PAD) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            consider(i, uint32_t(std::llround(std::hypot(double(q.x - p.x),
                                                                         double(q.y - p.y)))));
                        } else {
                            // Whatever is not a pad is read as a trace, so a test using this scan
                            // may insert only those two kinds.
                            const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                            const double vx = e.p2.x - e.p1.x, vy = e.p2.y - e.p1.y;
                            const double wx = q.x - e.p1.x, wy = q.y - e.p1.y;
                            // Left undivided, the projection is compared with 0 and the squared
                            // length, both ends included.
                            const double t = vx * wx + vy * wy;
                            if (t >= 0 && t <= vx * vx + vy * vy) {
                                // The length is rounded before dividing, which can change the
                                // result: for a trace from (0, 0) to (5, 5) and the point (-4, 8),
                                // 60 / 7 gives 9, while 60 / 7.07 would give 8.
                                const double len = std::llround(std::hypot(vx, vy));
                                consider(i, uint32_t(std::llround(std::fabs(vx * wy - vy * wx) / len)));
                            } else {
                                consider(i, uint32_t(std::min(
                                                std::llround(std::hypot(wx, wy)),
                                                std::llround(std::hypot(double(q.x - e.p2.x),
                                                                        double(q.y - e.p2.y))))));
                            }
                        }
                    }
    return out;
}

TEST_F(ClosestSearchTest, CandidatesEqualABruteForceScanAtRandomPoints) {
    std::mt19937 rng(43);
    std::uniform_int_distribution<int> coord(0, 2000);
    // Pads are spread over both tables and layers 1 to 4, and snapped to a grid of 10 (1237
    // becomes 1230), which makes equal distances likelier.
    for (int i = 0; i < 150; ++i)
        pad(i % 3 == 0 ? 1 : 0, 1 + i % 4, 1, NO_SLOT, coord(rng) / 10 * 10, coord(rng) / 10 * 10);
    for (int i = 0; i < 150; ++i)
        trace(0, 1 + i % 4, 1, NO_SLOT,
              END_PTS{{coord(rng), coord(rng)}, {coord(rng), coord(rng)}});
    for (int k = 0; k < 300; ++k) {
        const lPOINT q(coord(rng), coord(rng));
        uint32_t best = 0;
        const std::set<const ITEM_LINK*> expected = brute_force(q, best);
        find_closest_element(q, NO_DISTANCE, 4, false, 7);
        std::set<const ITEM_LINK*> got;
        for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
            got.insert(c.element.item);
        ASSERT_EQ(g_nearest_distance, best) << q.x << "," << q.y;
        ASSERT_EQ(got, expected) << q.x << "," << q.y;
    }
}

} // namespace
