// Polygon groups from extracted contour trees: outlines less holes with islands inside the
// holes, several outlines of one shape united, self-touching contours, and the order of the
// tree's nodes.
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_units_scope.h"
#include "view/extraction_trees.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

EXTRACTED_CONTOUR square(int x, int y, int side) {
    return {{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}};
}

struct Collected {
    std::vector<double> areas;
    std::vector<lRECT> boxes;
    std::vector<int> hole_counts;
};

Collected collect(const EXTRACTION_NODE* node, int& total) {
    Collected out;
    total = groups_from_extraction_tree(node, [&](std::unique_ptr<lPOLYGROUP> g) {
        out.areas.push_back(g->area());
        out.boxes.push_back(g->outline()->box);
        int holes = 0;
        for (lPOLY* h = g->holes(); h; h = h->next)
            ++holes;
        out.hole_counts.push_back(holes);
    });
    return out;
}

class ExtractionTrees : public ::testing::Test {
protected:
    EngineGuard engine_;
    UnitsScope units{1000, k_unit_mil};
};

TEST_F(ExtractionTrees, ContoursBecomeCleanPolygons) {
    EXPECT_EQ(polygon_from_chain({{{0, 0}, {100, 0}, {200, 0}}}), nullptr) << "collinear";
    EXPECT_EQ(polygon_from_chain({{{0, 0}, {100, 0}}}), nullptr);
    const std::unique_ptr<lPOLY> p =
        polygon_from_chain({{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 4) << "the point on an edge and the closing repeat are dropped";
}

TEST_F(ExtractionTrees, HolesCutTheOutlineAndIslandsComeBack) {
    EXTRACTION_NODE root;
    root.items.push_back({{square(0, 0, 1000)}, {square(200, 200, 600)}});
    // The island inside the hole is its own outline in a deeper item of the extraction.
    root.children[0] = std::make_unique<EXTRACTION_NODE>();
    root.children[0]->items.push_back({{square(400, 400, 200)}, {}});
    root.children[3] = std::make_unique<EXTRACTION_NODE>();
    root.children[3]->items.push_back({{square(5000, 0, 100)}, {}});
    int total = 0;
    const Collected c = collect(&root, total);
    ASSERT_EQ(total, 3);
    EXPECT_DOUBLE_EQ(c.areas[0], 1000.0 * 1000 - 600.0 * 600);
    EXPECT_EQ(c.hole_counts[0], 1);
    // Children from the fourth to the first.
    EXPECT_EQ(c.boxes[1], lRECT(5000, 0, 5100, 100));
    EXPECT_EQ(c.boxes[2], lRECT(400, 400, 600, 600));
    EXPECT_EQ(groups_from_extraction_tree(nullptr, [](std::unique_ptr<lPOLYGROUP>) {}), 0);
}

TEST_F(ExtractionTrees, IslandsInsideAHoleContourAreKept) {
    // A hole contour that itself encloses an island (a ring-shaped hole): the island stays.
    EXTRACTED_CONTOUR ring_hole = {{{100, 100},
                                    {900, 100},
                                    {900, 900},
                                    {100, 900},
                                    {100, 100},
                                    {400, 400},
                                    {400, 600},
                                    {600, 600},
                                    {600, 400},
                                    {400, 400}}};
    EXTRACTION_NODE root;
    root.items.push_back({{square(0, 0, 1000)}, {ring_hole}});
    int total = 0;
    const Collected c = collect(&root, total);
    double area = 0;
    for (double a : c.areas)
        area += a;
    EXPECT_DOUBLE_EQ(area, 1000.0 * 1000 - 800.0 * 800 + 200.0 * 200);
    EXPECT_EQ(total, 2);
}

TEST_F(ExtractionTrees, OutlinesOfOneShapeAreUnitedAndSelfTouchingOnesRead) {
    EXTRACTION_NODE root;
    // Two overlapping outlines: one group of their union, none lost.
    root.items.push_back({{square(0, 0, 100), square(50, 0, 100)}, {}});
    // A figure eight touching itself at (100, 100): two squares.
    root.items.push_back({{{{{1000, 0},
                             {1100, 0},
                             {1100, 100},
                             {1200, 100},
                             {1200, 200},
                             {1100, 200},
                             {1100, 100},
                             {1000, 100}}}},
                          {}});
    int total = 0;
    const Collected c = collect(&root, total);
    ASSERT_GE(total, 2);
    EXPECT_DOUBLE_EQ(c.areas[0], 150.0 * 100);
    EXPECT_EQ(c.boxes[0], lRECT(0, 0, 150, 100));
    double eight = 0;
    for (size_t i = 1; i < c.areas.size(); ++i)
        eight += c.areas[i];
    EXPECT_DOUBLE_EQ(eight, 2 * 100.0 * 100);
}

} // namespace
