/*
 * Checks row_covering_rectangle on pads along a slanted line, along a vertical line, and on inputs
 * that form no row. Row builds the polygons and passes the function plain pointers to them; the
 * tests then read back the centre, size and angle. Pad centres are rounded to whole units, so the
 * slanted case compares within a tolerance, while the vertical one compares its sizes and centre
 * exactly.
 */
#include "view/row_covering_rectangle.h"

#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

struct Row {
    // Keeps the polygons alive for the pointers below; each has its own heap block, so growth of
    // this vector does not move them.
    std::vector<std::unique_ptr<lPOLY>> owned;
    std::vector<const lPOLY*> polygons;
    void add(int32_t cx, int32_t cy, int32_t w, int32_t h, double angle) {
        ROTATED_RECT r;
        r.cx = cx;
        r.cy = cy;
        r.w = w;
        r.h = h;
        r.angle = angle;
        owned.push_back(std::make_unique<lPOLY>(r));
        polygons.push_back(owned.back().get());
    }
};

TEST(RowCoveringRectangle, APadRowTurnedThirtyDegreesIsCoveredInItsOwnFrame) {
    const double a = std::numbers::pi / 6;
    Row row;
    for (int i = 0; i < 5; ++i) // 1000 x 400 pads 3000 apart along the row
        row.add(int32_t(std::lround(10000 + i * 3000 * std::cos(a))),
                int32_t(std::lround(-5000 + i * 3000 * std::sin(a))), 1000, 400, a);
    const ROTATED_RECT r = row_covering_rectangle(row.polygons);
    EXPECT_NEAR(r.angle, a, 1e-4); // the centroids are whole units
    // Four gaps of 3000 plus half a pad at each end: 12000 + 1000 = 13000.
    EXPECT_NEAR(r.w, 4 * 3000 + 1000, 3);
    EXPECT_NEAR(r.h, 400, 3);
    EXPECT_NEAR(r.cx, 10000 + 6000 * std::cos(a), 3);
    EXPECT_NEAR(r.cy, -5000 + 6000 * std::sin(a), 3);
}

TEST(RowCoveringRectangle, AVerticalRowUsesTheBoxDiagonal) {
    Row row;
    for (int i = 0; i < 3; ++i)
        row.add(0, i * 1000, 200, 600, 0);
    const ROTATED_RECT r = row_covering_rectangle(row.polygons);
    EXPECT_NEAR(r.angle, std::numbers::pi / 2, 1e-9);
    // Centres run from y 0 to 2000 and pads reach 300 beyond, so the row spans -300 to 2300.
    EXPECT_EQ(r.w, 2600);
    EXPECT_EQ(r.h, 200);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.cy, 1000);
}

TEST(RowCoveringRectangle, OnePolygonOrNoRowGivesTheZeroRectangle) {
    Row one;
    one.add(0, 0, 500, 500, 0);
    const ROTATED_RECT single = row_covering_rectangle(one.polygons);
    EXPECT_EQ(single.w, 0);
    EXPECT_EQ(single.h, 0);
    Row corner; // an L: the middle centroid lies far off any line through the three
    corner.add(0, 0, 100, 100, 0);
    corner.add(5000, 0, 100, 100, 0);
    corner.add(5000, 5000, 100, 100, 0);
    const ROTATED_RECT none = row_covering_rectangle(corner.polygons);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
    EXPECT_EQ(none.angle, 0.0);
}

} // namespace
