/*
 * Checks how chains of polygon groups are cut down to their overlaps and how nested groups are
 * sorted into layers. The chain operations rewrite their first chain in place, so a test builds
 * its input, runs one call and compares the boxes left in the same chain. Layering instead leaves
 * its input alone and reports through a callback with a context pointer. Both work around global
 * state, which the fixture clears before a test and checks or clears after it.
 */
#include "polysets/group_intersections.h"

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"
#include "polysets/boolean_engine.h"

#include "support/boolean_engine_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Returns a new group that the caller must place, either in a chain or in a unique_ptr. The
// corners run counterclockwise with y upwards, given x1 < x2 and y1 < y2.
lPOLYGROUP* rect_group(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const lPOINT pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    return new lPOLYGROUP(lPOLY(pts, 4));
}

// Reads the box of each group's first polygon, so holes do not show. The multiset makes chain
// order irrelevant but still counts duplicate boxes.
std::multiset<std::tuple<int32_t, int32_t, int32_t, int32_t>> boxes_of(const lPOLYGROUP_CHAIN& c) {
    std::multiset<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next) {
        const lRECT b = g->polygons->box;
        out.insert({b.xmin, b.ymin, b.xmax, b.ymax});
    }
    return out;
}

class GroupIntersections : public ::testing::Test {
protected:
    void SetUp() override { g_current_grp_qt = nullptr; }
    void TearDown() override {
        EXPECT_EQ(g_current_pkpoly, nullptr);
        g_current_grp_qt = nullptr;
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test body.
    EngineGuard engine_;
};

} // namespace

// The pair 100..200 inside 0..1000 yields the inner square itself. The square at 5000 overlaps
// nothing and disappears, as does the outer one, because the chain ends up holding overlaps and
// not its inputs.
TEST_F(GroupIntersections, NestedAndDisjointPairsNeedNoEngine) {
    lPOLYGROUP_CHAIN chain;
    chain.push_front(rect_group(0, 0, 1000, 1000));
    chain.push_front(rect_group(100, 100, 200, 200));
    chain.push_front(rect_group(5000, 0, 6000, 1000));
    intersect_overlapping_pairs(chain);
    EXPECT_EQ(boxes_of(chain), (decltype(boxes_of(chain)){{100, 100, 200, 200}}));
    EXPECT_EQ(g_current_grp_qt, nullptr);
}

TEST_F(GroupIntersections, ThreeSquaresGiveTheirPairwiseOverlaps) {
    lPOLYGROUP_CHAIN chain;
    chain.push_front(rect_group(0, 0, 100, 100));
    chain.push_front(rect_group(50, 0, 150, 100));
    chain.push_front(rect_group(25, 50, 125, 150));
    intersect_overlapping_pairs(chain);
    EXPECT_EQ(boxes_of(chain), (decltype(boxes_of(chain)){
                                   {50, 0, 100, 100}, {25, 50, 100, 100}, {50, 50, 125, 100}}));
    // Overlaps are summed, not merged: 5000 + 3750 + 3750 = 12500. The square 50..100 by 50..100
    // lies in all three inputs and so counts three times; a union would give 7500.
    EXPECT_DOUBLE_EQ(chain.area(), 50.0 * 100 + 2 * 75.0 * 50);
    // The first call replaced its chain, so the second entry point needs a fresh copy of the
    // input.
    lPOLYGROUP_CHAIN again;
    again.push_front(rect_group(0, 0, 100, 100));
    again.push_front(rect_group(50, 0, 150, 100));
    again.push_front(rect_group(25, 50, 125, 150));
    intersect_groups_of_chain(again);
    EXPECT_EQ(boxes_of(again), boxes_of(chain));
}

// The squares share x 50..100 but neither contains the other, so the overlap has to be computed.
// The failure must leave both groups in the chain and no current GRP_QT behind.
TEST_F(GroupIntersections, OverlapWithoutEngineFailsAndKeepsTheChain) {
    g_boolean_engine = {};
    lPOLYGROUP_CHAIN chain;
    chain.push_front(rect_group(0, 0, 100, 100));
    chain.push_front(rect_group(50, 0, 150, 100));
    EXPECT_THROW(intersect_overlapping_pairs(chain), KRV_EXCEPTION);
    EXPECT_EQ(chain.count(), 2);
    EXPECT_EQ(g_current_grp_qt, nullptr);
}

