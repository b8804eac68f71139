// Slicing groups at slab lines: which groups stay whole, how the pieces overlap, holes inside a
// band and holes across a line, arcs, and thin pieces that are real area.
#include "polyops/slab_slicing.h"

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Slabs 1,000 high from y = 0.
SLAB_PLAN plan_of_height(int32_t h, int32_t count) {
    SLAB_PLAN p;
    p.box = lRECT(0, 0, 10000, h * count - 1);
    p.slab_count = count;
    p.slab_height = h;
    return p;
}

lPOLY rect_cw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const lPOINT pts[] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    return lPOLY(pts, 4);
}

std::vector<lRECT> boxes_of(const lPOLYGROUP_CHAIN& c) {
    std::vector<lRECT> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        out.push_back(g->outline()->box);
    return out;
}

struct KeptWholeCase {
    std::string name;
    int32_t ymin, ymax;
};

class SlabSlicingKeptWhole : public ::testing::TestWithParam<KeptWholeCase> {};

} // namespace

TEST_P(SlabSlicingKeptWhole, GroupNeedsNoCutting) {
    const KeptWholeCase& c = GetParam();
    lPOLYGROUP g{lPOLY(lRECT(100, c.ymin, 900, c.ymax))};
    lPOLYGROUP_CHAIN out;
    EXPECT_TRUE(slice_group_into_slabs(plan_of_height(1000, 4), g, out));
    EXPECT_TRUE(out.is_empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlabSlicingKeptWhole,
    ::testing::Values(KeptWholeCase{"InsideOneSlab", 100, 900},
                      KeptWholeCase{"WithinTheWidenedBand", 100, 1005},
                      KeptWholeCase{"ThreeUnitsBelowALine", 997, 1800},
                      KeptWholeCase{"FiveUnitsBelowALineAndUpToTheNextBandEdge", 995, 2005}),
    [](const auto& info) { return info.param.name; });

TEST(SlabSlicing, RectangleOverThreeSlabsGivesThreeOverlappingPieces) {
    lPOLYGROUP g{lPOLY(lRECT(0, 100, 500, 2900))};
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 3), g, out));
    // Bottom band first; each inner line is overlapped by 5 units on either side.
    EXPECT_EQ(boxes_of(out), (std::vector<lRECT>{lRECT(0, 100, 500, 1005), lRECT(0, 995, 500, 2005),
                                                 lRECT(0, 1995, 500, 2900)}));
    for (const lPOLYGROUP* p = out.head; p; p = p->next) {
        EXPECT_EQ(p->tag, -64);
        EXPECT_GT(p->outline()->area(), 0) << "outlines counter-clockwise";
    }
}

TEST(SlabSlicing, HoleInsideABandStaysAHoleAndHoleAcrossALineOpensThePieces) {
    lPOLYGROUP g{lPOLY(lRECT(0, 0, 1000, 1990))};
    g.add_hole(new lPOLY(rect_cw(100, 100, 300, 300)));  // inside the lower band
    g.add_hole(new lPOLY(rect_cw(500, 800, 700, 1200))); // across the line at 1000
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 2), g, out));
    ASSERT_EQ(out.count(), 2);
    const lPOLYGROUP* lower = out.head;
    const lPOLYGROUP* upper = out.head->next;
    ASSERT_NE(lower->holes(), nullptr);
    EXPECT_EQ(lower->holes()->box, lRECT(100, 100, 300, 300));
    EXPECT_EQ(lower->holes()->next, nullptr) << "the crossed hole is part of the boundary";
    EXPECT_EQ(upper->holes(), nullptr);
    EXPECT_DOUBLE_EQ(lower->area(), 1000.0 * 1005 - 200 * 200 - 200 * 205);
    EXPECT_DOUBLE_EQ(upper->area(), 1000.0 * 995 - 200 * 205);
}

TEST(SlabSlicing, ArcsStayArcs) {
    lPOLYGROUP g{lPOLY::from_circle(5000, 1500, 1400)};
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 3), g, out));
    ASSERT_EQ(out.count(), 3);
    for (const lPOLYGROUP* p = out.head; p; p = p->next)
        EXPECT_TRUE(p->has_arcs());
}

// A spike 3 units wide reaching down from one slab into the next: its piece in the lower band is
// thin but it is the group's area there, so it is kept.
TEST(SlabSlicing, ThinPiecesAreKept) {
    const lPOINT pts[] = {{0, 1100},   {0, 1900},  {1000, 1900}, {1000, 1100},
                          {503, 1100}, {503, 600}, {500, 600},   {500, 1100}};
    lPOLYGROUP g{lPOLY(pts, 8)};
    g.orient(true);
    lPOLYGROUP_CHAIN out;
    ASSERT_TRUE(slice_group_into_slabs(plan_of_height(1000, 2), g, out));
    ASSERT_EQ(out.count(), 2);
    EXPECT_EQ(out.head->outline()->box, lRECT(500, 600, 503, 1005));
}

TEST(SlabSlicing, GroupWithoutAreaLeavesNothing) {
    const lPOINT pts[] = {{0, 0}, {0, 3000}, {0, 1500}};
    lPOLYGROUP g{lPOLY(pts, 3)};
    lPOLYGROUP_CHAIN out;
    EXPECT_FALSE(slice_group_into_slabs(plan_of_height(1000, 3), g, out));
    EXPECT_TRUE(out.is_empty());
}
