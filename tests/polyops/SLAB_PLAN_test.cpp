/*
 * Each table row becomes a stack of equal rectangles, and plan_slabs receives a list of pointers
 * to them. The returned plan is compared with the row. In each row the expected height is the
 * whole quotient of union height and slab count, plus one: 10000 / 64 gives 156, so 157.
 */
#include "polyops/SLAB_PLAN.h"

#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SlabCase {
    std::string name;
    int polygons;
    int32_t polygon_height;
    int32_t union_height;
    bool flag;
    int32_t slab_count;
    int32_t slab_height;
};

class SlabPlan : public ::testing::TestWithParam<SlabCase> {};

} // namespace

TEST_P(SlabPlan, CountAndHeight) {
    const SlabCase& c = GetParam();
    // Polygons spread evenly from y = 0 up to the union's height.
    std::vector<lPOLY> polys;
    for (int i = 0; i < c.polygons; ++i) {
        // The last top lands exactly on union_height: 9990 * 99 / 99 + 10 = 10000. A lone polygon
        // would divide by zero, so it sits at 0.
        const int32_t y =
            c.polygons > 1
                ? int32_t(int64_t(c.union_height - c.polygon_height) * i / (c.polygons - 1))
                : 0;
        polys.emplace_back(lRECT(0, y, 10, y + c.polygon_height));
    }
    std::list<const lPOLY*> refs;
    // These pointers lead into polys, so they are taken only after it has stopped growing; a
    // reallocation would leave them dangling.
    for (const lPOLY& p : polys)
        refs.push_back(&p);
    const SLAB_PLAN plan = plan_slabs(refs, c.flag);
    EXPECT_EQ(plan.count, c.polygons);
    EXPECT_EQ(plan.slab_count, c.slab_count);
    EXPECT_EQ(plan.slab_height, c.slab_height);
    EXPECT_EQ(plan.flag, c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlabPlan,
    ::testing::Values(SlabCase{"FourPolygonsOneSlab", 4, 10, 10000, false, 1, 10001},
                      SlabCase{"HundredSmallPolygons", 100, 10, 10000, false, 64, 157},
                      SlabCase{"FlagUsesTheSquareRoot", 100, 10, 10000, true, 8, 1251},
                      SlabCase{"FlatPolygonsAreCapped", 100, 0, 100000, false, 256, 391},
                      SlabCase{"NeverThinnerThan100", 100, 10, 300, false, 2, 151},
                      SlabCase{"TallPolygonsNoSplit", 10, 10000, 10000, true, 1, 10001},
                      SlabCase{"NoPolygons", 0, 0, 0, false, 1, 1}),
    [](const auto& info) { return info.param.name; });