TEST_F(GroupIntersections, CombineEachWithAGroupThatMissesEverything) {
    lPOLYGROUP_CHAIN chain;
    chain.push_front(rect_group(0, 0, 100, 100));
    chain.push_front(rect_group(200, 0, 300, 100));
    const lPOLYGROUP far(lPOLY(lRECT(5000, 5000, 6000, 6000)));
    chain.combine_each_with(far);
    EXPECT_EQ(chain.head, nullptr);
    lPOLYGROUP_CHAIN inside;
    inside.push_front(rect_group(10, 10, 20, 20));
    const lPOLYGROUP big(lPOLY(lRECT(0, 0, 100, 100)));
    inside.combine_each_with(big);
    EXPECT_EQ(boxes_of(inside), (decltype(boxes_of(inside)){{10, 10, 20, 20}}));
}

TEST_F(GroupIntersections, ChainWithChainAndSingleGroup) {
    lPOLYGROUP_CHAIN a, b;
    a.push_front(rect_group(10, 10, 20, 20));
    a.push_front(rect_group(60, 10, 70, 20));
    a.push_front(rect_group(500, 500, 600, 600));
    b.push_front(rect_group(0, 0, 100, 100)); // holds two groups of a
    intersect_chain_with_chain(a, b);
    EXPECT_EQ(boxes_of(a), (decltype(boxes_of(a)){{10, 10, 20, 20}, {60, 10, 70, 20}}));
    lPOLYGROUP_CHAIN one;
    // A lone group has no partner to be cut with and is expected to stay, whereas an unmatched
    // group among several is dropped.
    one.push_front(rect_group(0, 0, 10, 10));
    intersect_groups_of_chain(one);
    EXPECT_EQ(one.count(), 1);
}

namespace {

struct Layers {
    std::vector<std::vector<lRECT>> boxes;
};

// Runs once per layer and copies the boxes, so nothing recorded depends on the list afterwards.
// Sorting by xmin makes the expected order independent of the list's; boxes with equal xmin would
// have no fixed order.
void record_layer(std::list<lPOLYGROUP*>& layer, void* context) {
    auto& layers = *static_cast<Layers*>(context);
    layers.boxes.emplace_back();
    for (lPOLYGROUP* g : layer)
        layers.boxes.back().push_back(g->polygons->box);
    std::sort(layers.boxes.back().begin(), layers.boxes.back().end(),
              [](const lRECT& a, const lRECT& b) { return a.xmin < b.xmin; });
}

} // namespace

TEST_F(GroupIntersections, NestedGroupsAreLayeredOuterFirst) {
    std::unique_ptr<lPOLYGROUP> outer(rect_group(0, 0, 1000, 1000));
    // The island at 200..800 lies wholly in this hole, so it shares no area with the outer group.
    // It is still expected one layer further in, so depth follows the outer contour and ignores
    // holes.
    outer->add_hole(new lPOLY(lRECT(100, 100, 900, 900)));
    std::unique_ptr<lPOLYGROUP> island(rect_group(200, 200, 800, 800));
    std::unique_ptr<lPOLYGROUP> inner(rect_group(400, 400, 600, 600));
    std::unique_ptr<lPOLYGROUP> apart(rect_group(2000, 0, 3000, 1000));
    Layers layers;
    layer_nested_groups({inner.get(), outer.get(), apart.get(), island.get()}, record_layer,
                        &layers);
    ASSERT_EQ(layers.boxes.size(), 3u);
    EXPECT_EQ(layers.boxes[0], (std::vector<lRECT>{{0, 0, 1000, 1000}, {2000, 0, 3000, 1000}}));
    EXPECT_EQ(layers.boxes[1], (std::vector<lRECT>{{200, 200, 800, 800}}));
    EXPECT_EQ(layers.boxes[2], (std::vector<lRECT>{{400, 400, 600, 600}}));
    EXPECT_EQ(outer->holes()->box, lRECT(100, 100, 900, 900)); // the caller's groups unchanged
    EXPECT_EQ(g_current_grp_qt, nullptr);
}

// Empty input must not reach the callback at all. Two identical squares each contain the other, so
// neither is plainly the outer one; layering must still finish, with one layer for each.
TEST_F(GroupIntersections, LayeringEndsForEmptyAndCoincidentInput) {
    Layers none;
    layer_nested_groups({}, record_layer, &none);
    EXPECT_TRUE(none.boxes.empty());
    std::unique_ptr<lPOLYGROUP> a(rect_group(0, 0, 100, 100)), b(rect_group(0, 0, 100, 100));
    Layers two;
    layer_nested_groups({a.get(), b.get()}, record_layer, &two);
    EXPECT_EQ(two.boxes.size(), 2u);
}
