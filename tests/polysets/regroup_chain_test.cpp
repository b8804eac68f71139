#include "polysets/regroup_chain.h"

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"
#include "polysets/boolean_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

lPOLYGROUP* rect_group(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const lPOINT pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    return new lPOLYGROUP(lPOLY(pts, 4));
}

lPOLY rect_cw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const lPOINT pts[] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    return lPOLY(pts, 4);
}

class RegroupChain : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_boolean_engine;
        install_boolean_engine();
    }
    void TearDown() override { g_boolean_engine = saved_; }
    BOOLEAN_ENGINE_HOOKS saved_;
};

} // namespace

TEST_F(RegroupChain, SingleAndEmptyGroupsAreOnlyCleanedAndOriented) {
    lPOLYGROUP_CHAIN chain;
    chain.push_front(new lPOLYGROUP());
    chain.push_front(new lPOLYGROUP(rect_cw(0, 0, 100, 100)));
    chain.push_front(new lPOLYGROUP());
    regroup_chain(chain, true);
    ASSERT_EQ(chain.count(), 1);
    EXPECT_FALSE(chain.head->polygons->is_clockwise());
}

TEST_F(RegroupChain, DisjointAndNestedGroupsWithoutClipping) {
    for (bool strips : {false, true}) {
        lPOLYGROUP_CHAIN chain;
        // Seven groups: two disjoint squares, each with nested copies inside.
        chain.push_front(rect_group(0, 0, 1000, 1000));
        chain.push_front(rect_group(100, 100, 200, 200));
        chain.push_front(rect_group(300, 300, 900, 900));
        chain.push_front(rect_group(400, 400, 500, 500));
        chain.push_front(rect_group(5000, 0, 6000, 1000));
        chain.push_front(rect_group(5100, 100, 5200, 200));
        chain.push_front(rect_group(5000, 0, 6000, 1000)); // identical twin
        regroup_chain(chain, strips);
        EXPECT_EQ(chain.count(), 2) << strips;
        EXPECT_DOUBLE_EQ(chain.area(), 2.0 * 1000 * 1000) << strips;
    }
}

TEST_F(RegroupChain, SquareFillingAHoleClosesIt) {
    for (bool strips : {false, true}) {
        lPOLYGROUP_CHAIN chain;
        lPOLYGROUP* framed = rect_group(0, 0, 1000, 1000);
        framed->add_hole(new lPOLY(rect_cw(300, 300, 700, 700)));
        chain.push_front(framed);
        chain.push_front(rect_group(300, 300, 700, 700));
        regroup_chain(chain, strips);
        ASSERT_EQ(chain.count(), 1) << strips;
        EXPECT_EQ(chain.head->holes(), nullptr) << strips;
        EXPECT_DOUBLE_EQ(chain.area(), 1000.0 * 1000) << strips;
    }
}

TEST_F(RegroupChain, OverlappingSquaresBecomeOneGroup) {
    lPOLYGROUP_CHAIN chain;
    chain.push_front(rect_group(0, 0, 100, 100));
    chain.push_front(rect_group(50, 50, 150, 150));
    chain.push_front(rect_group(1000, 0, 1100, 100));
    regroup_chain(chain, true);
    ASSERT_EQ(chain.count(), 2);
    EXPECT_DOUBLE_EQ(chain.area(), 2 * 100.0 * 100 - 50.0 * 50 + 100.0 * 100);
}

TEST_F(RegroupChain, WithoutTheEngineAnOverlapFailsAndKeepsTheChain) {
    g_boolean_engine = {};
    lPOLYGROUP_CHAIN chain;
    lPOLYGROUP* framed = rect_group(0, 0, 1000, 1000);
    framed->add_hole(new lPOLY(rect_cw(300, 300, 700, 700)));
    chain.push_front(framed);
    chain.push_front(rect_group(300, 300, 700, 700));
    try {
        regroup_chain(chain, true);
        FAIL() << "a hole filled without the engine";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_NE(std::string(e.message().GetString()).find("not built"), std::string::npos);
    }
    EXPECT_EQ(chain.count(), 2); // the chain keeps its groups
}

TEST_F(RegroupChain, MergePairSettlesApartAndCoveredPairs) {
    pkPOLY big(std::unique_ptr<lPOLYGROUP>(rect_group(0, 0, 100, 100)));
    pkPOLY small(std::unique_ptr<lPOLYGROUP>(rect_group(10, 10, 20, 20)));
    pkPOLY far(std::unique_ptr<lPOLYGROUP>(rect_group(500, 500, 600, 600)));
    EXPECT_EQ(merge_pair(big, far), 0);
    EXPECT_EQ(merge_pair(small, big), 2);
    EXPECT_EQ(small.group, nullptr);
    EXPECT_NE(big.group, nullptr);
}

TEST_F(RegroupChain, SortOrdersAreDeterministic) {
    PKPOLY_LIST list;
    for (auto* g : {rect_group(10, 0, 20, 5), rect_group(0, 5, 30, 9), rect_group(0, 5, 40, 9),
                    rect_group(0, 0, 40, 9), rect_group(0, 5, 40, 9)})
        list.push_back(std::make_unique<pkPOLY>(std::unique_ptr<lPOLYGROUP>(g)));
    std::vector<const pkPOLY*> before;
    for (auto& e : list)
        before.push_back(e.get());
    sort_group_list(list, compare_boxes_x);
    std::vector<const pkPOLY*> after;
    for (auto& e : list)
        after.push_back(e.get());
    // x1, then y1 ascending, then x2 descending; equal boxes keep their order.
    EXPECT_EQ(after,
              (std::vector<const pkPOLY*>{before[3], before[2], before[4], before[1], before[0]}));
}

TEST_F(RegroupChain, ThreeIdenticalHolesKeepOne) {
    lPOLYGROUP g(lPOLY(lRECT(0, 0, 1000, 1000)));
    g.add_hole(new lPOLY(rect_cw(100, 100, 200, 200)));
    g.add_hole(new lPOLY(rect_cw(100, 100, 200, 200)));
    g.add_hole(new lPOLY(rect_cw(500, 500, 600, 600)));
    g.add_hole(new lPOLY(rect_cw(101, 100, 200, 202))); // within 5 units
    g.remove_duplicate_holes(0);
    int holes = 0;
    for (const lPOLY* h = g.holes(); h; h = h->next)
        ++holes;
    EXPECT_EQ(holes, 2);
    lPOLYGROUP three(lPOLY(lRECT(0, 0, 1000, 1000)));
    for (int i = 0; i < 3; ++i)
        three.add_hole(new lPOLY(rect_cw(100, 100, 200, 200)));
    three.remove_duplicate_holes(0);
    ASSERT_NE(three.holes(), nullptr);
    EXPECT_EQ(three.holes()->next, nullptr);
}

TEST_F(RegroupChain, NormalizeUnitesNestedMembers) {
    GRP_QT set;
    set.push_group(rect_group(0, 0, 100, 100));
    set.push_group(rect_group(10, 10, 20, 20));
    set.build_tree();
    set.normalize();
    EXPECT_FALSE(set.root);
    EXPECT_EQ(set.chain_count, 1);
    EXPECT_EQ(set.bounds, lRECT(0, 0, 100, 100));
    lPOLYGROUP_CHAIN c;
    c.push_front(rect_group(0, 0, 10, 10));
    c.push_front(rect_group(2, 2, 5, 5));
    POLY_OP_SCOPE outer;
    regroup_chain_scoped(c);
    EXPECT_EQ(c.count(), 1);
}
